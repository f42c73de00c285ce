// Sticks, peak labels, the nearest mode's read-out and the symmetry labels they use.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/picture/axes.h"
#include "core/picture/mode_readout.h"
#include "core/picture/peak_labels.h"
#include "core/picture/sticks.h"
#include "core/read/freq_reader.h"
#include "core/read/num_text.h"
#include "core/spectrum/synthesis.h"
#include "support/recording_surface.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

// ---- Symmetry labels ---------------------------------------------------------------------------

// Block 1 with its symmetry line, block 2 without one (the mode numbers stand above its
// frequencies), block 3 with a line that is no symmetry (too many words).
const char* const kThreeBlocks =
    " and normal coordinates:\n"
    "                      1         2         3\n"
    "                     A1        B2        ?A\n"
    " Frequencies --   100.0   200.0   300.0\n"
    " Red. masses --     1.1     1.2     1.3\n"
    " Frc consts  --     0.1     0.2     0.3\n"
    " IR Inten    --    10.0    20.0    30.0\n"
    "                      4\n"
    " Frequencies --   400.0\n"
    " Red. masses --     1.4\n"
    " Frc consts  --     0.4\n"
    " IR Inten    --    40.0\n"
    " Depolar (U) --    0.86\n"
    " Frequencies --   500.0\n"
    " Red. masses --     1.5\n"
    " Frc consts  --     0.5\n"
    " IR Inten    --    50.0\n";

TEST(SymmetryLabels, TheGaussianReaderKeepsTheLineAboveEachBlock) {
  testing::TempDir dir;
  const FrequencyTable t = read_frequency_output(dir.write("three.out", kThreeBlocks), kIr);
  ASSERT_EQ(t.n_freq, 5);
  EXPECT_EQ(t.origin.symmetry, (std::vector<std::string>{"", "A1", "B2", "?A", "", ""}));
  EXPECT_EQ(t.grid.cell(1, 3), "300.0");  // the table itself is as before
  // A marker among the first four lines has no line above its block: no symmetry at all.
  const FrequencyTable first = read_frequency_output(
      dir.write("first.out",
                std::string(kThreeBlocks).substr(std::string(kThreeBlocks).find(" Freq"))),
      kIr);
  EXPECT_EQ(first.grid.cell(1, 1), "100.0");
  EXPECT_TRUE(first.origin.symmetry.empty());
}

TEST(SymmetryLabels, RealDivinylbenzene) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  const FrequencyTable t = read_frequency_output(testing::real_outputs() + "/dvb_ir.g09.out", kIr);
  ASSERT_EQ(t.origin.symmetry.size(), static_cast<std::size_t>(t.n_freq) + 1);
  EXPECT_EQ(std::vector<std::string>(t.origin.symmetry.begin() + 1, t.origin.symmetry.begin() + 7),
            (std::vector<std::string>{"AU", "BG", "AU", "BU", "AG", "BG"}));
  for (std::size_t r = 1; r < t.origin.symmetry.size(); ++r) {
    EXPECT_FALSE(t.origin.symmetry[r].empty()) << r;
  }
}

// ---- Sticks ------------------------------------------------------------------------------------

// The synthesis keeps the bands it broadened: frequencies times the scale factor, the imaginary
// mode left out when asked.
TEST(Sticks, AreTheBandsTheSynthesisBroadened) {
  const FrequencyTable t = read_frequency_output(testing::fixture("hcn_ts.out"), kIr);
  TextGrid empty;
  const Controls controls;
  struct Case {
    double scale;
    bool leave_out;
    std::vector<int> rows;
  };
  for (const Case& c : {Case{1.0, false, {1, 2, 3}}, Case{0.9614, true, {2, 3}}}) {
    SCOPED_TRACE(c.scale);
    SynthesisInput in{t.grid, empty, 1, t.n_freq, SynthesisVariant::kImport, '.'};
    in.scale1 = c.scale;
    in.leave_out_imaginary = c.leave_out;
    Spectra out;
    SynthesisTexts texts;
    synthesize(in, controls, out, texts, nullptr);
    ASSERT_EQ(out.sticks1.size(), c.rows.size());
    EXPECT_TRUE(out.sticks2.empty());
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
      const ModeStick& s = out.sticks1[k];
      EXPECT_EQ(s.row, c.rows[k]);
      const double read = text_to_number(t.grid.cell(1, s.row), '.');
      EXPECT_EQ(s.frequency, static_cast<double>(static_cast<long double>(read) * c.scale));
      EXPECT_EQ(s.intensity, text_to_number(t.grid.cell(5, s.row), '.'));
    }
  }
}

