#include "core/picture/axes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/picture/readout.h"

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

TEST(PictureLabels, FormulaAndTitlesAsTheUserSeesThem) {
  const Controls start;
  const PlotLabels l = plot_labels("/data/a.out", "b.out", kRaman, start, '.');
  EXPECT_EQ(l.formula, "(1.0000 \u00d7 S1 + -1.0000 \u00d7 S2) \u00d7 80/100");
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

}  // namespace
}  // namespace vibspec
