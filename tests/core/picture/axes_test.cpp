#include "core/picture/axes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/picture/readout.h"
#include "core/read/table_origin.h"
#include "support/recording_surface.h"

namespace vibspec {
namespace {

TEST(RoundTicks, TakeTheSmallestRoundStepWithinTheCount) {
  struct Case {
    double lo, hi;
    int max_count;
    double step;
    std::vector<double> values;
  };
  const Case cases[] = {
      {0, 4000, 10, 500, {0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000}},
      {1400, 1700, 10, 50, {1400, 1450, 1500, 1550, 1600, 1650, 1700}},
      {-50, 50, 10, 20, {-40, -20, 0, 20, 40}},         // step 10 would give 11
      {4000, 0, 5, 1000, {0, 1000, 2000, 3000, 4000}},  // falling range
      {0.3, 0.7, 5, 0.1, {0.3, 0.4, 0.5, 0.6, 0.7}},    // 0.1 * 3 ends within the slack
      {101.3, 101.4, 1, 0.2, {101.4}},                  // 0.1 would put ticks on both ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    const Ticks t = round_ticks(c.lo, c.hi, c.max_count);
    EXPECT_DOUBLE_EQ(t.step, c.step);
    ASSERT_EQ(t.values.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(t.values[i], c.values[i], 1e-9);
  }
}

TEST(RoundTicks, NoneForAnEmptyOrEndlessRange) {
  EXPECT_TRUE(round_ticks(5, 5, 10).values.empty());
  EXPECT_TRUE(round_ticks(0, 1.0 / 0.0, 10).values.empty());
  EXPECT_TRUE(round_ticks(0, 1, 0).values.empty());
}

// Each of these ranges once looped until memory ran out (a tick index past 2^53 never grew) or
// took the logarithm of 0. None can be labelled: no ticks.
TEST(RoundTicks, NoneWhereNoLabelCanTellTheTicksApart) {
  const double one = 1.0;
  struct Case {
    const char* what;
    double lo, hi;
  };
  const Case cases[] = {
      {"narrow far from 0", 1e20, 1.0000000000000004e20},
      {"a flat spectrum, a few ulps high", 3e-9, std::nextafter(std::nextafter(3e-9, 1), 1)},
      {"two neighbouring doubles", one, std::nextafter(one, 2)},
      {"one subnormal wide", 0, 4.9e-324},
      {"wider than the doubles reach", -1.5e308, 1.5e308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int count : {1, 10, INT_MAX}) {
      const Ticks t = round_ticks(c.lo, c.hi, count);
      EXPECT_TRUE(t.values.empty()) << t.values.size() << " ticks of step " << t.step;
    }
  }
  // Still labelled: ticks at whole multiples far from 0, and the widest range that has a span.
  EXPECT_EQ(round_ticks(1e20, 1.1e20, 3).values, (std::vector<double>{1e20, 1.05e20, 1.1e20}));
  EXPECT_EQ(round_ticks(-8e307, 8e307, 3).values, (std::vector<double>{-5e307, 0, 5e307}));
}

TEST(TickText, DecimalsFollowTheStep) {
  struct Case {
    double value, step;
    char separator;
    const char* text;
  };
  const Case cases[] = {{1500, 500, '.', "1500"},
                        {0.0002, 1e-4, '.', "0.0002"},
                        {1000.0002, 2e-4, ',', "1000,0002"},
                        {-0.0, 0.5, '.', "0.0"},
                        {1e-17, 0.2, '.', "0.0"},
                        {-40, 20, '.', "-40"},
                        {0.30000000000000004, 0.1, '.', "0.3"}};
  for (const Case& c : cases) EXPECT_EQ(tick_text(c.value, c.step, c.separator), c.text);
}

// A step of 0 once took the logarithm of 0 into an int.
TEST(TickText, AnyStepGivesAWholeText) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(tick_text(3, 0, '.'), "3");
  EXPECT_EQ(tick_text(3, inf, '.'), "0");  // within a millionth of an endless step
  EXPECT_EQ(tick_text(3, std::nan(""), '.'), "3");
  EXPECT_EQ(tick_text(inf, 1, '.'), "inf");
  EXPECT_EQ(tick_text(4.9e-324, 4.9e-324, '.'), "0." + std::string(323, '0') + "5");
  const std::string huge = tick_text(1.5e308, 1e-300, ',');  // 309 digits, 300 decimals
  EXPECT_EQ(huge.size(), 610u);
  EXPECT_EQ(huge.front(), '1');
}

TEST(PictureLabels, FormulaAndTitlesAsTheUserSeesThem) {
  const Controls start;
  const PlotLabels l = plot_labels("/data/a.out", "b.out", kRaman, start, '.');
  EXPECT_EQ(l.formula, "0.8 \u00d7 (S1 \u2212 S2)");
  EXPECT_EQ(l.name1, "a.out");
  EXPECT_EQ(l.name2, "b.out");
  EXPECT_EQ(l.y_title, "Raman activity (broadened, scaled)");
  EXPECT_EQ(y_title(kIr), "IR intensity (broadened, scaled)");
}

Spectra grid(double first, double step, int count) {
  Spectra s;
  for (int i = 0; i < count; ++i) s.x_calc.push_back(first + i * step);
  s.y_calc.assign(s.x_calc.size(), 1.0);
  s.gxmin = s.x_calc.front();
  s.gxmax = s.x_calc.back();
  s.gymin = 0;
  s.gymax = 2;
  return s;
}

TEST(Readout, NearestSampleUnderAColumnEitherDirection) {
  const Spectra s = grid(0, 0.5, 201);  // 0 .. 100
  const PlotArea area{10, 0, 100, 50, false};
  EXPECT_EQ(sample_at(s, area, 10), 0u);
  EXPECT_EQ(sample_at(s, area, 60), 100u);  // 50 cm-1
  EXPECT_EQ(sample_at(s, area, 9), std::nullopt);
  EXPECT_EQ(sample_at(s, area, 110), std::nullopt);
  const PlotArea mirrored{10, 0, 100, 50, true};
  EXPECT_EQ(sample_at(s, mirrored, 109), 0u);
  EXPECT_EQ(readout_text(s, 1, 100, ','), "50 cm-1   S1 = 1");
}

TEST(Zoom, BandEndsRoundedToTheSampleGrid) {
  const Spectra s = grid(1000, 0.2, 5001);  // 1000 .. 2000
  const PlotArea area{0, 0, 1000, 100, false};
  // Columns 123 and 456: 1123 and 1456 exactly; from right to left gives the same.
  auto r = zoom_range(s, area, 456, 123, '.');
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, "1123");
  EXPECT_EQ(r->second, "1456");
  const PlotArea narrow{0, 0, 700, 100, false};
  r = zoom_range(s, narrow, 100, 301, ',');
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, "1142,8");  // 1142.857... to the 0.2 grid
  EXPECT_EQ(r->second, "1430");
  EXPECT_FALSE(zoom_range(s, area, 100, 102, '.'));  // a click
}

