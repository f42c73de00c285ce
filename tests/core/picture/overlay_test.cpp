/*
 * Checks how a measured spectrum is laid over the computed traces. normalising_factor picks a
 * scale for each trace from its points inside an x range. plan_overlay turns the spectra, their
 * count and a measured trace into an optional plan of scales and a widened y range. TracePlan and
 * draw_picture draw that plan onto recording surfaces whose calls or texts are compared. Other
 * tests read measured traces from fixture files, interpolate them with measured_at and parse
 * normalisation names.
 */
#include "core/picture/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/picture/axes.h"
#include "core/picture/plot.h"
#include "support/recording_surface.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::RecordingSurface;
using Calls = std::vector<std::string>;

// A triangle from (0, 0) over (10, 4) to (20, 0), then a plateau of 1 up to x = 40.
const std::vector<double> kX{0, 10, 20, 30, 40};
// The trapezoid areas of its four segments are 20, 20, 5 and 10, which sum to 55. Its heights sum
// to 6.
const std::vector<double> kY{0, 4, 0, 1, 1};

// Each row names a range lo..hi, a mode, whether the trace is sticks, and the expected factor. For
// example, the range 5..25 holds only x = 10 and 20, so only the segment between them counts: (4 +
// 0) / 2 * 10 = 20. Where no point, no positive peak or no segment is found, the expected factor
// is 1.
TEST(Normalisation, FactorTable) {
  struct Case {
    const char* name;
    std::vector<double> y;
    double lo, hi;
    Normalisation n;
    bool sticks;
    double factor;
  };
  // No value lies above zero, so neither the highest point nor the area gives a positive divisor.
  const std::vector<double> negative{-1, -2, -1, -3, -1};
  const Case cases[] = {
      {"none leaves every trace as it is", kY, 0, 40, Normalisation::kNone, false, 1},
      {"highest point 4 in the whole range", kY, 0, 40, Normalisation::kHighest, false, 0.25},
      {"highest point only within the range", kY, 25, 40, Normalisation::kHighest, false, 1},
      {"area: triangle 40 plus 5 plus 10", kY, 0, 40, Normalisation::kArea, false, 1 / 55.0},
      {"area of the segments with both ends inside", kY, 5, 25, Normalisation::kArea, false,
       1 / 20.0},
      {"sticks: the sum of the peaks", kY, 0, 40, Normalisation::kArea, true, 1 / 6.0},
      {"no point in the range keeps the height", kY, 41, 50, Normalisation::kHighest, false, 1},
      {"nothing above zero keeps the height", negative, 0, 40, Normalisation::kHighest, false, 1},
      {"no positive area keeps the height", negative, 0, 40, Normalisation::kArea, false, 1},
      {"one point has no area", kY, 9, 11, Normalisation::kArea, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(
        normalising_factor(kX.data(), c.y.data(), kX.size(), c.lo, c.hi, c.n, c.sticks), c.factor);
  }
}

// Builds 101 samples from 1000 to 2000 in steps of 10. The difference y3 is y - y2, so it reaches
// 8 at 1500 and -2 at 1200. The plot range pads the data range -2..8 by 0.1 at each end, one
// hundredth of its span of 10.
Spectra make_spectra() {
  Spectra s;
  for (int i = 0; i <= 100; ++i) {
    const double x = 1000 + 10 * i;
    s.x_calc.push_back(x);
    s.y_calc.push_back(i == 50 ? 8 : 0);  // a band of 8 at 1500
    s.y2_calc.push_back(i == 20 ? 2 : 0);
    s.y3_calc.push_back(s.y_calc.back() - s.y2_calc.back());
  }
  s.dxmin = s.gxmin = 1000;
  s.dxmax = s.gxmax = 2000;
  s.dymin = -2;
  s.dymax = 8;
  s.gymin = -2.1;
  s.gymax = 8.1;
  return s;
}

// Builds a measured trace labelled "film". Setting sticks makes it a set of peaks instead of a
// curve.
MeasuredTrace make_measured(std::vector<double> x, std::vector<double> y, bool sticks = false) {
  MeasuredTrace m;
  m.label = "film";
  m.x = std::move(x);
  m.y = std::move(y);
  m.sticks = sticks;
  return m;
}

// plan_overlay gives no plan without a measured trace or when nspec is 0. A plan whose measured
// pointer is null and whose y range equals the spectra's must leave the drawing unchanged, call
// for call.
TEST(Overlay, NothingToAddKeepsTodaysPicture) {
  const Spectra s = make_spectra();
  EXPECT_FALSE(plan_overlay(s, 2, nullptr, Normalisation::kNone));
  const MeasuredTrace m = make_measured({1200, 1800}, {1, 2});
  EXPECT_FALSE(plan_overlay(s, 0, &m, Normalisation::kHighest)) << "no computed spectrum";
  // A measured trace inside the computed heights leaves the y range as it was, bit for bit.
  const auto o = plan_overlay(s, 2, &m, Normalisation::kNone);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->gymin, s.gymin);
  EXPECT_EQ(o->gymax, s.gymax);
  RecordingSurface with(200, 100), without(200, 100);
  TracePlan(200, 100, s, 2, true).draw(without);
  // All scales are 1, there is no measured trace, and the y range and normalisation are the
  // spectra's own, so the picture must match the plain TracePlan above.
  const Overlay no_trace{{1, 1, 1}, 1, nullptr, s.gymin, s.gymax, Normalisation::kNone};
  TracePlan(200, 100, s, 2, true, DrawMode::kFast, no_trace).draw(with);
  EXPECT_EQ(with.calls, without.calls);
}

