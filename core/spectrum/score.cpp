#include "core/spectrum/score.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/read/measured_spectrum.h"
#include "core/read/num_text.h"

namespace vibspec {
namespace {

std::string number(double v) { return number_to_text(v, '.'); }

std::string range_text(const WavenumberRange& r) {
  return number(r.lo) + " to " + number(r.hi) + " cm-1";
}

// Sums of the shifted values: shifting both spectra by a value of their own (their first sample
// in the range) keeps the sums of squares from cancelling when a spectrum sits on a high
// baseline, and changes neither score's definition (the cosine adds the shift back).
struct Sums {
  double a = 0, b = 0, aa = 0, bb = 0, ab = 0;

  void add(double va, double vb) {
    a += va;
    b += vb;
    aa += va * va;
    bb += vb * vb;
    ab += va * vb;
  }
};

// The computed samples in rising x: sample k of count is p[k * kStep].
template <int kStep>
struct Samples {
  const double* x;
  const double* y;
  std::size_t count;

  double x_at(std::size_t k) const { return x[static_cast<std::ptrdiff_t>(k) * kStep]; }
  double y_at(std::size_t k) const { return y[static_cast<std::ptrdiff_t>(k) * kStep]; }
};

// The measured interval [x0, x1] that holds the samples being summed: the lowest one whose x1 is
// not below the sample's x (the last one for samples past it). The measured value at x is
// y0 + (x - x0) * slope, y0 already shifted by b0; the slope of the interval from the trace
// where it has them (the same quotient).
class Interval {
 public:
  Interval(const ScoringTrace& measured, double x)
      : mx_(measured.x.data()),
        my_(measured.y.data()),
        m_(measured.x.size()),
        slopes_(measured.slope.size() + 1 == m_ ? measured.slope.data() : nullptr) {
    const auto above = static_cast<std::size_t>(std::upper_bound(mx_, mx_ + m_, x) - mx_);
    j_ = above == 0 ? 0 : std::min(above - 1, m_ - 2);
    enter();
  }

  bool last() const { return j_ + 2 >= m_; }
  // How many intervals from this one to the one holding x.
  std::size_t span_to(double x) const {
    const auto to = static_cast<std::size_t>(std::lower_bound(mx_ + j_, mx_ + m_, x) - mx_);
    return std::min(to, m_ - 1) - j_ + 1;
  }
  // Moves on to the interval holding x, past this one.
  void move_to(double x) {
    do ++j_;
    while (j_ + 2 < m_ && mx_[j_ + 1] < x);
    enter();
  }
  // Shifts every measured value by -shift from here on.
  void shift_by(double shift) {
    b0_ += shift;
    y0 -= shift;
  }

  double x0 = 0, x1 = 0, y0 = 0, slope = 0;

 private:
  void enter() {
    x0 = mx_[j_];
    x1 = mx_[j_ + 1];
    y0 = my_[j_] - b0_;
    slope = slopes_ != nullptr ? slopes_[j_] : (my_[j_ + 1] - my_[j_]) / (x1 - x0);
  }

