#include "core/picture/plot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/errors.h"
#include "core/read/num_text.h"

namespace vibspec {
namespace {

// 2^(p - 1) for a long double of p mantissa digits (64 for x87 extended, 53 where long double is
// a double, 113 for quadruple): from there on a long double holds no fraction bits.
constexpr long double no_fraction_bound() {
  static_assert(std::numeric_limits<long double>::radix == 2);
  long double v = 1;
  for (int k = 1; k < std::numeric_limits<long double>::digits; ++k) v *= 2;
  return v;
}

// Nearest integer, ties to even. An undefined quotient counts as 0. Adding and taking away
// no_fraction_bound() leaves the sum no fraction bits, so the addition itself rounds (ties to even
// in the default rounding mode), whatever the width of the mantissa; this is nearbyint without
// its costly saving of the rounding state.
long double round_even(long double q) {
  if (std::isnan(q)) return 0.0L;
  constexpr long double kNoFraction = no_fraction_bound();
  constexpr long double kFar = 0x1p40L;  // far beyond kPixelLimit: clamped anyway
  static_assert(kFar < kNoFraction, "a quotient below kFar must gain no integer bits");
  if (q >= kFar || q <= -kFar) return q;
  return q >= 0 ? (q + kNoFraction) - kNoFraction : (q - kNoFraction) + kNoFraction;
}

// size * (v - lo) / (hi - lo), multiplication first, in extended precision.
long double scale(std::int32_t size, double v, double lo, double hi) {
  const long double ld_lo = lo;
  return static_cast<long double>(size) * (static_cast<long double>(v) - ld_lo) /
         (static_cast<long double>(hi) - ld_lo);
}

// v is never NaN here (round_even removed it); infinities clamp like any far position.
std::int32_t to_pixel(long double v) {
  const long double limit = kPixelLimit;
  return static_cast<std::int32_t>(std::clamp(v, -limit, limit));
}

bool empty_range(const Spectra& s) { return s.gxmin == s.gxmax || s.gymin == s.gymax; }

bool finite_range(const Spectra& s) {
  return std::isfinite(s.gxmin) && std::isfinite(s.gxmax) && std::isfinite(s.gymin) &&
         std::isfinite(s.gymax);
}

struct Trace {
  const std::vector<double>* y;
  Rgb colour;
  bool clipped;
};

// ---- Every segment -------------------------------------------------------------------------

void draw_every_segment(PlotSurface& surface, const PlotMap& map, const double* x, const double* y,
                        std::size_t count, bool clipped) {
  surface.move_to(fx(map, x[0]), fy(map, y[0]));
  for (std::size_t i = 1; i < count; ++i) {
    // The first trace after Redraw/Update: nothing left of Xmin or starting right of Xmax. A
    // skipped sample leaves the pen where it stood.
    if (clipped && !(x[i] > map.gxmin && x[i - 1] < map.gxmax)) continue;
    surface.line_to(fx(map, x[i]), fy(map, y[i]));
  }
}

// ---- Fast drawing ----------------------------------------------------------------------------
//
// With monotonic abscissae the mapped columns never go back, so a trace is a sequence of runs of
// samples that share one column. Inside a run every line is vertical, and a vertical line between
// integer positions sets exactly the pixels between its ends, so the run's lines together set
// the rows from the lowest to the highest sample of the run and nothing else: the lines first ->
// lowest -> highest -> last set the same pixels. The line into a run (from the last sample of
// the previous run) is drawn exactly as it is. Samples two or more columns beyond the left or
// right edge form one run too: every line between two of them lies wholly outside the surface,
// so the pen just moves to the run's last sample.

// Whether x[i - 1] <= x[i] (kUp) or x[i - 1] >= x[i] everywhere; false at a NaN. Runs at memory
// speed: whole blocks of comparisons, eight at a time where SSE2 is there.
template <bool kUp>
bool ordered(const double* x, std::size_t count) {
  constexpr std::size_t kBlock = 8192;
  for (std::size_t begin = 1; begin < count; begin += kBlock) {
    const std::size_t end = std::min(count, begin + kBlock);
    std::size_t i = begin;
    bool ok = true;
#if defined(__SSE2__)
    __m128d all = _mm_castsi128_pd(_mm_set1_epi32(-1));
    auto in_order = [](const double* p) {
      const __m128d cur = _mm_loadu_pd(p);
      const __m128d prev = _mm_loadu_pd(p - 1);
      return kUp ? _mm_cmpge_pd(cur, prev) : _mm_cmple_pd(cur, prev);
    };
    for (; i + 8 <= end; i += 8) {
      const __m128d a = _mm_and_pd(in_order(x + i), in_order(x + i + 2));
      const __m128d b = _mm_and_pd(in_order(x + i + 4), in_order(x + i + 6));
      all = _mm_and_pd(all, _mm_and_pd(a, b));
    }
    ok = _mm_movemask_pd(all) == 3;
#endif
    for (; i < end; ++i) ok &= kUp ? x[i] >= x[i - 1] : x[i] <= x[i - 1];
    if (!ok) return false;
  }
  return true;
}

// +1 for non-decreasing, -1 for non-increasing, 0 for neither or a NaN.
int direction(const double* x, std::size_t count) {
  if (ordered<true>(x, count)) return 1;
  return ordered<false>(x, count) ? -1 : 0;
}

// A run of samples [begin, next run's begin) whose columns share one key: the column itself, or
// -2 / gwidth + 2 for every column at or beyond two pixels outside the left / right edge.
using Run = ColumnRun;

std::int64_t column_key(const PlotMap& map, double x) {
  return std::clamp<std::int64_t>(fx(map, x), -2, std::int64_t{map.gwidth} + 2);
}

bool far_key(const PlotMap& map, std::int64_t key) {
  return key == -2 || key == std::int64_t{map.gwidth} + 2;
}

// The runs of x[0..count), found by galloping and bisection on the monotonic column key: a few
// dozen mappings per run, however many samples a column holds.
std::vector<Run> column_runs(const PlotMap& map, const double* x, std::size_t count) {
  std::vector<Run> runs;
  std::size_t i = 0;
  while (i < count) {
    const std::int64_t key = column_key(map, x[i]);
    runs.push_back({i, key});
    std::size_t same = i;        // last index known to share the key
    std::size_t differ = count;  // first index known not to (or the end)
    for (std::size_t step = 1;; step *= 2) {
      const std::size_t probe = same + step;
      if (probe >= count) break;
      if (column_key(map, x[probe]) != key) {
        differ = probe;
        break;
      }
      same = probe;
    }
    while (differ - same > 1) {
      const std::size_t mid = same + (differ - same) / 2;
      (column_key(map, x[mid]) == key ? same : differ) = mid;
    }
    i = differ;
  }
  return runs;
}

// Smallest and largest of v[0..n), n >= 1, NaN never taken as an extreme; nan tells whether one
// was met. Independent accumulators, two values per instruction where SSE2 is there, so the scan
// runs at memory speed.
void min_max(const double* v, std::size_t n, double& lo, double& hi, bool& nan) {
  std::size_t i = 0;
  lo = v[0];
  hi = v[0];
  nan = false;
#if defined(__SSE2__)
  if (n >= 8) {
    __m128d lo0 = _mm_set1_pd(v[0]), lo1 = lo0, lo2 = lo0, lo3 = lo0;
    __m128d hi0 = lo0, hi1 = lo0, hi2 = lo0, hi3 = lo0;
    __m128d unordered = _mm_setzero_pd();
    for (; i + 8 <= n; i += 8) {
      const __m128d a = _mm_loadu_pd(v + i), b = _mm_loadu_pd(v + i + 2);
      const __m128d c = _mm_loadu_pd(v + i + 4), d = _mm_loadu_pd(v + i + 6);
      // minpd/maxpd give their second operand when one is NaN: the accumulator stays.
      lo0 = _mm_min_pd(a, lo0);
      lo1 = _mm_min_pd(b, lo1);
      lo2 = _mm_min_pd(c, lo2);
      lo3 = _mm_min_pd(d, lo3);
      hi0 = _mm_max_pd(a, hi0);
      hi1 = _mm_max_pd(b, hi1);
      hi2 = _mm_max_pd(c, hi2);
      hi3 = _mm_max_pd(d, hi3);
      unordered = _mm_or_pd(unordered, _mm_or_pd(_mm_cmpunord_pd(a, b), _mm_cmpunord_pd(c, d)));
    }
    const __m128d lo_all = _mm_min_pd(_mm_min_pd(lo0, lo1), _mm_min_pd(lo2, lo3));
    const __m128d hi_all = _mm_max_pd(_mm_max_pd(hi0, hi1), _mm_max_pd(hi2, hi3));
    double lo_pair[2], hi_pair[2];
    _mm_storeu_pd(lo_pair, lo_all);
    _mm_storeu_pd(hi_pair, hi_all);
    lo = std::min(lo_pair[0], lo_pair[1]);
    hi = std::max(hi_pair[0], hi_pair[1]);
    nan = _mm_movemask_pd(unordered) != 0;
  }
#endif
  for (; i < n; ++i) {
    const double a = v[i];
    lo = a < lo ? a : lo;
    hi = a > hi ? a : hi;
    nan = nan || a != a;
  }
}

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// What the drawing needs to know of a run of samples.
struct RunSummary {
  std::int64_t key = 0;
  Point first, last;
  std::int32_t lo = 0, hi = 0;  // lowest and highest row (middle runs only)
  std::size_t count = 0;
};

// Lowest and highest row of the samples y[a..b].
void row_extent(const PlotMap& map, const double* y, std::size_t a, std::size_t b, std::int32_t& lo,
                std::int32_t& hi) {
  double vmin = 0;
  double vmax = 0;
  bool nan = false;
  min_max(y + a, b - a + 1, vmin, vmax, nan);
  bool have = true;
  if (nan || std::isnan(vmin) || std::isnan(vmax)) {
    // A NaN: the extremes of the numbers, and the row a NaN maps to.
    have = false;
    for (std::size_t i = a; i <= b; ++i) {
      const double v = y[i];
      if (std::isnan(v)) {
        nan = true;
      } else if (!have) {
        vmin = vmax = v;
        have = true;
      } else {
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
      }
    }
  }
  // fy is monotonic, so the extreme values give the extreme rows, whichever way the range runs.
  lo = kPixelLimit;
  hi = -kPixelLimit;
  auto take = [&](std::int32_t row) {
    lo = std::min(lo, row);
    hi = std::max(hi, row);
  };
  if (have) {
    take(fy(map, vmin));
    take(fy(map, vmax));
  }
  if (nan) take(fy(map, std::numeric_limits<double>::quiet_NaN()));
}

// Turns the run summaries of one trace into moves and lines; runs with the same key merge (the
// trace's first sample joins the run after it when it lies in the same column).
class RunEmitter {
 public:
  RunEmitter(PlotSurface& surface, const PlotMap& map, const RunSummary& start)
      : surface_(surface), map_(map), pending_(start) {}