// With gymin above gymax, the overlay must still draw without throwing.
TEST(Overlay, AnInvertedYRangeIsStillDrawnWithAMeasuredTrace) {
  Spectra s = make_spectra();
  std::swap(s.gymin, s.gymax);
  const MeasuredTrace m = make_measured({1200, 1800}, {1, 2});
  const auto o = plan_overlay(s, 2, &m, Normalisation::kNone);
  ASSERT_TRUE(o);
  RecordingSurface surface(200, 100);
  EXPECT_NO_THROW(TracePlan(200, 100, s, 2, true, DrawMode::kFast, o).draw(surface));
}

// The measured values 12 and -4 inside 1000..2000 widen the range to -4..12. Its span of 16 gives
// a pad of 0.16 at each end, the same one hundredth as in make_spectra.
TEST(Overlay, YRangeTakesInTheMeasuredTrace) {
  const Spectra s = make_spectra();
  // 20 at 900 lies outside the shown range and does not count.
  const MeasuredTrace m = make_measured({900, 1200, 1800}, {20, 12, -4});
  const auto o = plan_overlay(s, 2, &m, Normalisation::kNone);
  ASSERT_TRUE(o);
  EXPECT_DOUBLE_EQ(o->gymin, -4 - 0.16);
  EXPECT_DOUBLE_EQ(o->gymax, 12 + 0.16);
}

// Each trace is divided by its own highest value: 8 for y and for the difference, 2 for y2, and
// 2.5 for the measured trace. The range then runs from -0.25 to 1, a span of 1.25, padded by
// 0.0125.
TEST(Overlay, HighestPointNormalisesEveryTraceToOne) {
  const Spectra s = make_spectra();
  const MeasuredTrace m = make_measured({1200, 1500, 1800}, {0.5, 2.5, 0.5});
  const auto o = plan_overlay(s, 2, &m, Normalisation::kHighest);
  ASSERT_TRUE(o);
  EXPECT_DOUBLE_EQ(o->scale[0], 1 / 8.0);
  EXPECT_DOUBLE_EQ(o->scale[1], 1 / 2.0);
  EXPECT_DOUBLE_EQ(o->scale[2], 1 / 8.0);
  EXPECT_DOUBLE_EQ(o->measured_scale, 1 / 2.5);
  // The difference goes down to -2 / 8.
  EXPECT_DOUBLE_EQ(o->gymax, 1 + 0.0125);
  EXPECT_DOUBLE_EQ(o->gymin, -0.25 - 0.0125);
}

// Every recorded call after the measured trace's pen must belong to that trace, so it has to be
// drawn last. On 100 columns, 1500 falls at column 50. The range -2..16 padded by 0.18 puts zero
// at row 16.18 / 18.36 * 50 = 44.06, which rounds to 44.
TEST(Overlay, MeasuredTraceIsDrawnLastInItsOwnColour) {
  const Spectra s = make_spectra();
  const MeasuredTrace m = make_measured({1000, 1500, 2000}, {0, 16, 0});
  const auto o = plan_overlay(s, 1, &m, Normalisation::kNone);
  RecordingSurface surface(100, 50);
  TracePlan(100, 50, s, 1, true, DrawMode::kFast, o).draw(surface);
  const auto pen = std::find(surface.calls.begin(), surface.calls.end(), "pen 204,102,0");
  ASSERT_NE(pen, surface.calls.end());
  // y range -2.18 .. 16.18 over 50 rows: 0 at row 44, 16 at row 0.
  EXPECT_EQ(Calls(pen + 1, surface.calls.end()), (Calls{"move 0,44", "line 50,0", "line 100,44"}));
}

// Each peak is a move to the zero row at its x and a line up to its value. The peak of 8 is no
// higher than the computed 8, so the range stays -2.1..8.1. Zero then maps to row 8.1 / 10.2 * 50
// = 39.7, rounded to 40; the value 4 maps to row 20.1, rounded to 20; and x = 1250 maps to column
// 25.
TEST(Overlay, PeakTableIsDrawnAsSticksFromZero) {
  const Spectra s = make_spectra();
  const MeasuredTrace m = make_measured({1250, 1500, 2500}, {8, 4, 8}, true);
  const auto o = plan_overlay(s, 1, &m, Normalisation::kNone);
  RecordingSurface surface(100, 50);
  TracePlan(100, 50, s, 1, true, DrawMode::kFast, o).draw(surface);
  const auto pen = std::find(surface.calls.begin(), surface.calls.end(), "pen 204,102,0");
  ASSERT_NE(pen, surface.calls.end());
  // y range -2.1 .. 8.1 over 50 rows: 0 at row 40. The peak at 2500 lies outside the range.
  EXPECT_EQ(Calls(pen + 1, surface.calls.end()),
            (Calls{"move 25,40", "line 25,0", "move 50,40", "line 50,20"}));
}