  const double* mx_;
  const double* my_;
  std::size_t m_;
  const double* slopes_;
  std::size_t j_ = 0;
  double b0_ = 0;
};

// Where the trace is about as fine as the grid: a sample at a time, moving to the next interval
// as needed.
template <int kStep>
Sums sums_by_sample(const Samples<kStep>& s, Interval& at, double a0) {
  Sums sums;
  for (std::size_t k = 0; k < s.count; ++k) {
    const double xv = s.x_at(k);
    if (xv > at.x1 && !at.last()) at.move_to(xv);
    sums.add(s.y_at(k) - a0, at.y0 + (xv - at.x0) * at.slope);
  }
  return sums;
}

// Where the grid is much finer than the trace (thousands of samples in an instrument's 0.5 cm-1
// are usual): a run of samples per interval, its end found by galloping from its start, the run
// summed two samples abreast so that no sum waits on the one before it.
template <int kStep>
Sums sums_by_run(const Samples<kStep>& s, Interval& at, double a0) {
  using Pair = double __attribute__((vector_size(16)));
  Pair pa = {}, pb = {}, paa = {}, pbb = {}, pab = {};
  Sums rest;
  std::size_t k = 0;
  while (k < s.count) {
    // Sample k lies in this interval; the run ends at the first sample beyond x1.
    std::size_t lo = k + 1;    // s.x_at(lo - 1) <= x1
    std::size_t hi = s.count;  // s.x_at(hi) > x1, or hi == count
    if (!at.last()) {
      for (std::size_t step = 1; lo < hi; step *= 2) {
        const std::size_t probe = lo + std::min(step, hi - lo) - 1;
        if (s.x_at(probe) > at.x1) {
          hi = probe;
          break;
        }
        lo = probe + 1;
      }
      while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (s.x_at(mid) > at.x1)
          hi = mid;
        else
          lo = mid + 1;
      }
    }
    const std::size_t end = hi;
    const Pair a0s = {a0, a0}, x0s = {at.x0, at.x0}, y0s = {at.y0, at.y0};
    const Pair slopes = {at.slope, at.slope};
    for (; k + 2 <= end; k += 2) {
      const Pair a = Pair{s.y_at(k), s.y_at(k + 1)} - a0s;
      const Pair b = y0s + (Pair{s.x_at(k), s.x_at(k + 1)} - x0s) * slopes;
      pa += a;
      pb += b;
      paa += a * a;
      pbb += b * b;
      pab += a * b;
    }
    if (k < end) {
      rest.add(s.y_at(k) - a0, at.y0 + (s.x_at(k) - at.x0) * at.slope);
      ++k;
    }
    if (k < s.count) at.move_to(s.x_at(k));
  }
  return {rest.a + pa[0] + pa[1], rest.b + pb[0] + pb[1], rest.aa + paa[0] + paa[1],
          rest.bb + pbb[0] + pbb[1], rest.ab + pab[0] + pab[1]};
}

// The sums over the samples, each spectrum shifted by its first value (a0, b0, set here).
template <int kStep>
Sums shifted_sums(const ScoringTrace& measured, const Samples<kStep>& s, double& a0, double& b0) {
  Interval at(measured, s.x_at(0));
  a0 = s.y_at(0);
  b0 = at.y0 + (s.x_at(0) - at.x0) * at.slope;
  at.shift_by(b0);
  const bool fine_grid = s.count >= 8 * at.span_to(s.x_at(s.count - 1));
  return fine_grid ? sums_by_run(s, at, a0) : sums_by_sample(s, at, a0);
}

}  // namespace

ScoringTrace scoring_trace(const MeasuredSpectrum& spectrum) {
  if (spectrum.sticks) {
    throw ConversionError(
        "the measured spectrum is a peak table: it has no values between its lines to compare "
        "with; compare a continuous spectrum");
  }
  const std::size_t n = std::min(spectrum.x.size(), spectrum.y.size());
  if (n < 2) {
    throw ConversionError("the measured spectrum has " + std::to_string(n) +
                          " point(s); a comparison needs at least 2");
  }
  const bool falling = spectrum.x[1] < spectrum.x[0];
  for (std::size_t i = 1; i < n; ++i) {
    const bool in_order =
        falling ? spectrum.x[i] < spectrum.x[i - 1] : spectrum.x[i] > spectrum.x[i - 1];
    if (!in_order) {
      throw ConversionError("the measured x values are not in order: point " + std::to_string(i) +
                            " (" + number(spectrum.x[i]) + " cm-1) follows " +
                            number(spectrum.x[i - 1]) + " cm-1, where x " +
                            (falling ? "falls" : "rises"));
    }
  }
  ScoringTrace trace;
  trace.x.assign(spectrum.x.begin(), spectrum.x.begin() + static_cast<std::ptrdiff_t>(n));
  trace.y.assign(spectrum.y.begin(), spectrum.y.begin() + static_cast<std::ptrdiff_t>(n));
  if (falling) {
    std::reverse(trace.x.begin(), trace.x.end());
    std::reverse(trace.y.begin(), trace.y.end());
  }
  trace.slope.resize(n - 1);
  for (std::size_t j = 0; j + 1 < n; ++j) {
    trace.slope[j] = (trace.y[j + 1] - trace.y[j]) / (trace.x[j + 1] - trace.x[j]);
  }
  return trace;
}