  void add(const RunSummary& run) {
    if (run.key == pending_.key) {
      pending_.last = run.last;
      pending_.lo = std::min(pending_.lo, run.lo);
      pending_.hi = std::max(pending_.hi, run.hi);
      pending_.count += run.count;
      return;
    }
    emit();
    pending_ = run;
    pending_is_start_ = false;
  }

  void finish() { emit(); }

 private:
  void emit() {
    const RunSummary& r = pending_;
    if (!pending_is_start_) surface_.line_to(r.first.x, r.first.y);
    if (r.count < 2) return;
    if (far_key(map_, r.key)) {
      if (!(r.last == r.first)) surface_.move_to(r.last.x, r.last.y);
      return;
    }
    // Visit the extreme farther from the last sample first, so no row is drawn twice.
    std::int32_t row = r.first.y;
    int lines = 0;
    auto go = [&](std::int32_t to) {
      if (to == row) return;
      surface_.line_to(r.first.x, to);
      row = to;
      ++lines;
    };
    const bool last_nearer_hi =
        std::llabs(std::int64_t{r.last.y} - r.hi) <= std::llabs(std::int64_t{r.last.y} - r.lo);
    go(last_nearer_hi ? r.lo : r.hi);
    go(last_nearer_hi ? r.hi : r.lo);
    go(r.last.y);
    // All samples on one pixel: their zero-length lines set that pixel.
    if (lines == 0) surface_.line_to(r.last.x, r.last.y);
  }