// A recording surface that measures text as told and records what is written.
class TextSurface : public testing::RecordingSurface {
 public:
  TextSurface(int w, int h, int text_w = 7, int text_h = 13)
      : RecordingSurface(w, h), text_w_(text_w), text_h_(text_h) {}
  void text(int x, int y, std::string_view utf8, Align, Align, bool) override {
    calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::string(utf8));
    texts.emplace_back(utf8);
  }
  int text_width(std::string_view) const override { return text_w_; }
  int text_height() const override { return text_h_; }
  std::vector<std::string> texts;

 private:
  int text_w_, text_h_;
};

const PlotStyle kAxes{true, false};
const PlotLabels kLabels{"IR intensity", "a.out", "", "", '.'};

// The ranges that once hung, ran out of memory or converted -inf to an int: the frame, the
// titles and the legend are drawn, but no tick.
TEST(DrawPicture, AnUnlabellableRangeGetsAPlainFrame) {
  struct Case {
    const char* what;
    double x0, x1, y0, y1;
    std::vector<std::string> ticks;  // the tick texts that remain
  };
  const Case cases[] = {
      {"x narrow far from 0",
       1e20,
       1.0000000000000004e20,
       0,
       2,
       {"0.0", "0.5", "1.0", "1.5", "2.0"}},
      {"x one subnormal wide", 0, 4.9e-324, 0, 2, {"0.0", "0.5", "1.0", "1.5", "2.0"}},
      {"y flat to a few ulps",
       0,
       1000,
       3e-9,
       3.0000000000000013e-9,
       {"0", "200", "400", "600", "800", "1000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Spectra s = grid(0, 1, 11);
    s.x_calc = {c.x0, c.x1};
    s.y_calc = {c.y0, c.y1};
    std::tie(s.gxmin, s.gxmax, s.gymin, s.gymax) = std::tie(c.x0, c.x1, c.y0, c.y1);
    TextSurface surface(600, 400);
    const PlotArea area = plot_area(surface, s, kAxes, '.');
    ASSERT_NE(area.x, 0);  // framed
    draw_picture(surface, s, 1, true, kAxes, kLabels);
    std::vector<std::string> expected = c.ticks;
    expected.insert(expected.end(), {"Wavenumber (cm-1)", "IR intensity", "a.out"});
    EXPECT_EQ(surface.texts, expected);
  }
}

// Whatever a surface reports as its size or its text's, the plot area lies inside it and no sum
// of the layout overflows.
TEST(PlotArea, InsideAnySurface) {
  const Spectra s = grid(0, 1, 1001);
  struct Case {
    int w, h, text_w, text_h;
  };
  const Case cases[] = {{600, 400, 7, 13},          {INT_MAX, INT_MAX, 7, 13},
                        {600, 400, INT_MAX, 13},    {600, 400, 7, INT_MAX},
                        {INT_MIN, INT_MIN, -1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                        {INT_MAX, 400, INT_MIN, 1}, {3, 3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " text " +
                 std::to_string(c.text_w) + "x" + std::to_string(c.text_h));
    TextSurface surface(c.w, c.h, c.text_w, c.text_h);
    const PlotArea a = plot_area(surface, s, kAxes, '.');
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_GE(a.w, 0);
    EXPECT_GE(a.h, 0);
    EXPECT_LE(std::int64_t{a.x} + a.w, std::max(c.w, 0));
    EXPECT_LE(std::int64_t{a.y} + a.h, std::max(c.h, 0));
    draw_picture(surface, s, 2, true, kAxes, kLabels);
  }
}

// Columns far off the area, areas as wide as an int and grids finer than the normal doubles
// neither overflow nor lose their ends.
TEST(Readout, FarPointersAndSubnormalGrids) {
  const Spectra s = grid(0, 0.5, 201);
  const PlotArea wide{INT_MAX - 10, 0, INT_MAX, 50, true};
  EXPECT_EQ(sample_at(s, wide, INT_MIN), std::nullopt);
  EXPECT_EQ(sample_at(s, wide, INT_MAX), 200u);  // mirrored: near the left end of the range
  EXPECT_TRUE(std::isfinite(wavenumber_at(s, wide, INT_MIN)));
  EXPECT_TRUE(zoom_range(s, PlotArea{0, 0, 100, 50, false}, INT_MIN, INT_MAX, '.'));

  Spectra fine = grid(0, 4.9e-324, 3);  // 0, 1 and 2 subnormal steps
  fine.gxmax = 1e-322;
  const auto r = zoom_range(fine, PlotArea{0, 0, 100, 50, false}, 10, 90, '.');
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, "9.88131291682493E-324");   // 2 steps
  EXPECT_EQ(r->second, "8.89318162514244E-323");  // 18 steps
}

}  // namespace
}  // namespace vibspec
