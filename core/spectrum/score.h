#pragma once

// How well a computed spectrum matches a measured one: the Pearson correlation and the cosine
// similarity (the spectral overlap) of the two on the computed spectrum's even grid.
//
// The rule:
// - The measured spectrum is a continuous trace of at least 2 points whose x (cm-1) strictly
//   rises or strictly falls (a falling one, as most IR files are written, is read backwards). A
//   peak table (sticks) has no values between its lines and is refused, as is an x that turns
//   back or repeats.
// - The points that count are the computed grid's samples x_calc[i] with lo <= x_calc[i] <= hi,
//   [lo, hi] being the common range of the two spectra (from the larger of their lowest x to the
//   smaller of their highest x), narrowed to the range the user gives, if any.
// - At each such sample the measured value is interpolated linearly between the two measured
//   points around it: y0 + (x - x0) * (y1 - y0) / (x1 - x0).
// - Fewer than 2 samples in the range is an error that names the range.
// - Pearson: sum (a - mean a)(b - mean b) / sqrt(sum (a - mean a)^2 * sum (b - mean b)^2). It is
//   undefined (NaN, said as "undefined") when either spectrum is constant over the range.
//   Cosine: sum a b / sqrt(sum a^2 * sum b^2), undefined when either is zero throughout.
//   Both are 1 for a spectrum against itself; Pearson also ignores a factor and an offset of
//   either spectrum, the cosine only a factor.

#include <cstddef>
#include <optional>
#include <vector>

namespace vibspec {

struct MeasuredSpectrum;

// A measured spectrum ready for scoring: x rising, and the slope (y[j + 1] - y[j]) / (x[j + 1] -
// x[j]) of each interval, worked out once for the many scores of a fit (left empty, the score
// divides as it goes).
struct ScoringTrace {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> slope;
};

// Checks the measured spectrum as the rule says and puts it in rising order. Throws
// ConversionError saying what is wrong (a peak table, too few points, an x out of order and
// where).
ScoringTrace scoring_trace(const MeasuredSpectrum& spectrum);

// A range of wavenumbers, lo < hi.
struct WavenumberRange {
  double lo = 0;
  double hi = 0;
};

struct MatchScore {
  double pearson = 0;  // NaN when undefined
  double cosine = 0;   // NaN when undefined
  std::size_t samples = 0;
  WavenumberRange range;  // the range the samples were taken from
};

// The common range of the trace and a grid whose ends are x_first and x_last (either order),
// narrowed to limit when given. Throws ConversionError when they do not overlap.
WavenumberRange common_range(const ScoringTrace& measured, double x_first, double x_last,
                             const std::optional<WavenumberRange>& limit);

// Scores y_calc (sampled at x_calc, rising or falling) against the measured trace over the
// common range narrowed to limit. Throws ConversionError for fewer than 2 samples in the range.
MatchScore score_match(const ScoringTrace& measured, const std::vector<double>& x_calc,
                       const std::vector<double>& y_calc,
                       const std::optional<WavenumberRange>& limit = std::nullopt);

// The same over a fixed range (no narrowing to the common range): the samples of x_calc in
// range whose x the trace also covers.
MatchScore score_in_range(const ScoringTrace& measured, const std::vector<double>& x_calc,
                          const std::vector<double>& y_calc, const WavenumberRange& range);

}  // namespace vibspec