// x 0..100 in steps of 1; spectrum 1 a triangle of height 2 at 50.
Spectra triangle() {
  Spectra s;
  for (int i = 0; i <= 100; ++i) {
    s.x_calc.push_back(i);
    s.y_calc.push_back(std::max(0.0, 2.0 - std::abs(i - 50) / 10.0));
  }
  s.y2_calc = s.y_calc;
  s.y3_calc.assign(s.x_calc.size(), 0.0);
  s.gxmin = s.dxmin = 0;
  s.gxmax = s.dxmax = 100;
  s.gymin = 0;
  s.gymax = 2;
  return s;
}

TEST(Sticks, TheTallestInRangeReachesItsCurvesHighestPoint) {
  Spectra s = triangle();
  // The stick beyond the range takes no part in the factor.
  s.sticks1 = {{1, 50, 4}, {2, 30, 1}, {3, 150, 100}};
  const PlotMap map{100, 100, 0, 100, 0, 2};
  EXPECT_EQ(stick_factor(s.x_calc, s.y_calc, 1.0, s.sticks1, 0, 100), 0.5);
  const std::vector<StickLine> lines = plan_sticks(s, 1, std::nullopt, map);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].column, 50);
  EXPECT_EQ(lines[0].base, 100);
  EXPECT_EQ(lines[0].top, 0);  // 4 * 0.5 = 2, the curve's top
  EXPECT_EQ(lines[1].column, 30);
  EXPECT_EQ(lines[1].top, 75);  // 1 * 0.5 = 0.5
  // A normalised curve takes its sticks along; spectrum 2 has no sticks here; the difference
  // never has any.
  Overlay overlay;
  overlay.scale = {0.5, 1, 1};
  const std::vector<StickLine> halved = plan_sticks(s, 2, overlay, map);
  ASSERT_EQ(halved.size(), 2u);
  EXPECT_EQ(halved[0].top, 50);
  // No curve above zero: no sticks.
  std::fill(s.y_calc.begin(), s.y_calc.end(), 0.0);
  EXPECT_TRUE(plan_sticks(s, 1, std::nullopt, map).empty());
}

TEST(Sticks, AreDrawnBeforeTheCurvesAndSaidInTheYTitle) {
  Spectra s = triangle();
  s.sticks1 = {{1, 50, 4}};
  testing::RecordingSurface plain(100, 100);
  PlotStyle style;
  draw_picture(plain, s, 1, true, style, PlotLabels{});
  testing::RecordingSurface with(100, 100);
  style.sticks = true;
  draw_picture(with, s, 1, true, style, PlotLabels{});
  // The clearing rectangle, then the stick, then the trace exactly as without sticks.
  std::vector<std::string> expected = plain.calls;
  const std::vector<std::string> stick{"pen 0,0,255", "move 50,100", "line 50,0"};
  expected.insert(expected.begin() + 3, stick.begin(), stick.end());
  EXPECT_EQ(with.calls, expected);
}

// The note joins the y axis title only where the axis can hold the whole of it: a print-size
// picture with large text on a short axis showed it cut off at the frame's top.
TEST(Sticks, TheYTitleNoteOnlyWhereTheAxisHoldsIt) {
  struct TextSurface : testing::RecordingSurface {
    using RecordingSurface::RecordingSurface;
    void text(int, int, std::string_view utf8, Align, Align, bool upright) override {
      if (upright) upright_text = std::string(utf8);
    }
    std::string upright_text;
  };
  Spectra s = triangle();
  s.sticks1 = {{1, 50, 4}};
  PlotStyle style;
  style.axes = true;
  style.sticks = true;
  const PlotLabels labels{"IR intensity (broadened, scaled)", "a.out", "", "", '.'};
  const std::string noted = labels.y_title + std::string(kSticksNote);
  // The recording surface's text is 7 pixels a character: the noted title needs 532.
  for (const auto& [height, title] :
       {std::pair{800, noted}, std::pair{300, labels.y_title}, std::pair{120, labels.y_title}}) {
    TextSurface surface(700, height);
    draw_picture(surface, s, 1, true, style, labels);
    EXPECT_EQ(surface.upright_text, title) << height;
  }
}