  PlotSurface& surface_;
  const PlotMap& map_;
  RunSummary pending_;
  bool pending_is_start_ = true;
};

// The indices i in [first, last] where pred(i) holds, pred being monotonic on that interval.
struct Span {
  std::size_t first = 1;
  std::size_t last = 0;  // empty when last < first
};

template <class Pred>
Span where_true(std::size_t first, std::size_t last, Pred pred) {
  const bool at_first = pred(first);
  const bool at_last = pred(last);
  if (at_first && at_last) return {first, last};
  if (!at_first && !at_last) return {};
  std::size_t yes = at_first ? first : last;
  std::size_t no = at_first ? last : first;
  while ((yes > no ? yes - no : no - yes) > 1) {
    const std::size_t mid = std::min(yes, no) + (yes > no ? yes - no : no - yes) / 2;
    (pred(mid) ? yes : no) = mid;
  }
  return at_first ? Span{first, yes} : Span{yes, last};
}

void draw_fast(PlotSurface& surface, const PlotMap& map, const double* x, const double* y,
               std::size_t count, bool clipped, const std::vector<Run>& runs, std::size_t x_count) {
  const Point p0{fx(map, x[0]), fy(map, y[0])};
  surface.move_to(p0.x, p0.y);
  if (count < 2) return;

  // The samples that get a line: all of 1..count-1, or with clipping, being monotonic, one span.
  Span span{1, count - 1};
  if (clipped) {
    const Span right_of_min =
        where_true(1, count - 1, [&](std::size_t i) { return x[i] > map.gxmin; });
    const Span left_of_max =
        where_true(1, count - 1, [&](std::size_t i) { return x[i - 1] < map.gxmax; });
    span = {std::max(right_of_min.first, left_of_max.first),
            std::min(right_of_min.last, left_of_max.last)};
    if (right_of_min.last < right_of_min.first || left_of_max.last < left_of_max.first) span = {};
  }
  if (span.last < span.first) return;

  RunEmitter emitter(surface, map, {column_key(map, x[0]), p0, p0, p0.y, p0.y, 1});
  auto run_at = std::upper_bound(runs.begin(), runs.end(), span.first,
                                 [](std::size_t i, const Run& r) { return i < r.begin; });
  for (auto r = run_at - 1; r != runs.end() && r->begin <= span.last; ++r) {
    const std::size_t next = (r + 1 == runs.end()) ? x_count : (r + 1)->begin;
    const std::size_t a = std::max(r->begin, span.first);
    const std::size_t b = std::min(next - 1, span.last);
    RunSummary s;
    s.key = r->key;
    s.count = b - a + 1;
    s.first = {fx(map, x[a]), fy(map, y[a])};
    s.last = {fx(map, x[b]), fy(map, y[b])};
    if (far_key(map, r->key)) {
      s.lo = s.hi = s.first.y;
    } else if (s.count <= 2) {
      s.lo = std::min(s.first.y, s.last.y);
      s.hi = std::max(s.first.y, s.last.y);
    } else {
      row_extent(map, y, a, b, s.lo, s.hi);
    }
    emitter.add(s);
  }
  emitter.finish();
}

// Paints the surface of map white: the rectangle spanned by the mapped corners of the range, or
// the whole surface when the range is empty or not finite.
void clear_mapped(PlotSurface& surface, const PlotMap& map, const Spectra& spectra) {
  surface.set_pen(kWhite);
  surface.set_brush(kWhite);
  if (empty_range(spectra) || !finite_range(spectra)) {
    // The corners would not map to the surface's corners (0/0 for an empty range).
    surface.rectangle(0, 0, map.gwidth, map.gheight);
    return;
  }
  const std::int32_t right = fx(map, map.gxmax);
  const std::int32_t top = fy(map, map.gymax);
  const std::int32_t bottom = fy(map, map.gymin);
  const std::int32_t left = fx(map, map.gxmin);
  surface.rectangle(left, bottom, right, top);
}

// The mapping of a trace drawn times factor: y * factor over (gymin, gymax) is y over
// (gymin / factor, gymax / factor). A factor of 1 leaves the mapping as it is, bit for bit.
PlotMap scaled_map(const PlotMap& map, double factor) {
  if (factor == 1) return map;
  PlotMap scaled = map;
  scaled.gymin = map.gymin / factor;
  scaled.gymax = map.gymax / factor;
  return scaled;
}

}  // namespace

void check_plot_range(const Spectra& s, char separator) {
  if (s.gxmin == s.gxmax) {
    throw FloatError("The plot range is empty: Xmin equals Xmax (" +
                     number_to_text(s.gxmin, separator) + ")");
  }
  if (s.gymin == s.gymax) {
    throw FloatError("The plot range is empty: the lowest and the highest value to plot are both " +
                     number_to_text(s.gymin, separator));
  }
  if (!finite_range(s)) throw FloatError("The plot range is not finite");
}

std::int32_t fx(const PlotMap& map, double x) {
  return to_pixel(round_even(scale(map.gwidth, x, map.gxmin, map.gxmax)));
}

std::int32_t fy(const PlotMap& map, double y) {
  // Rounded before the inversion: fy(1) on 297 rows over 0..2 is 297 - 148 = 149.
  return to_pixel(static_cast<long double>(map.gheight) -
                  round_even(scale(map.gheight, y, map.gymin, map.gymax)));
}

PlotMap clear_plot(PlotSurface& surface, const Spectra& spectra) {
  PlotMap map;
  map.gheight = surface.height();
  map.gwidth = surface.width();
  map.gxmin = spectra.gxmin;
  map.gxmax = spectra.gxmax;
  map.gymin = spectra.gymin;
  map.gymax = spectra.gymax;
  clear_mapped(surface, map, spectra);
  return map;
}

TracePlan::TracePlan(std::int32_t width, std::int32_t height, const Spectra& spectra,
                     std::int32_t nspec, bool clipping, DrawMode mode,
                     const std::optional<Overlay>& overlay)
    : spectra_(&spectra), nspec_(nspec), clipping_(clipping), overlay_(overlay) {
  const std::vector<double>& x = spectra.x_calc;
  if (!x.empty()) check_plot_range(spectra);
  map_.gwidth = width;
  map_.gheight = height;
  map_.gxmin = spectra.gxmin;
  map_.gxmax = spectra.gxmax;
  map_.gymin = overlay_ ? overlay_->gymin : spectra.gymin;
  map_.gymax = overlay_ ? overlay_->gymax : spectra.gymax;
  // The y range that the measured trace and the normalisation gave, checked as the computed one.
  if (overlay_ && !x.empty()) {
    if (map_.gymin == map_.gymax) {
      throw FloatError(
          "The plot range is empty: the lowest and the highest value to plot are "
          "both " +
          number_to_text(map_.gymin, '.'));
    }
    if (!std::isfinite(map_.gymin) || !std::isfinite(map_.gymax)) {
      throw FloatError("The plot range is not finite");
    }
    // A band reaching past the doubles: a trace too large to scale into it.
    if (overlay_->layout.stacked) {
      for (const std::size_t t : drawn_traces(overlay_, nspec_)) {
        const auto [lo, hi] = trace_y_range(*overlay_, t);
        if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) {
          throw FloatError("The plot range is not finite");
        }
      }
    }
  }
  fast_ = !x.empty() && mode == DrawMode::kFast && direction(x.data(), x.size()) != 0;
  if (fast_) runs_ = column_runs(map_, x.data(), x.size());
  const MeasuredTrace* measured = overlay_ ? overlay_->measured : nullptr;
  if (measured != nullptr && !measured->sticks && !measured->x.empty()) {
    const std::vector<double>& mx = measured->x;
    measured_fast_ = mode == DrawMode::kFast && direction(mx.data(), mx.size()) != 0;
    if (measured_fast_) measured_runs_ = column_runs(map_, mx.data(), mx.size());
  }
}

