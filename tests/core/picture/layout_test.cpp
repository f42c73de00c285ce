// The stacked layout and the difference left out: bands, their zero lines and marks, and what the
// read-outs say over them.
#include "core/picture/layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/picture/axes.h"
#include "core/picture/mode_readout.h"
#include "core/picture/overlay.h"
#include "core/picture/plot.h"
#include "core/picture/sticks.h"
#include "core/save/provenance.h"
#include "support/recording_surface.h"

namespace vibspec {
namespace {

using testing::RecordingSurface;

constexpr PictureLayout kStacked{true, true};
constexpr PictureLayout kNoDifference{false, false};

// A band of 8 at 1500 cm-1 in spectrum 1, one of 2 at 1200 in spectrum 2; their modes as sticks.
Spectra make_spectra() {
  Spectra s;
  for (int i = 0; i <= 100; ++i) {
    const double x = 1000 + 10 * i;
    s.x_calc.push_back(x);
    s.y_calc.push_back(i == 50 ? 8 : i == 49 || i == 51 ? 4 : 0);
    s.y2_calc.push_back(i == 20 ? 2 : i == 19 || i == 21 ? 1 : 0);
    s.y3_calc.push_back(0.8 * (s.y_calc.back() - s.y2_calc.back()));
  }
  s.dxmin = s.gxmin = 1000;
  s.dxmax = s.gxmax = 2000;
  s.dymin = -1.6;
  s.dymax = 8;
  s.gymin = -1.696;
  s.gymax = 8.096;
  s.sticks1 = {{1, 1500, 40}, {2, 1700, 10}};
  s.sticks2 = {{1, 1200, 5}};
  return s;
}

MeasuredTrace make_measured() {
  MeasuredTrace m;
  m.label = "film";
  m.x = {1000, 1400, 1500, 1600, 2000};
  m.y = {0.1, 0.2, 0.9, 0.2, 0.1};
  return m;
}

// The rows each colour's lines reach in a recorded drawing: lowest and highest.
std::map<std::string, std::pair<int, int>> rows_by_colour(const std::vector<std::string>& calls) {
  std::map<std::string, std::pair<int, int>> rows;
  std::string pen;
  for (const std::string& call : calls) {
    if (call.rfind("pen ", 0) == 0) pen = call.substr(4);
    int x = 0, y = 0;
    if (std::sscanf(call.c_str(), "line %d,%d", &x, &y) == 2 ||
        std::sscanf(call.c_str(), "move %d,%d", &x, &y) == 2) {
      auto [at, added] = rows.try_emplace(pen, y, y);
      at->second.first = std::min(at->second.first, y);
      at->second.second = std::max(at->second.second, y);
    }
  }
  return rows;
}

TEST(PictureLayout, TheDefaultAddsNothingAndOneSpectrumHasNoDifferenceToLeaveOut) {
  const Spectra s = make_spectra();
  // No overlay: the pictures as they always were, bit for bit.
  EXPECT_FALSE(plan_overlay(s, 2, nullptr, Normalisation::kNone, PictureLayout{}));
  EXPECT_FALSE(plan_overlay(s, 1, nullptr, Normalisation::kNone, kNoDifference));
  // Without the difference the y range is that of the two spectra, 0 .. 8, with 1 % margins.
  const auto o = plan_overlay(s, 2, nullptr, Normalisation::kNone, kNoDifference);
  ASSERT_TRUE(o);
  EXPECT_DOUBLE_EQ(o->gymin, -0.08);
  EXPECT_DOUBLE_EQ(o->gymax, 8.08);
  EXPECT_EQ(drawn_traces(o, 2), (std::vector<std::size_t>{0, 1}));
  RecordingSurface surface(200, 100);
  TracePlan(200, 100, s, 2, true, DrawMode::kFast, o).draw(surface);
  const auto rows = rows_by_colour(surface.calls);
  EXPECT_TRUE(rows.contains("0,0,255") && rows.contains("0,128,0"));
  EXPECT_FALSE(rows.contains("255,0,0")) << "no red trace";
}

TEST(PictureLayout, EachStackedTraceStaysInItsOwnBand) {
  const Spectra s = make_spectra();
  const MeasuredTrace m = make_measured();
  struct Case {
    const char* what;
    std::int32_t nspec;
    bool measured;
    PictureLayout layout;
    Normalisation normalisation;
    std::vector<std::string> colours;  // top band first
  };
  const Case cases[] = {
      {"two spectra and the difference",
       2,
       false,
       kStacked,
       Normalisation::kNone,
       {"0,0,255", "0,128,0", "255,0,0"}},
      {"the difference left out",
       2,
       false,
       {true, false},
       Normalisation::kNone,
       {"0,0,255", "0,128,0"}},
      {"the measured one lowest",
       2,
       true,
       kStacked,
       Normalisation::kNone,
       {"0,0,255", "0,128,0", "255,0,0", "204,102,0"}},
      {"normalised to the highest point",
       2,
       true,
       {true, false},
       Normalisation::kHighest,
       {"0,0,255", "0,128,0", "204,102,0"}},
      {"one spectrum: one band", 1, false, kStacked, Normalisation::kNone, {"0,0,255"}},
  };
  constexpr int kHeight = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto o = plan_overlay(s, c.nspec, c.measured ? &m : nullptr, c.normalisation, c.layout);
    ASSERT_TRUE(o);
    RecordingSurface surface(400, kHeight);
    TracePlan(400, kHeight, s, c.nspec, true, DrawMode::kFast, o).draw(surface);
    const auto rows = rows_by_colour(surface.calls);
    const int n = static_cast<int>(c.colours.size());
    EXPECT_EQ(rows.size(), c.colours.size()) << "only the traces drawn";
    for (int k = 0; k < n; ++k) {
      const std::string& colour = c.colours[static_cast<std::size_t>(k)];
      SCOPED_TRACE(colour);
      ASSERT_TRUE(rows.contains(colour));
      const auto [top, bottom] = rows.at(colour);
      EXPECT_GE(top, k * kHeight / n);
      EXPECT_LE(bottom, (k + 1) * kHeight / n);
      // Each trace fills most of its band: its own scale, not a shared one.
      EXPECT_GT(bottom - top, kHeight / n / 2);
      const auto band = trace_at_row(o, c.nspec, kHeight, (top + bottom) / 2);
      ASSERT_TRUE(band);
      EXPECT_EQ(drawn_traces(o, c.nspec)[static_cast<std::size_t>(k)], *band);
    }
  }
}

// The legend keeps clear of the strongest band of all (overlaid, as always) and, stacked, of
// each trace's own strongest band where a corner allows: spectrum 1's band under the top right
// corner sends the legend to the top left, though the strongest band of all lies elsewhere.
TEST(PictureLayout, StackedLegendKeepsClearOfEachTracesStrongestBand) {
  Spectra s;
  for (int i = 0; i <= 100; ++i) {
    const double x = 1000 + 10 * i;
    s.x_calc.push_back(x);
    s.y_calc.push_back(i == 97 ? 4 : 0);   // spectrum 1: a band at 1970 cm-1
    s.y2_calc.push_back(i == 10 ? 8 : 0);  // spectrum 2, the strongest: at 1100 cm-1
    s.y3_calc.push_back(0.8 * (s.y_calc.back() - s.y2_calc.back()));
  }
  s.dxmin = s.gxmin = 1000;
  s.dxmax = s.gxmax = 2000;
  s.gymin = -6.5;
  s.gymax = 8.2;
  struct Case {
    const char* what;
    PictureLayout layout;
    bool left;  // the legend in a left corner
  };
  for (const Case& c : {Case{"overlaid", {false, true}, false}, Case{"stacked", kStacked, true}}) {
    SCOPED_TRACE(c.what);
    const auto o = plan_overlay(s, 2, nullptr, Normalisation::kNone, c.layout);
    RecordingSurface surface(600, 400);
    draw_picture(surface, s, 2, true, {true, false}, PlotLabels{}, o);
    // The legend's box is the last rectangle drawn, after a white brush.
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    for (std::size_t k = 1; k < surface.calls.size(); ++k) {
      if (surface.calls[k - 1] == "brush 255,255,255") {
        ASSERT_EQ(std::sscanf(surface.calls[k].c_str(), "rect %d,%d,%d,%d", &x1, &y1, &x2, &y2), 4);
      }
    }
    ASSERT_GE(x1, 0);
    EXPECT_EQ(x2 < 300, c.left) << x1 << ".." << x2;
    EXPECT_LT(y2, 200);  // a top corner
  }
}

TEST(PictureLayout, StackedSticksAndZeroLinesFollowTheirBands) {
  const Spectra s = make_spectra();
  const auto o = plan_overlay(s, 2, nullptr, Normalisation::kNone, kStacked);
  ASSERT_TRUE(o);
  const PlotMap map{400, 300, s.gxmin, s.gxmax, o->gymin, o->gymax};
  const std::vector<StickLine> sticks = plan_sticks(s, 2, o, map);
  ASSERT_EQ(sticks.size(), 3u);
  for (const StickLine& stick : sticks) {
    const std::size_t t = stick.colour == kBlue ? 0 : 1;
    SCOPED_TRACE(t);
    // On the spectrum's own zero, rising inside its band (the top third or the middle one).
    EXPECT_EQ(stick.base, fy(trace_map(map, o, t), 0.0));
    EXPECT_EQ(trace_at_row(o, 2, 300, stick.base), t);
    EXPECT_EQ(trace_at_row(o, 2, 300, stick.top), t);
    EXPECT_LT(stick.top, stick.base);
  }
  // The tallest stick of spectrum 2 reaches its curve's peak, in the middle band.
  EXPECT_EQ(sticks[2].top, fy(trace_map(map, o, 1), 2.0));

  // A framed picture: a grey zero line in each band, and no numbers on the y axis.
  RecordingSurface framed(600, 400);
  PlotLabels labels;
  labels.y_title = "IR intensity";
  draw_picture(framed, s, 2, true, PlotStyle{true, false}, labels, o);
  int zero_lines = 0;
  for (std::size_t i = 0; i + 2 < framed.calls.size(); ++i) {
    if (framed.calls[i] == "pen 160,160,160" && framed.calls[i + 1].rfind("move 0,", 0) == 0) {
      ++zero_lines;
    }
  }
  EXPECT_EQ(zero_lines, 3);
  const PlotArea area = plot_area(framed, s, PlotStyle{true, false}, '.', o);
  const PlotArea overlaid = plot_area(framed, s, PlotStyle{true, false}, '.');
  EXPECT_LT(area.x, overlaid.x) << "no tick numbers to make room for";
}

TEST(PictureLayout, ReadOutsGiveTheTracesOwnValuesAndSpectrum) {
  const Spectra s = make_spectra();
  const PlotArea area{0, 0, 1000, 600, false};
  struct Case {
    const char* what;
    PictureLayout layout;
    Normalisation normalisation;
    std::string text;
  };
  const Case cases[] = {
      {"overlaid", PictureLayout{}, Normalisation::kNone,
       "1500.0 cm-1   S1 = 8.000   S2 = 0.000   difference = 6.400"},
      {"stacked: the values, not the places in the bands", kStacked, Normalisation::kNone,
       "1500.0 cm-1   S1 = 8.000   S2 = 0.000   difference = 6.400"},
      {"stacked and normalised: still the values as computed", kStacked, Normalisation::kHighest,
       "1500.0 cm-1   S1 = 8.000   S2 = 0.000   difference = 6.400"},
      {"the difference left out", kNoDifference, Normalisation::kNone,
       "1500.0 cm-1   S1 = 8.000   S2 = 0.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto o = plan_overlay(s, 2, nullptr, c.normalisation, c.layout);
    EXPECT_EQ(readout_text_to_pixel(s, 2, 50, area, '.', o), c.text);
  }

  // On 100 columns, 10 cm-1 each: spectrum 1's stick at 1500 is nearer the pointer at 1510 cm-1
  // than spectrum 2's at 1530; in spectrum 2's band the read-out names spectrum 2's mode.
  Spectra near = s;
  near.sticks2 = {{3, 1530, 5}};
  const PlotArea narrow{0, 0, 100, 600, false};
  const int px = 51;
  EXPECT_EQ(mode_near(near, 2, narrow, px)->spectrum, 0);
  const auto o = plan_overlay(near, 2, nullptr, Normalisation::kNone, kStacked);
  const auto band = trace_at_row(o, 2, narrow.h, 300);  // the middle of three bands
  ASSERT_EQ(band, 1u);
  const auto hit = mode_near(near, 2, narrow, px, static_cast<int>(*band));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->spectrum, 1);
  EXPECT_EQ(hit->mode.row, 3);
  EXPECT_FALSE(trace_at_row(plan_overlay(s, 2, nullptr, Normalisation::kNone, kNoDifference), 2,
                            area.h, 300))
      << "overlaid traces share every row";
}

TEST(PictureLayout, MetadataStatesAnythingButTheDefault) {
  EXPECT_EQ(layout_about(PictureLayout{}), "");
  EXPECT_EQ(layout_about(kStacked), "layout: stacked");
  EXPECT_EQ(layout_about(kNoDifference), "layout: overlaid, difference left out");
  EXPECT_EQ(layout_about({true, false}), "layout: stacked, difference left out");
}

}  // namespace
}  // namespace vibspec