// ---- Peak labels -------------------------------------------------------------------------------

TEST(PeakLabels, StrongestMaximaHighestFirstWithTheParabolasVertex) {
  const std::vector<double> x{0, 1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<double> y{5, 1, 3, 1, 2, 4, 4, 1, 9};  // the ends are no maxima
  const std::vector<Peak> peaks = strongest_maxima(x, y, 1.0, 0, 8, 5);
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[0].sample, 5u);  // the first sample of a flat top
  EXPECT_EQ(peaks[0].x, 5.5);
  EXPECT_EQ(peaks[1].sample, 2u);
  EXPECT_EQ(peaks[1].x, 2.0);
  EXPECT_EQ(strongest_maxima(x, y, 1.0, 0, 8, 1).size(), 1u);
  EXPECT_TRUE(strongest_maxima(x, y, 1.0, 3, 4, 5).empty());  // none in the range
}

// A noisy trace has far more maxima than are kept while scanning: the scan cuts them back and
// skips what cannot beat the count-th highest, which must give the highest count of all of them
// (ties to the one further left), and the highest value, within a range and under a factor, NaNs
// and values below zero among them.
TEST(PeakLabels, StrongestMaximaAndHighestOfANoisyTraceAreThoseOfAPlainScan) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> level(0, 40);  // few levels: many ties
  std::vector<double> x(20000), y(20000);
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = 400 + 0.25 * static_cast<double>(i);
    y[i] = level(random) - 10 + (i > 9000 && i < 9100 ? 30 : 0);  // a band among the noise
    if (i % 997 == 0) y[i] = std::nan("");
  }
  struct Case {
    double scale, lo, hi;
    int count;
  };
  for (const Case& c : {Case{1, 0, 1e9, 10}, Case{2.5, 1000, 4000, 3}, Case{1, 0, 1e9, 500},
                        Case{0.5, 2000, 2001.7, 1}, Case{1, 0, 1e9, 0}, Case{-1, 0, 1e9, 10}}) {
    std::vector<Peak> all;
    double highest = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double value = y[i] * c.scale;
      if (!(x[i] >= c.lo && x[i] <= c.hi)) continue;
      if (value > highest) highest = value;
      if (i > 0 && i + 1 < x.size() && y[i] > y[i - 1] && y[i] >= y[i + 1] && value > 0) {
        all.push_back({i, 0, value});
      }
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Peak& a, const Peak& b) { return a.y > b.y; });
    all.resize(std::min(all.size(), static_cast<std::size_t>(c.count)));
    const TraceHeights heights = trace_heights(x, y, c.scale, c.lo, c.hi, c.count);
    EXPECT_EQ(heights.highest, highest) << c.count;
    const std::vector<Peak>& got = heights.peaks;
    ASSERT_EQ(got.size(), all.size()) << c.count;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].sample, all[k].sample) << c.count << " peak " << k;
      EXPECT_EQ(got[k].y, all[k].y) << c.count << " peak " << k;
    }
  }
}

