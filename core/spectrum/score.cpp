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
};

// The sums over count samples x[k * kStep], y[k * kStep], x rising with k, each spectrum shifted
// by its first value (a0, b0, set here). The measured value at x: y0 + (x - x0) * slope in the
// measured interval [x0, x1] holding x, found by walking forward from the last one; the slope
// of the interval from the trace where it has them (the same quotient).
template <int kStep>
Sums shifted_sums(const ScoringTrace& measured, const double* x, const double* y, std::size_t count,
                  double& a0, double& b0) {
  const double* mx = measured.x.data();
  const double* my = measured.y.data();
  const std::size_t m = measured.x.size();
  const double* slopes = measured.slope.size() + 1 == m ? measured.slope.data() : nullptr;
  std::size_t j = static_cast<std::size_t>(std::upper_bound(mx, mx + m, x[0]) - mx);
  j = j == 0 ? 0 : std::min(j - 1, m - 2);
  double x0 = 0, x1 = 0, y0 = 0, slope = 0;
  auto enter = [&](double shift) {
    x0 = mx[j];
    x1 = mx[j + 1];
    y0 = my[j] - shift;
    slope = slopes != nullptr ? slopes[j] : (my[j + 1] - my[j]) / (x1 - x0);
  };
  enter(0.0);
  a0 = y[0];
  b0 = y0 + (x[0] - x0) * slope;
  y0 -= b0;
  // One lane of sums: five accumulators and the interval stay in registers.
  Sums s;
  for (std::size_t k = 0; k < count; ++k) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(k) * kStep;
    const double xv = x[at];
    if (xv > x1 && j + 2 < m) {
      do ++j;
      while (j + 2 < m && mx[j + 1] < xv);
      enter(b0);
    }
    const double a = y[at] - a0;
    const double b = y0 + (xv - x0) * slope;  // the measured value minus b0
    s.a += a;
    s.b += b;
    s.aa += a * a;
    s.bb += b * b;
    s.ab += a * b;
  }
  return s;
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
  const Sums s = falling ? shifted_sums<-1>(measured, x_calc.data() + last - 1,
                                            y_calc.data() + last - 1, count, a0, b0)
                         : shifted_sums<1>(measured, x_calc.data() + first, y_calc.data() + first,
                                           count, a0, b0);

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
