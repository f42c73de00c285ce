/*
 * Checks how data values map to pixels and the plot drawing built on that mapping. fx and fy scale
 * a value's place in gxmin..gxmax or gymin..gymax to the surface width or height, round ties to
 * even and clamp to plus or minus kPixelLimit. fy then subtracts the rounded value from the
 * height, so larger values lie higher. clear_plot fills the area with white and returns the map.
 * draw_plot clears, then draws blue, green and red traces, clipping the first to the x range and,
 * in fast mode, merging samples that share a column. Each drawing goes to a RecordingSurface whose
 * calls are compared as strings.
 */
#include "core/picture/plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.h"
#include "support/recording_surface.h"

namespace vibspec {
namespace {

using testing::RecordingSurface;
using Calls = std::vector<std::string>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Builds a map by hand, so fx and fy can be checked without a surface.
PlotMap make_map(std::int32_t w, std::int32_t h, double x0, double x1, double y0, double y1) {
  PlotMap map;
  map.gwidth = w;
  map.gheight = h;
  map.gxmin = x0;
  map.gxmax = x1;
  map.gymin = y0;
  map.gymax = y1;
  return map;
}

// The ir map spreads 3200 wavenumbers over 697 columns. So x = 2000 gives 1600 / 3200 * 697 =
// 348.5, which rounds to the even 348, and x = 2800 gives 522.75, which rounds to 523. fy rounds
// first and then subtracts from the height: y = 1 gives 148.5, rounded to 148, and 297 - 148 =
// 149.
TEST(PlotMapping, TableOfCases) {
  const PlotMap ir = make_map(697, 297, 400, 3600, 0, 2);
  // The y range runs from +1.02e14 down to -1.02e14. A small value lands only about 1e-12 from the
  // middle quotient 148.5, yet that offset still decides which way the tie rounds, and zero hits
  // the tie exactly.
  const PlotMap wide_y = make_map(697, 297, 400, 3600, 1.02e14, -1.02e14);
  // With the even height 296 the middle quotient is exactly 148, so an offset this small can no
  // longer change the row.
  const PlotMap wide_y_even = make_map(697, 296, 400, 3600, 1.02e14, -1.02e14);
  struct Case {
    const char* what;
    PlotMap map;
    bool is_x;
    double value;
    std::int32_t expected;
  };
  // Besides the plain cases, the rows cover width or height 0, where every value, even infinity,
  // maps to 0; NaN, which counts as 0; and an empty range. In an empty range the value at gxmin
  // gives 0 / 0, while any other value gives an infinite quotient that clamps.
  const Case cases[] = {
      {"left edge", ir, true, 400, 0},
      {"right edge, one beyond the last column", ir, true, 3600, 697},
      {"348.5 ties to even", ir, true, 2000, 348},
      {"174.25", ir, true, 1200, 174},
      {"522.75", ir, true, 2800, 523},
      {"beyond the left edge", ir, true, 0, -87},
      {"2.5 ties to even", make_map(5, 5, 0, 2, 0, 2), true, 1, 2},
      {"1.5 ties to even", make_map(3, 3, 0, 2, 0, 2), true, 1, 2},
      {"reversed x range mirrors", make_map(697, 297, 3600, 400, 0, 2), true, 3600, 0},
      {"reversed x range, right edge", make_map(697, 297, 3600, 400, 0, 2), true, 400, 697},
      {"fy rounds 148.5 to 148 before inverting", ir, false, 1, 149},
      {"gymin to the bottom", ir, false, 0, 297},
      {"gymax to the top", ir, false, 2, 0},
      {"width 0", make_map(0, 297, 400, 3600, 0, 2), true, 2000, 0},
      {"width 0, far value", make_map(0, 297, 400, 3600, 0, 2), true, 1e300, 0},
      {"width 0, infinity", make_map(0, 297, 400, 3600, 0, 2), true, kInf, 0},
      {"height 0", make_map(697, 0, 400, 3600, 0, 2), false, 1.5, 0},
      {"height 0, infinity", make_map(697, 0, 400, 3600, 0, 2), false, -kInf, 0},
      {"+-1.02e14, odd height: positive to the lower middle row", wide_y, false, 1, 149},
      {"+-1.02e14, odd height: negative to the upper middle row", wide_y, false, -1, 148},
      {"+-1.02e14, odd height: zero ties to the lower", wide_y, false, 0, 149},
      {"+-1.02e14, odd height: a large band", wide_y, false, 5000, 149},
      {"+-1.02e14, even height: positive", wide_y_even, false, 7, 148},
      {"+-1.02e14, even height: negative", wide_y_even, false, -7, 148},
      // Far values clamp to +-2^28 instead of overflowing the 32-bit result.
      {"x far right clamps", ir, true, 1e300, kPixelLimit},
      {"x far left clamps", ir, true, -1e300, -kPixelLimit},
      {"x infinity clamps", ir, true, kInf, kPixelLimit},
      {"x NaN counts as 0", ir, true, kNan, 0},
      {"y far above clamps", ir, false, 1e300, -kPixelLimit},
      {"y far below clamps", ir, false, -kInf, kPixelLimit},
      {"y NaN counts as 0 before inverting", ir, false, kNan, 297},
      {"empty x range at gxmin is 0/0", make_map(697, 297, 5, 5, 0, 2), true, 5, 0},
      {"empty x range beyond gxmin", make_map(697, 297, 5, 5, 0, 2), true, 6, kPixelLimit},
      {"empty y range", make_map(697, 297, 400, 3600, 3, 3), false, 1, kPixelLimit},
      {"tiny range, huge quotient", make_map(697, 297, 0, 5e-324, 0, 2), true, 1e308, kPixelLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.is_x ? fx(c.map, c.value) : fy(c.map, c.value), c.expected);
  }
}

// Every half-integer quotient between -1000 and 1000, and values just beside them, round as
// nearbyint does (ties to even) and invert after rounding.
TEST(PlotMapping, RoundsLikeNearbyint) {
  // A 1 x 1 map over 0..1 makes the quotient equal the value, so fx must give nearbyint of the
  // value itself and fy 1 minus that.
  const PlotMap map = make_map(1, 1, 0, 1, 0, 1);
  for (int k = -2000; k <= 2000; ++k) {
    for (double x : {k / 2.0, std::nextafter(k / 2.0, -1e9), std::nextafter(k / 2.0, 1e9)}) {
      EXPECT_EQ(fx(map, x), static_cast<std::int32_t>(std::nearbyint(static_cast<long double>(x))))
          << x;
      EXPECT_EQ(fy(map, x),
                1 - static_cast<std::int32_t>(std::nearbyint(static_cast<long double>(x))))
          << x;
    }
  }
}

// Holds only the plot range of an IR picture, 400..3600 by 0..2, with no samples.
Spectra ir_spectra() {
  Spectra s;
  s.gxmin = 400;
  s.gxmax = 3600;
  s.gymin = 0;
  s.gymax = 2;
  return s;
}

// Clearing a 697 x 297 surface sets a white pen and brush, then draws a rectangle from (fx(gxmin),
// fy(gymin)) = (0, 297) to (fx(gxmax), fy(gymax)) = (697, 0).
const Calls kClear697{"pen 255,255,255", "brush 255,255,255", "rect 0,297,697,0"};

// Joins expected call lists in the given order.
Calls concat(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// With both ranges swapped, gxmin = 3600 still maps to column 0 and gymin = 2 to row 297, so the
// rectangle's corners stay the same.
TEST(ClearPlot, WhiteRectangleSpannedByTheMappedRangeCorners) {
  RecordingSurface surface(697, 297);
  const PlotMap map = clear_plot(surface, ir_spectra());
  EXPECT_EQ(surface.calls, kClear697);
  EXPECT_EQ(map.gwidth, 697);
  EXPECT_EQ(map.gheight, 297);

  // Reversed ranges: the range corners still map to the surface's corners.
  Spectra reversed = ir_spectra();
  std::swap(reversed.gxmin, reversed.gxmax);
  std::swap(reversed.gymin, reversed.gymax);
  RecordingSurface mirrored(697, 297);
  clear_plot(mirrored, reversed);
  EXPECT_EQ(mirrored.calls, kClear697);
}

// When the range cannot be mapped because it is all zero, empty or infinite, the clear must cover
// (0, 0) to the surface's size instead. The map must still carry that size.
TEST(ClearPlot, EmptyOrNonFiniteRangeFillsTheWholeSurfaceWithoutError) {
  Spectra zero;  // the state before any import: every range variable 0
  Spectra x_empty = ir_spectra();
  x_empty.gxmax = x_empty.gxmin;
  Spectra y_empty = ir_spectra();
  y_empty.gymin = y_empty.gymax = 0.5;
  Spectra infinite = ir_spectra();
  infinite.gymax = kInf;
  for (const Spectra& s : {zero, x_empty, y_empty, infinite}) {
    RecordingSurface surface(500, 200);
    const PlotMap map = clear_plot(surface, s);
    EXPECT_EQ(surface.calls, (Calls{"pen 255,255,255", "brush 255,255,255", "rect 0,0,500,200"}));
    EXPECT_EQ(map.gwidth, 500);
    EXPECT_EQ(map.gheight, 200);
  }
}

// Five samples whose mapped positions are known: fx 0, 174, 348, 523, 697.
Spectra five_samples() {
  Spectra s = ir_spectra();
  s.x_calc = {400, 1200, 2000, 2800, 3600};
  s.y_calc = {0, 1, 2, 0.5, 1.5};  // rows 297, 149, 0, 223, 74
  s.y2_calc = {2, 2, 2, 2, 2};     // row 0
  s.y3_calc = {-2, -1, 0, 1, 2};   // rows 594, 445 (-148.5 ties to -148), 297, 149, 0
  return s;
}

// These are the expected calls of five_samples' three traces: blue for y_calc, green for y2_calc
// and red for y3_calc. Each is a move to the first sample and a line to every further one.
const Calls kBlue5{"pen 0,0,255", "move 0,297",   "line 174,149",
                   "line 348,0",  "line 523,223", "line 697,74"};
const Calls kGreen5{"pen 0,128,0", "move 0,0",   "line 174,0",
                    "line 348,0",  "line 523,0", "line 697,0"};
const Calls kRed5{"pen 255,0,0",  "move 0,594",   "line 174,445",
                  "line 348,297", "line 523,149", "line 697,0"};

// With nspec 0 or 1 only the blue trace is drawn; with 2, all three are. Every sample lies in
// 400..3600, so clipping on or off gives the same calls.
TEST(DrawPlot, TracesForEachNumberOfSpectra) {
  struct Case {
    std::int32_t nspec;
    Calls expected;
  };
  const Case cases[] = {
      {0, concat({kClear697, kBlue5})},  // after Reset All: the blue trace alone
      {1, concat({kClear697, kBlue5})},
      {2, concat({kClear697, kBlue5, kGreen5, kRed5})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nspec);
    for (bool clipping : {false, true}) {
      RecordingSurface surface(697, 297);
      draw_plot(surface, five_samples(), c.nspec, clipping, DrawMode::kEverySegment);
      // After an import the plot range holds every sample, so clipping changes nothing.
      EXPECT_EQ(surface.calls, c.expected);
    }
  }
}

std::string line(const PlotMap& m, double x, double y) {
  return "line " + std::to_string(fx(m, x)) + "," + std::to_string(fy(m, y));
}
std::string move(const PlotMap& m, double x, double y) {
  return "move " + std::to_string(fx(m, x)) + "," + std::to_string(fy(m, y));
}

// Clipping over 1000..3000 touches the blue trace only. It moves to sample 0, then draws a line to
// sample i only when x[i] > gxmin and x[i - 1] < gxmax, and issues no call for the others. In the
// non-monotonic case, 1500 after 3200 is skipped, so the line to 3400 starts from 3200.
TEST(DrawPlot, ClippingKeepsTheFirstTraceInsideAndLeavesThePenWhereItStood) {
  struct Case {
    const char* what;
    std::vector<double> x;
    std::vector<std::size_t> drawn;  // samples that get a line
  };
  const Case cases[] = {
      {"typed range inside the samples",
       {400, 800, 1200, 1600, 2000, 2400, 2800, 3200, 3600},
       {2, 3, 4, 5, 6, 7}},
      {"first line from sample 0 to the first sample right of Xmin", {400, 600, 800, 1200}, {3}},
      {"equal to Xmin is not right of it", {400, 1000, 1000, 1001}, {3}},
      {"a line may start just left of Xmax but not at it", {2000, 2999, 3000, 3001}, {1, 2}},
      {"non-monotonic: a skipped sample leaves the pen on the last drawn one",
       {400, 1200, 3200, 1500, 3400, 2000},
       {1, 2, 4}},
      {"nothing inside", {3100, 3200, 3300}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Spectra s = ir_spectra();
    s.gxmin = 1000;
    s.gxmax = 3000;
    s.x_calc = c.x;
    s.y_calc.assign(c.x.size(), 0);
    s.y2_calc.assign(c.x.size(), 1);
    s.y3_calc.assign(c.x.size(), 2);
    // Rising values give each blue sample its own row, so a line to the wrong sample would show in
    // the strings.
    for (std::size_t i = 0; i < c.x.size(); ++i) s.y_calc[i] = 0.1 * static_cast<double>(i);
    RecordingSurface surface(697, 297);
    const PlotMap m = draw_plot(surface, s, 2, true, DrawMode::kEverySegment);

    Calls expected = {"pen 255,255,255", "brush 255,255,255", "rect 0,297,697,0", "pen 0,0,255",
                      move(m, c.x[0], s.y_calc[0])};
    for (std::size_t i : c.drawn) expected.push_back(line(m, c.x[i], s.y_calc[i]));
    // Green and red are never clipped.
    expected.push_back("pen 0,128,0");
    expected.push_back(move(m, c.x[0], 1));
    for (std::size_t i = 1; i < c.x.size(); ++i) expected.push_back(line(m, c.x[i], 1));
    expected.push_back("pen 255,0,0");
    expected.push_back(move(m, c.x[0], 2));
    for (std::size_t i = 1; i < c.x.size(); ++i) expected.push_back(line(m, c.x[i], 2));
    EXPECT_EQ(surface.calls, expected);

    // The fast way finds the same clipped span of the blue trace (no column holds two of its
    // drawn samples); the unclipped traces reach beyond the edges and differ by design.
    RecordingSurface fast(697, 297);
    draw_plot(fast, s, 2, true, DrawMode::kFast);
    // Keeps the calls before the green pen: the clear and the blue trace.
    const auto blue_part = [](const Calls& calls) {
      return Calls(calls.begin(), std::find(calls.begin(), calls.end(), "pen 0,128,0"));
    };
    EXPECT_EQ(blue_part(fast.calls), blue_part(expected));
  }
}

// An empty x or y range throws FloatError naming the equal value, in either mode. Nothing is
// recorded, not even the clear.
TEST(DrawPlot, EmptyPlotRangeIsRefusedBeforeTouchingTheSurface) {
  Spectra x_empty = five_samples();
  x_empty.gxmin = x_empty.gxmax = 1500;
  Spectra y_empty = five_samples();
  y_empty.gymin = y_empty.gymax = 0;
  struct Case {
    Spectra spectra;
    std::string message;
  };
  const Case cases[] = {
      {x_empty, "The plot range is empty: Xmin equals Xmax (1500)"},
      {y_empty, "The plot range is empty: the lowest and the highest value to plot are both 0"},
  };
  for (const Case& c : cases) {
    for (DrawMode mode : {DrawMode::kEverySegment, DrawMode::kFast}) {
      RecordingSurface surface(697, 297);
      try {
        draw_plot(surface, c.spectra, 2, true, mode);
        ADD_FAILURE() << "no error for " << c.message;
      } catch (const FloatError& e) {
        EXPECT_EQ(e.what(), c.message);
      }
      EXPECT_TRUE(surface.calls.empty());
    }
  }
}

// Without samples draw_plot only clears. So the all-zero range of Spectra{} raises no error, and
// the clear covers the whole surface as in clear_plot's empty case.
TEST(DrawPlot, NoSamplesOnlyClearsEvenOverAnEmptyRange) {
  // The resizable view's Redraw before any import, and after Reset All.
  for (DrawMode mode : {DrawMode::kEverySegment, DrawMode::kFast}) {
    RecordingSurface surface(1047, 585);
    const PlotMap map = draw_plot(surface, Spectra{}, 0, true, mode);
    EXPECT_EQ(surface.calls, (Calls{"pen 255,255,255", "brush 255,255,255", "rect 0,0,1047,585"}));
    EXPECT_EQ(map.gwidth, 1047);

    RecordingSurface ranged(697, 297);
    draw_plot(ranged, ir_spectra(), 2, false, mode);
    EXPECT_EQ(ranged.calls, kClear697);
  }
}

// One sample gives each trace a move and no line. x = 2000 maps to column 348, and the values 1, 2
// and 0 map to rows 149, 0 and 297.
TEST(DrawPlot, SingleSampleIsOneMovePerTrace) {
  Spectra s = ir_spectra();
  s.x_calc = {2000};
  s.y_calc = {1};
  s.y2_calc = {2};
  s.y3_calc = {0};
  for (DrawMode mode : {DrawMode::kEverySegment, DrawMode::kFast}) {
    RecordingSurface surface(697, 297);
    draw_plot(surface, s, 2, true, mode);
    EXPECT_EQ(surface.calls, concat({kClear697,
                                     {"pen 0,0,255", "move 348,149", "pen 0,128,0", "move 348,0",
                                      "pen 255,0,0", "move 348,297"}}));
  }
}

// x from 1996 to 2000 maps to 347.6..348.5, all column 348. Fast mode replaces that run with a
// move to its first row, lines to the rows of its two extreme values and a line to its last row,
// then goes on to the next column's sample.
TEST(DrawPlotFast, ColumnRunBecomesFirstLowestHighestLast) {
  // Ten samples in column 348, then one in column 697.
  Spectra s = ir_spectra();
  s.x_calc = {1996, 1996.4, 1996.8, 1997.2, 1997.6, 1998, 1998.4, 1998.8, 1999.2, 2000, 3600};
  s.y_calc = {1, 1.2, 0.2, 1.8, 1.1, 1.0, 0.9, 1.3, 1.0, 1.0, 0};
  RecordingSurface surface(697, 297);
  const PlotMap m = draw_plot(surface, s, 1, false, DrawMode::kFast);
  // Rows: first 149, highest value 1.8 -> row 30, lowest 0.2 -> row 267, last 149.
  EXPECT_EQ(surface.calls, concat({kClear697,
                                   {"pen 0,0,255", "move 348,149", "line 348,30", "line 348,267",
                                    "line 348,149", line(m, 3600, 0)}}));

  // All samples on one pixel still draw that pixel (a zero-length line).
  s.y_calc.assign(s.x_calc.size(), 1);
  RecordingSurface flat(697, 297);
  draw_plot(flat, s, 1, false, DrawMode::kFast);
  EXPECT_EQ(flat.calls,
            concat({kClear697, {"pen 0,0,255", "move 348,149", "line 348,149", "line 697,149"}}));
}

TEST(DrawPlotFast, SamplesFarBeyondTheEdgesArePassedWithAMove) {
  // Plot range 1000..1001 over 697 columns: samples at 400..900 and 1100..3600 lie hundreds of
  // thousands of columns outside.
  Spectra s = ir_spectra();
  // The range is one wavenumber over 697 columns, so every 100 of distance is 69700 columns.
  s.gxmin = 1000;
  s.gxmax = 1001;
  for (double x = 400; x <= 3600; x += 100) s.x_calc.push_back(x);
  s.y_calc.assign(s.x_calc.size(), 1);
  RecordingSurface surface(697, 297);
  // A run of samples off the surface collapses to a move to its last sample. The segments that
  // start or end at the sample in column 0 stay lines.
  const PlotMap m = draw_plot(surface, s, 1, false, DrawMode::kFast);
  // 400..900 are far left, 1000 is column 0, 1100.. are far right.
  EXPECT_EQ(surface.calls, concat({kClear697,
                                   {"pen 0,0,255", move(m, 400, 1), move(m, 900, 1),
                                    line(m, 1000, 1), line(m, 1100, 1), move(m, 3600, 1)}}));
}

// Here an abscissa that goes back, such as 1999.9 after 2000.1, or a NaN, must make fast mode
// record exactly what kEverySegment records.
TEST(DrawPlotFast, NonMonotonicAbscissaeDrawEverySegment) {
  Spectra s = five_samples();
  s.x_calc = {400, 2000, 2000.1, 1999.9, 3600};
  RecordingSurface fast(697, 297);
  RecordingSurface every(697, 297);
  draw_plot(fast, s, 2, false, DrawMode::kFast);
  draw_plot(every, s, 2, false, DrawMode::kEverySegment);
  EXPECT_EQ(fast.calls, every.calls);

  s.x_calc = {400, 1200, kNan, 2800, 3600};
  RecordingSurface fast_nan(697, 297);
  RecordingSurface every_nan(697, 297);
  draw_plot(fast_nan, s, 2, false, DrawMode::kFast);
  draw_plot(every_nan, s, 2, false, DrawMode::kEverySegment);
  EXPECT_EQ(fast_nan.calls, every_nan.calls);
}

}  // namespace
}  // namespace vibspec