TEST(PeakLabels, PlacementMovesUpOrDrops) {
  const Box frame{0, 0, 200, 100};
  struct Case {
    const char* what;
    std::vector<LabelRequest> requests;
    std::vector<Box> obstacles;
    std::vector<std::optional<Box>> placed;
  };
  const Case cases[] = {
      {"apart",
       {{50, 80, 20, 10}, {150, 80, 20, 10}},
       {},
       {Box{40, 68, 20, 10}, Box{140, 68, 20, 10}}},
      {"same peak: the second just above the first",
       {{50, 80, 20, 10}, {55, 80, 20, 10}},
       {},
       {Box{40, 68, 20, 10}, Box{45, 58, 20, 10}}},
      {"over the legend: just above it",
       {{50, 80, 20, 10}},
       {Box{30, 50, 40, 25}},
       {Box{40, 40, 20, 10}}},
      {"no room above: beside the peak, moving down",
       {{50, 11, 20, 10}, {52, 11, 20, 10}},
       {},
       {Box{53, 6, 20, 10}, Box{55, 16, 20, 10}}},
      {"no room right of it: left", {{195, 11, 20, 10}}, {}, {Box{173, 6, 20, 10}}},
      {"no room anywhere: dropped", {{50, 80, 20, 10}}, {frame}, {std::nullopt}},
      {"at the frame's right edge: shifted in", {{199, 50, 20, 10}}, {}, {Box{180, 38, 20, 10}}},
      {"wider than the frame", {{100, 50, 300, 10}}, {}, {std::nullopt}},
      {"a peak below the frame starts at its bottom",
       {{100, 500, 20, 10}},
       {},
       {Box{90, 90, 20, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto placed = place_labels(c.requests, frame, c.obstacles, 2);
    ASSERT_EQ(placed.size(), c.placed.size());
    for (std::size_t k = 0; k < placed.size(); ++k) {
      ASSERT_EQ(placed[k].has_value(), c.placed[k].has_value()) << k;
      if (!placed[k]) continue;
      EXPECT_EQ(placed[k]->x, c.placed[k]->x) << k;
      EXPECT_EQ(placed[k]->y, c.placed[k]->y) << k;
    }
  }
}

// Found by the fuzz target: a frame whose right end lies past INT_MAX put a label's left edge
// past it, wrapped round to a negative column.
TEST(PeakLabels, AFrameReachingPastTheLargestIntEndsThere) {
  const Box frame{INT_MAX - 100, 0, 1000, 100};
  const auto placed = place_labels({{INT_MAX - 5, 50, 20, 10}}, frame, {}, 2);
  ASSERT_TRUE(placed[0]);
  EXPECT_EQ(placed[0]->x, INT_MAX - 20);
  EXPECT_EQ(placed[0]->y, 38);
}

// A surface that measures text as 6 pixels a character and 12 high.
class MeasuringSurface : public testing::RecordingSurface {
 public:
  using RecordingSurface::RecordingSurface;
  int text_width(std::string_view utf8) const override { return 6 * static_cast<int>(utf8.size()); }
  int text_height() const override { return 12; }
};

// Crowded spectra: many narrow bands close together, two spectra, small and large pictures.
TEST(PeakLabels, NeverOverlapEachOtherTheLegendOrTheFrame) {
  struct Case {
    unsigned seed;
    int bands;
    double width;
    int w, h, count;
  };
  const Case cases[] = {{1, 40, 3, 600, 300, 10},
                        {2, 200, 1, 300, 150, 50},
                        {3, 10, 20, 1000, 500, 10},
                        {4, 400, 0.5, 200, 80, 100},
                        {5, 60, 2, 120, 60, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    std::mt19937 random(c.seed);
    std::uniform_real_distribution<double> where(500, 1500), height(0.1, 100);
    Spectra s;
    for (int i = 0; i <= 4000; ++i) s.x_calc.push_back(400 + i * 0.3);
    s.y_calc.assign(s.x_calc.size(), 0.0);
    s.y2_calc = s.y_calc;
    for (std::vector<double>* y : {&s.y_calc, &s.y2_calc}) {
      for (int b = 0; b < c.bands; ++b) {
        const double at = where(random), top = height(random);
        for (std::size_t i = 0; i < s.x_calc.size(); ++i) {
          const double d = (s.x_calc[i] - at) / c.width;
          (*y)[i] += top * std::exp(-d * d);
        }
      }
    }
    s.gxmin = 400;
    s.gxmax = 1600;
    s.gymin = 0;
    s.gymax = 300;
    MeasuringSurface surface(c.w, c.h);
    const Box area{10, 5, c.w - 20, c.h - 15};
    const Box legend{area.x + area.w - 60, area.y + 3, 57, 30};
    const PlotMap map{area.w, area.h, s.gxmin, s.gxmax, s.gymin, s.gymax};
    const std::vector<PeakLabel> labels = plan_peak_labels(surface, s, 2, std::nullopt, map, area,
                                                           c.seed % 2 == 0, {legend}, {}, c.count);
    EXPECT_FALSE(labels.empty());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const Box& b = labels[i].box;
      EXPECT_GE(b.x, area.x);
      EXPECT_GE(b.y, area.y);
      EXPECT_LE(b.x + b.w, area.x + area.w);
      EXPECT_LE(b.y + b.h, area.y + area.h);
      EXPECT_FALSE(boxes_overlap(b, legend)) << labels[i].text;
      for (std::size_t j = 0; j < i; ++j) {
        EXPECT_FALSE(boxes_overlap(b, labels[j].box)) << labels[i].text << " / " << labels[j].text;
      }
    }
  }
}

TEST(PeakLabels, SayTheWavenumberAndTheSymmetryOfTheBandsMode) {
  Spectra s = triangle();
  s.x_calc.assign(s.x_calc.size(), 0.0);
  for (std::size_t i = 0; i < s.x_calc.size(); ++i) s.x_calc[i] = 1000 + static_cast<double>(i);
  s.gxmin = 1000;
  s.gxmax = 1100;
  // Mode 2 makes the band at 1050 (within its upper half); mode 1 lies outside it.
  s.sticks1 = {{1, 1020, 9}, {2, 1049.6, 4}};
  MeasuringSurface surface(300, 200);
  const PlotMap map{300, 200, 1000, 1100, 0, 2.5};
  const auto labels = plan_peak_labels(surface, s, 1, std::nullopt, map, Box{0, 0, 300, 200}, false,
                                       {}, {{{"", "A'", "BU"}, {}}}, 10);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "1050 BU");
}

// ---- Read-out ----------------------------------------------------------------------------------

TEST(Readout, ValuesToTheDigitsAPixelNeeds) {
  struct Case {
    double value, step;
    const char* text;
  };
  const Case cases[] = {
      {12.3456, 0.25, "12.3"},        {1715.2611, 4, "1715"},       {1715.2611, 0.4, "1715.3"},
      {0.000123456, 1e-5, "0.00012"}, {1234567.8, 1000, "1234568"}, {0.1, 0, "0.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_to_step(c.value, c.step, '.'), c.text) << c.value << " " << c.step;
  }
  const Spectra s = triangle();
  // 100 cm-1 over 1000 columns: 0.1 a column, to 0.01; 2 over 100 rows: 0.02 a row, to 0.001.
  EXPECT_EQ(readout_text_to_pixel(s, 1, 45, PlotArea{0, 0, 1000, 100, false}, ','),
            "45,00 cm-1   S1 = 1,500");
  EXPECT_EQ(readout_text_to_pixel(s, 2, 45, PlotArea{0, 0, 10, 10, false}, '.'),
            "45 cm-1   S1 = 1.50   S2 = 1.50   difference = 0.00");
}

// Found by the fuzz target: the columns beside a pointer at INT_MIN overflowed.
TEST(Readout, APointerAtTheEndsOfIntNamesNoMode) {
  Spectra s = triangle();
  s.sticks1 = {{1, 50, 4}};
  for (int px : {INT_MIN, INT_MAX}) {
    EXPECT_FALSE(mode_near(s, 1, PlotArea{0, 0, 100, 100, false}, px));
  }
}

TEST(Readout, NamesTheModeNearTheStickOrTheMaximum) {
  Spectra s = triangle();
  s.sticks1 = {{1, 50, 4}, {2, 20, 0.5}, {3, 49, 0}};  // mode 3 is inactive: no stick
  s.sticks2 = {{7, 51, 2}};
  const PlotArea area{10, 0, 100, 100, false};
  struct Case {
    int px;
    int spectrum;  // -1: none
    int row;
  };
  for (const Case& c : {Case{59, 0, 1}, Case{60, 0, 1}, Case{63, 1, 7}, Case{64, 1, 7},
                        Case{66, -1, 0}, Case{30, 0, 2}, Case{35, -1, 0}}) {
    SCOPED_TRACE(c.px);
    const auto hit = mode_near(s, 2, area, c.px);
    ASSERT_EQ(hit.has_value(), c.spectrum >= 0);
    if (!hit) continue;
    EXPECT_EQ(hit->spectrum, c.spectrum);
    EXPECT_EQ(hit->mode.row, c.row);
  }
  // Without sticks near, the maximum of a curve names the mode under its band.
  s.sticks1 = {{1, 52, 4}};
  s.sticks2.clear();
  const PlotArea wide{0, 0, 1000, 100, false};
  const auto hit = mode_near(s, 1, wide, 497);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->mode.row, 1);

  TextGrid table(2);
  table.set_cell(1, 1, "54.10");
  const ModeHit mode{0, {1, 52.0085, 4}};
  EXPECT_EQ(mode_text(mode, table, {"", "A1"}, 0.9614, kIr, false, '.'),
            "S1 mode 1 A1: 52.0 cm-1 (54.10 \xC3\x97 0.9614), IR intensity 4 km/mol");
  EXPECT_EQ(mode_text(mode, table, {}, 1.0, kRaman, false, ','),
            "S1 mode 1: 52,0 cm-1, Raman activity 4 \xC3\x85\xE2\x81\xB4/amu");
}

}  // namespace
}  // namespace vibspec
