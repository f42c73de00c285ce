#include "core/picture/vector_trace.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vibspec {
namespace {

// Far beyond any picture, so that the clipping removes it, and small enough to keep the clipping's
// arithmetic exact in its digits.
constexpr double kFarAway = 1e9;

double bounded(double v) { return std::clamp(v, -kFarAway, kFarAway); }

// Data to the area's units, y downwards; a trace drawn times factor keeps its own y range. A
// position lands where the raster picture puts the centre of its pixel (fx(x) + 0.5), so the
// two pictures agree but for the rounding.
struct RealMap {
  double x0, xspan, y0, yspan, w, h;
  bool mirrored;
  double factor;

  double u(double x) const {
    const double v = w * ((x - x0) / xspan) + 0.5;
    return bounded(mirrored ? w - v : v);
  }
  double v(double y) const {
    const double s = factor == 1 ? y : y * factor;
    return bounded(h - h * ((s - y0) / yspan) + 0.5);
  }
};

bool monotonic(const std::vector<double>& x, std::size_t count) {
  bool up = true;
  bool down = true;
  std::size_t i = 1;
#if defined(__SSE2__)
  // Two neighbours' pairs at a time, the verdict taken every 512 samples: a look at ten million
  // abscissae then runs at the speed of memory. A NaN fails both comparisons, as below.
  const double* p = x.data();
  __m128d rising = _mm_castsi128_pd(_mm_set1_epi32(-1));
  __m128d falling = rising;
  while ((up || down) && i + 512 <= count) {
    for (const std::size_t end = i + 512; i < end; i += 2) {
      const __m128d later = _mm_loadu_pd(p + i);
      const __m128d earlier = _mm_loadu_pd(p + i - 1);
      rising = _mm_and_pd(rising, _mm_cmpge_pd(later, earlier));
      falling = _mm_and_pd(falling, _mm_cmple_pd(later, earlier));
    }
    up = _mm_movemask_pd(rising) == 3;
    down = _mm_movemask_pd(falling) == 3;
  }
#endif
  for (; i < count && (up || down); ++i) {
    up = up && x[i] >= x[i - 1];
    down = down && x[i] <= x[i - 1];
  }
  return up || down;
}

// The column of abscissa x among columns across the range, -1 left of it and columns right of
// it; a NaN counts as the left.
std::int64_t column_of(double x, double x0, double xspan, std::int64_t columns) {
  const double c = std::floor(static_cast<double>(columns) * ((x - x0) / xspan));
  if (!(c >= 0)) return -1;
  if (c >= static_cast<double>(columns)) return columns;
  return static_cast<std::int64_t>(c);
}

// The points of one trace: every sample, or per column run the first, lowest, highest and last.
std::vector<RealPoint> thinned(const std::vector<double>& x, const std::vector<double>& y,
                               std::size_t count, const RealMap& map, std::int64_t columns,
                               bool ordered) {
  std::vector<RealPoint> points;
  auto add = [&](std::size_t i) {
    const RealPoint p{map.u(x[i]), map.v(y[i])};
    if (points.empty() || !(points.back() == p)) points.push_back(p);
  };
  if (columns <= 0 || !ordered) {
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) add(i);
    return points;
  }
  std::size_t i = 0;
  while (i < count) {
    const std::int64_t key = column_of(x[i], map.x0, map.xspan, columns);
    // The run's end by galloping and bisection: the columns never go back.
    std::size_t same = i;
    std::size_t differ = count;
    for (std::size_t step = 1;; step *= 2) {
      const std::size_t probe = same + step;
      if (probe >= count) break;
      if (column_of(x[probe], map.x0, map.xspan, columns) != key) {
        differ = probe;
        break;
      }
      same = probe;
    }
    while (differ - same > 1) {
      const std::size_t mid = same + (differ - same) / 2;
      (column_of(x[mid], map.x0, map.xspan, columns) == key ? same : differ) = mid;
    }
    // The scaled value's extremes are the sample's, turned round for a negative factor.
    std::size_t lo = i;
    std::size_t hi = i;
    run_extremes(y.data(), i, same, lo, hi);
    add(i);
    add(std::min(lo, hi));
    add(std::max(lo, hi));
    add(same);
    i = differ;
  }
  return points;
}

}  // namespace

