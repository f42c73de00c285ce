#include "core/picture/clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "core/picture/vector_trace.h"

namespace vibspec {
namespace {

constexpr ClipFrame kFrame{0, 0, 100, 50};

TEST(ClipSegment, KeepsThePartInsideTheFrame) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    RealPoint p, q;
    bool inside;
    RealPoint clipped_p, clipped_q;
  };
  const Case cases[] = {
      {"wholly inside: exact", {10, 10}, {90.25, 40.5}, true, {10, 10}, {90.25, 40.5}},
      {"left of the frame", {-10, 10}, {-1, 40}, false, {}, {}},
      {"above, parallel to the top", {10, -1}, {90, -1}, false, {}, {}},
      {"along the top edge", {10, 0}, {90, 0}, true, {10, 0}, {90, 0}},
      {"crossing the left edge", {-50, 10}, {50, 30}, true, {0, 20}, {50, 30}},
      {"through both sides", {-100, 25}, {200, 25}, true, {0, 25}, {100, 25}},
      {"leaving at the bottom", {50, 25}, {50, 1000}, true, {50, 25}, {50, 50}},
      {"passing a corner outside", {90, -20}, {120, 10}, false, {}, {}},
      {"diagonal through two corners", {-10, -5}, {110, 55}, true, {0, 0}, {100, 50}},
      {"an end at infinity", {10, 10}, {kInf, 10}, false, {}, {}},
      {"a NaN end", {10, 10}, {std::nan(""), 10}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RealPoint p = c.p, q = c.q;
    ASSERT_EQ(clip_segment(kFrame, p, q), c.inside);
    if (!c.inside) continue;
    EXPECT_DOUBLE_EQ(p.x, c.clipped_p.x);
    EXPECT_DOUBLE_EQ(p.y, c.clipped_p.y);
    EXPECT_DOUBLE_EQ(q.x, c.clipped_q.x);
    EXPECT_DOUBLE_EQ(q.y, c.clipped_q.y);
  }
}

TEST(ClipPolyline, SplitsWhereTheLineLeavesAndComesBack) {
  struct Case {
    const char* what;
    std::vector<RealPoint> line;
    std::vector<std::vector<RealPoint>> pieces;
  };
  const Case cases[] = {
      {"inside: one piece as given", {{1, 1}, {2, 3}, {4, 2}}, {{{1, 1}, {2, 3}, {4, 2}}}},
      {"out above and back",
       {{10, 10}, {20, -10}, {30, 10}},
       {{{10, 10}, {15, 0}}, {{25, 0}, {30, 10}}}},
      {"a band too tall for the frame",
       {{-10, 40}, {40, 40}, {50, -100}, {60, 40}, {110, 40}},
       {{{0, 40}, {40, 40}, {42.857142857142854, 0}},
        {{57.142857142857146, 0}, {60, 40}, {100, 40}}}},
      {"wholly outside", {{-5, -5}, {-1, 60}, {200, 60}}, {}},
      {"a NaN breaks the line",
       {{1, 1}, {2, 2}, {std::nan(""), 3}, {4, 4}, {5, 5}},
       {{{1, 1}, {2, 2}}, {{4, 4}, {5, 5}}}},
      {"one point is no line", {{1, 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<RealPoint>> pieces;
    clip_polyline(c.line.data(), c.line.size(), kFrame, pieces);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      ASSERT_EQ(pieces[k].size(), c.pieces[k].size()) << "piece " << k;
      for (std::size_t i = 0; i < pieces[k].size(); ++i) {
        EXPECT_DOUBLE_EQ(pieces[k][i].x, c.pieces[k][i].x);
        EXPECT_DOUBLE_EQ(pieces[k][i].y, c.pieces[k][i].y);
      }
    }
  }
}

// A spectrum of many samples, zoomed so that its bands reach past the frame on every side.
Spectra zoomed_spectra(std::size_t samples) {
  Spectra s;
  s.x_calc.resize(samples);
  s.y_calc.resize(samples);
  s.y2_calc.resize(samples);
  s.y3_calc.resize(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    const double x = 400 + 3600.0 * static_cast<double>(i) / static_cast<double>(samples - 1);
    s.x_calc[i] = x;
    s.y_calc[i] = 100 * std::exp(-std::pow((x - 1600) / 30, 2));
    s.y2_calc[i] = 80 * std::exp(-std::pow((x - 1650) / 20, 2));
    s.y3_calc[i] = s.y_calc[i] - s.y2_calc[i];
  }
  s.gxmin = 1500;
  s.gxmax = 1700;
  s.gymin = -20;
  s.gymax = 50;
  return s;
}

TEST(VectorTraces, StayInsideTheAreaAndKeepAFewPointsPerColumn) {
  const Spectra s = zoomed_spectra(400001);
  struct Case {
    const char* what;
    VectorArea area;
  };
  const Case cases[] = {
      {"framed", {42, 12, 980, 531, false, 980}},
      {"high to low", {42, 12, 980, 531, true, 980}},
      {"print size", {100.5, 40.25, 1900.75, 1100, false, 1901}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<VectorTrace> traces = vector_traces(s, 2, std::nullopt, c.area);
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[0].colour, kBlue);
    EXPECT_EQ(traces[2].colour, kRed);
    std::size_t points = 0;
    for (const VectorTrace& t : traces) {
      ASSERT_FALSE(t.pieces.empty());
      for (const auto& piece : t.pieces) {
        for (const RealPoint& p : piece) {
          ASSERT_GE(p.x, c.area.x);
          ASSERT_LE(p.x, c.area.x + c.area.w);
          ASSERT_GE(p.y, c.area.y);
          ASSERT_LE(p.y, c.area.y + c.area.h);
        }
        points += piece.size();
      }
    }
    // 22,000 samples in the range: at most the first, lowest, highest and last per column, and
    // two more where a piece is cut.
    EXPECT_LE(points, 3 * (4 * static_cast<std::size_t>(c.area.columns) + 20));
    // Bands cut at the top of the frame: spectrum 1 leaves it and comes back.
    EXPECT_GE(traces[0].pieces.size(), 2u);
  }
}

TEST(VectorTraces, FollowTheSamplesExactlyWhenThereAreFewAndNoneForAnEmptyRange) {
  Spectra s;
  s.x_calc = {0, 1, 2, 3, 4};
  s.y_calc = {0, 1, 0, 1, 0};
  s.gxmin = 0;
  s.gxmax = 4.5;
  s.gymin = -0.25;
  s.gymax = 1.25;
  const std::vector<VectorTrace> traces =
      vector_traces(s, 1, std::nullopt, {10, 20, 9, 3, false, 9});
  ASSERT_EQ(traces.size(), 1u);
  ASSERT_EQ(traces[0].pieces.size(), 1u);
  // Where the raster puts its pixel centres: x 0 maps to 0 (centre 0.5), y 1 to 0.5 (centre 1).
  const std::vector<RealPoint> expected{{10.5, 23}, {12.5, 21}, {14.5, 23}, {16.5, 21}, {18.5, 23}};
  EXPECT_EQ(traces[0].pieces[0], expected);
  s.gxmax = 0;
  EXPECT_TRUE(vector_traces(s, 1, std::nullopt, {10, 20, 9, 3, false, 9}).empty());
}

// Only abscissae in order (rising or falling) are thinned per column: one sample out of order
// anywhere, or a NaN, and every sample is drawn as it is.
TEST(VectorTraces, ThinOnlyAnAbscissaInOrder) {
  constexpr std::size_t kSamples = 3001;
  struct Case {
    const char* what;
    bool falling;
    std::size_t disorder;  // the sample swapped with its successor, or a NaN put in; 0: none
    bool nan;
    bool thinned;
  };
  const Case cases[] = {
      {"rising", false, 0, false, true},
      {"falling", true, 0, false, true},
      {"swap at 1", false, 1, false, false},
      {"swap in a block", false, 700, false, false},
      {"swap at the end", true, 2999, false, false},
      {"NaN", false, 1500, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Spectra s;
    for (std::size_t i = 0; i < kSamples; ++i) {
      const double x = 1000 + static_cast<double>(c.falling ? kSamples - i : i) / 3;
      s.x_calc.push_back(x);
      s.y_calc.push_back(std::sin(static_cast<double>(i)));
    }
    if (c.disorder != 0 && c.nan) s.x_calc[c.disorder] = std::nan("");
    if (c.disorder != 0 && !c.nan) std::swap(s.x_calc[c.disorder], s.x_calc[c.disorder + 1]);
    s.gxmin = 990;
    s.gxmax = 2010;
    s.gymin = -2;
    s.gymax = 2;
    const std::vector<VectorTrace> traces =
        vector_traces(s, 1, std::nullopt, {0, 0, 50, 40, false, 50});
    ASSERT_EQ(traces.size(), 1u);
    std::size_t points = 0;
    for (const auto& piece : traces[0].pieces) points += piece.size();
    if (c.thinned) {
      EXPECT_LE(points, 4u * 50);
    } else {
      EXPECT_GE(points, kSamples - 2);
    }
  }
}

// The thinning keeps per column the samples a plain scan would: the first lowest and the first
// highest, ties to the first, a NaN never, zeros of either sign alike; the vector version must
// agree on every run length around its two-lane steps and on every start.
TEST(VectorTrace, RunExtremesAreThoseOfAPlainScan) {
  std::mt19937 random(5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double levels[] = {nan, 0.0, -0.0, 1.0, -2.0, 3.0, 1.0, -1.0, 2.0, 0.5};
  for (int trial = 0; trial < 20000; ++trial) {
    std::vector<double> y(static_cast<std::size_t>(1 + trial % 70));
    for (double& v : y) v = levels[random() % std::size(levels)];
    const std::size_t begin = static_cast<std::size_t>(random()) % y.size();
    const std::size_t end = begin + static_cast<std::size_t>(random()) % (y.size() - begin);
    std::size_t lo = begin, hi = begin;
    for (std::size_t k = begin + 1; k <= end; ++k) {
      if (y[k] < y[lo]) lo = k;
      if (y[k] > y[hi]) hi = k;
    }
    std::size_t got_lo = 0, got_hi = 0;
    run_extremes(y.data(), begin, end, got_lo, got_hi);
    ASSERT_EQ(got_lo, lo) << "trial " << trial;
    ASSERT_EQ(got_hi, hi) << "trial " << trial;
  }
}

}  // namespace
}  // namespace vibspec