PlotMap TracePlan::draw(PlotSurface& surface) const {
  if (spectra_ == nullptr) return map_;
  const Spectra& spectra = *spectra_;
  clear_mapped(surface, map_, spectra);
  const std::vector<double>& x = spectra.x_calc;
  if (x.empty() || surface.draws_traces()) return map_;

  const Trace traces[] = {{&spectra.y_calc, kBlue, clipping_},
                          {&spectra.y2_calc, kGreen, false},
                          {&spectra.y3_calc, kRed, false}};
  for (std::size_t t = 0; t < (nspec_ == 2 ? 3u : 1u); ++t) {
    if (!trace_drawn(overlay_, nspec_, t)) continue;
    const Trace& trace = traces[t];
    const std::size_t count = std::min(x.size(), trace.y->size());
    if (count == 0) continue;
    surface.set_pen(trace.colour);
    const PlotMap map =
        overlay_ ? scaled_map(trace_map(map_, overlay_, t), overlay_->scale[t]) : map_;
    if (fast_) {
      draw_fast(surface, map, x.data(), trace.y->data(), count, trace.clipped, runs_, x.size());
    } else {
      draw_every_segment(surface, map, x.data(), trace.y->data(), count, trace.clipped);
    }
  }
  if (overlay_ && overlay_->measured != nullptr) draw_measured(surface);
  return map_;
}