WavenumberRange common_range(const ScoringTrace& measured, double x_first, double x_last,
                             const std::optional<WavenumberRange>& limit) {
  WavenumberRange r{std::max(measured.x.front(), std::min(x_first, x_last)),
                    std::min(measured.x.back(), std::max(x_first, x_last))};
  if (limit) {
    r.lo = std::max(r.lo, limit->lo);
    r.hi = std::min(r.hi, limit->hi);
  }
  if (!(r.lo < r.hi)) {
    std::string message = "the measured spectrum (" +
                          range_text({measured.x.front(), measured.x.back()}) +
                          ") and the computed one (" +
                          range_text({std::min(x_first, x_last), std::max(x_first, x_last)}) + ")";
    if (limit)
      message += " have no common range inside " + range_text(*limit);
    else
      message += " have no common range";
    throw ConversionError(message);
  }
  return r;
}

MatchScore score_match(const ScoringTrace& measured, const std::vector<double>& x_calc,
                       const std::vector<double>& y_calc,
                       const std::optional<WavenumberRange>& limit) {
  if (x_calc.empty()) throw ConversionError("the computed spectrum has no samples");
  return score_in_range(measured, x_calc, y_calc,
                        common_range(measured, x_calc.front(), x_calc.back(), limit));
}

MatchScore score_in_range(const ScoringTrace& measured, const std::vector<double>& x_calc,
                          const std::vector<double>& y_calc, const WavenumberRange& range) {
  const WavenumberRange r{std::max(range.lo, measured.x.front()),
                          std::min(range.hi, measured.x.back())};
  const std::size_t n = std::min(x_calc.size(), y_calc.size());
  // The grid's samples in the range, walked from low to high x whichever way the grid runs.
  const bool falling = n >= 2 && x_calc[n - 1] < x_calc[0];
  const double* begin = x_calc.data();
  const double* end = begin + n;
  // The first sample past the range's start and the first past its end, in grid order.
  auto index = [begin](const double* at) { return static_cast<std::size_t>(at - begin); };
  const std::size_t first =
      falling ? index(std::partition_point(begin, end, [&](double v) { return v > r.hi; }))
              : index(std::lower_bound(begin, end, r.lo));
  const std::size_t last =
      falling ? index(std::partition_point(begin, end, [&](double v) { return v >= r.lo; }))
              : index(std::upper_bound(begin, end, r.hi));
  const std::size_t count = last > first ? last - first : 0;
  if (count < 2) {
    throw ConversionError(std::to_string(count) + " sample(s) of the computed grid lie in " +
                          range_text(r) + "; a comparison needs at least 2 (more points or a " +
                          "wider range)");
  }

  double a0 = 0, b0 = 0;
  const Sums s =
      falling
          ? shifted_sums(measured,
                         Samples<-1>{x_calc.data() + last - 1, y_calc.data() + last - 1, count}, a0,
                         b0)
          : shifted_sums(measured, Samples<1>{x_calc.data() + first, y_calc.data() + first, count},
                         a0, b0);

  const double k = static_cast<double>(count);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  MatchScore score;
  score.samples = count;
  score.range = r;
  // Centred sums; a constant spectrum has none (its variance is 0): Pearson is undefined.
  const double saa = s.aa - s.a * s.a / k;
  const double sbb = s.bb - s.b * s.b / k;
  const double sab = s.ab - s.a * s.b / k;
  score.pearson = saa > 0 && sbb > 0 ? std::clamp(sab / std::sqrt(saa * sbb), -1.0, 1.0) : nan;
  // The cosine of the unshifted values: sum (a + a0)(b + b0) expanded.
  const double raa = s.aa + 2 * a0 * s.a + k * a0 * a0;
  const double rbb = s.bb + 2 * b0 * s.b + k * b0 * b0;
  const double rab = s.ab + a0 * s.b + b0 * s.a + k * a0 * b0;
  score.cosine = raa > 0 && rbb > 0 ? std::clamp(rab / std::sqrt(raa * rbb), -1.0, 1.0) : nan;
  return score;
}

}  // namespace vibspec