TEST(Overlay, LegendNamesTheMeasuredSpectrumAndTheYAxisTheNormalisation) {
  const Spectra s = make_spectra();
  const MeasuredTrace m = make_measured({1000, 1500, 2000}, {0, 16, 0});
  // Keeps only the text drawn and gives fixed sizes for measuring it, so labels can be compared as
  // strings.
  struct TextSurface : RecordingSurface {
    using RecordingSurface::RecordingSurface;
    int text_height() const override { return 10; }
    int text_width(std::string_view t) const override { return 6 * static_cast<int>(t.size()); }
    void text(int, int, std::string_view t, Align, Align, bool) override { texts.emplace_back(t); }
    std::vector<std::string> texts;
  } surface(600, 400);
  draw_picture(surface, s, 2, true, PlotStyle{true, false}, PlotLabels{"y", "a.out", "b.out", "f"},
               plan_overlay(s, 2, &m, Normalisation::kNone));
  // The last text drawn, in the legend, is the measured trace's label.
  EXPECT_EQ(surface.texts.back(), "film");
  // The y axis says what normalised traces are measured in.
  surface.texts.clear();
  draw_picture(surface, s, 2, true, PlotStyle{true, false}, PlotLabels{"y", "a.out", "b.out", "f"},
               plan_overlay(s, 2, &m, Normalisation::kArea));
  EXPECT_NE(
      std::find(surface.texts.begin(), surface.texts.end(), "Intensity, each trace's area = 1"),
      surface.texts.end());
}

// Absorbance is -log10 of transmittance, so the expected log10 2 is what a transmittance of one
// half gives. A reading with no light through is held at 6, and the reader leaves a note saying it
// converted to absorbance.
TEST(Overlay, TransmittanceIsReadAsAbsorbance) {
  const std::string path = testing::fixture("text_comma_header_footer.csv");
  const MeasuredTrace m = read_measured_trace(path);
  EXPECT_EQ(m.path, path);
  EXPECT_EQ(m.label, "film");
  ASSERT_EQ(m.y.size(), 4u);
  EXPECT_DOUBLE_EQ(m.y[1], std::log10(2.0));
  EXPECT_DOUBLE_EQ(m.y[2], 6) << "no light through: clamped";
  EXPECT_DOUBLE_EQ(m.y[3], 0);
  const bool said = std::any_of(m.notes.begin(), m.notes.end(), [](const std::string& n) {
    return n.find("to absorbance") != std::string::npos;
  });
  EXPECT_TRUE(said);
  // A peak table stays sticks, and its title is the legend.
  const MeasuredTrace sticks = read_measured_trace(testing::fixture("jcamp_peak_table.jdx"));
  EXPECT_TRUE(sticks.sticks);
  EXPECT_EQ(sticks.label, "three IR bands of carbon dioxide as sticks, written by us");
}

// A file that cannot be read as a measured trace must throw IoError whose message contains the
// file's name. Returning normally fails the test.
TEST(Overlay, UnreadableFileNamesItself) {
  try {
    read_measured_trace(testing::fixture("co_one_mode.out"));
    FAIL() << "a Gaussian output is no measured spectrum";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("co_one_mode.out"), std::string::npos) << e.what();
  }
}

// The abscissae fall here, so measured_at must not assume ascending order. 1250 lies halfway
// between 1000 (value 20) and 1500 (value 10), giving 15. A value outside the points gives no
// result, and so does any value of a sticks trace.
TEST(Overlay, MeasuredValueBetweenPoints) {
  const MeasuredTrace m = make_measured({2000, 1500, 1000}, {0, 10, 20});
  EXPECT_DOUBLE_EQ(*measured_at(m, 1250), 15);
  EXPECT_DOUBLE_EQ(*measured_at(m, 1500), 10);
  EXPECT_FALSE(measured_at(m, 999));
  EXPECT_FALSE(measured_at(make_measured({1000}, {1}, true), 1000));
}

// Names match exactly, case included, so "Max" gives an empty result.
TEST(Overlay, NormalisationNames) {
  EXPECT_EQ(normalisation_from_name("none"), Normalisation::kNone);
  EXPECT_EQ(normalisation_from_name("max"), Normalisation::kHighest);
  EXPECT_EQ(normalisation_from_name("area"), Normalisation::kArea);
  EXPECT_FALSE(normalisation_from_name("Max"));
}

}  // namespace
}  // namespace vibspec