void run_extremes(const double* y, std::size_t begin, std::size_t end, std::size_t& lo,
                  std::size_t& hi) {
  lo = hi = begin;
  double low = y[begin];
  double high = y[begin];
  std::size_t k = begin + 1;
#if defined(__SSE2__)
  // The values first, two lanes at a time (min_pd(v, m) keeps m when v is a NaN or equal to m,
  // as the scan does), then the first sample holding each; a run of a column is thousands of
  // samples long when ten million are drawn, and the branches of the scan are most of its cost.
  if (end - begin >= 16 && !std::isnan(low)) {
    __m128d mins = _mm_set1_pd(low);
    __m128d maxs = mins;
    for (; k + 1 <= end; k += 2) {
      const __m128d v = _mm_loadu_pd(y + k);
      mins = _mm_min_pd(v, mins);
      maxs = _mm_max_pd(v, maxs);
    }
    double two[2];
    _mm_storeu_pd(two, mins);
    low = std::min(two[0], two[1]);
    _mm_storeu_pd(two, maxs);
    high = std::max(two[0], two[1]);
    if (k == end) {
      if (y[k] < low) low = y[k];
      if (y[k] > high) high = y[k];
    }
    while (!(y[lo] == low)) ++lo;
    while (!(y[hi] == high)) ++hi;
    return;
  }
#endif
  for (; k <= end; ++k) {
    const double v = y[k];
    if (v < low) {
      low = v;
      lo = k;
    }
    if (v > high) {
      high = v;
      hi = k;
    }
  }
}

std::vector<VectorTrace> vector_traces(const Spectra& spectra, std::int32_t nspec,
                                       const std::optional<Overlay>& overlay,
                                       const VectorArea& area, const TraceColours& colours) {
  std::vector<VectorTrace> traces;
  const double gymin = overlay ? overlay->gymin : spectra.gymin;
  const double gymax = overlay ? overlay->gymax : spectra.gymax;
  const double xspan = spectra.gxmax - spectra.gxmin;
  const double yspan = gymax - gymin;
  if (!(xspan != 0 && yspan != 0 && std::isfinite(xspan) && std::isfinite(yspan))) return traces;
  if (!(area.w > 0 && area.h > 0)) return traces;
  const ClipFrame frame{0, 0, area.w, area.h};
  auto place = [&](VectorTrace& trace) {
    for (std::vector<RealPoint>& piece : trace.pieces) {
      for (RealPoint& p : piece) {
        p.x += area.x;
        p.y += area.y;
      }
    }
  };
  RealMap map{spectra.gxmin, xspan, gymin, yspan, area.w, area.h, area.mirrored, 1.0};

  const std::vector<double>& x = spectra.x_calc;
  // The three computed traces share their abscissae: one look at their order.
  const bool x_ordered = area.columns > 0 && monotonic(x, x.size());
  const std::vector<double>* ys[3] = {&spectra.y_calc, &spectra.y2_calc, &spectra.y3_calc};
  const Rgb rgb[3] = {colours.spectrum1, colours.spectrum2, colours.difference};
  // Stacked, each trace over its band's range; otherwise all over the one range, as before.
  auto band = [&](std::size_t t) {
    if (!overlay || !overlay->layout.stacked) return;
    const auto [lo, hi] = trace_y_range(*overlay, t);
    map.y0 = lo;
    map.yspan = hi - lo;
  };
  for (std::size_t t = 0; t < (nspec == 2 ? 3u : 1u) && nspec > 0; ++t) {
    if (!trace_drawn(overlay, nspec, t)) continue;
    const std::size_t count = std::min(x.size(), ys[t]->size());
    if (count == 0) continue;
    map.factor = overlay ? overlay->scale[t] : 1.0;
    band(t);
    const std::vector<RealPoint> points = thinned(x, *ys[t], count, map, area.columns, x_ordered);
    VectorTrace trace{rgb[t], {}};
    clip_polyline(points.data(), points.size(), frame, trace.pieces);
    place(trace);
    traces.push_back(std::move(trace));
  }
  const MeasuredTrace* m = overlay ? overlay->measured : nullptr;
  if (m == nullptr) return traces;
  const std::size_t count = std::min(m->x.size(), m->y.size());
  map.factor = overlay->measured_scale;
  band(kMeasuredTrace);
  VectorTrace trace{colours.measured, {}};
  if (m->sticks) {
    // A peak table: a line from zero to each peak.
    for (std::size_t i = 0; i < count; ++i) {
      const RealPoint stick[2] = {{map.u(m->x[i]), map.v(0.0)}, {map.u(m->x[i]), map.v(m->y[i])}};
      clip_polyline(stick, 2, frame, trace.pieces);
    }
  } else if (count > 0) {
    const std::vector<RealPoint> points =
        thinned(m->x, m->y, count, map, area.columns, area.columns > 0 && monotonic(m->x, count));
    clip_polyline(points.data(), points.size(), frame, trace.pieces);
  }
  place(trace);
  traces.push_back(std::move(trace));
  return traces;
}

}  // namespace vibspec