void TracePlan::draw_measured(PlotSurface& surface) const {
  const MeasuredTrace& m = *overlay_->measured;
  const std::size_t count = std::min(m.x.size(), m.y.size());
  if (count == 0) return;
  const PlotMap map =
      scaled_map(trace_map(map_, overlay_, kMeasuredTrace), overlay_->measured_scale);
  surface.set_pen(kMeasuredColour);
  if (m.sticks) {
    // A peak table: a line from zero to each peak within the range.
    const double lo = std::min(map.gxmin, map.gxmax);
    const double hi = std::max(map.gxmin, map.gxmax);
    const std::int32_t base = fy(map, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
      if (!(m.x[i] >= lo && m.x[i] <= hi)) continue;
      const std::int32_t column = fx(map, m.x[i]);
      surface.move_to(column, base);
      surface.line_to(column, fy(map, m.y[i]));
    }
  } else if (measured_fast_) {
    draw_fast(surface, map, m.x.data(), m.y.data(), count, false, measured_runs_, m.x.size());
  } else {
    draw_every_segment(surface, map, m.x.data(), m.y.data(), count, false);
  }
}

PlotMap trace_map(const PlotMap& map, const std::optional<Overlay>& overlay, std::size_t t) {
  if (!overlay || !overlay->layout.stacked) return map;
  PlotMap band = map;
  const auto [lo, hi] = trace_y_range(*overlay, t);
  band.gymin = lo;
  band.gymax = hi;
  return band;
}

PlotMap draw_plot(PlotSurface& surface, const Spectra& spectra, std::int32_t nspec, bool clipping,
                  DrawMode mode) {
  return TracePlan(surface.width(), surface.height(), spectra, nspec, clipping, mode).draw(surface);
}

}  // namespace vibspec
