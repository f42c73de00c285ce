#pragma once

// The frequency scale factor that best matches a measured spectrum: the factor in a range that
// maximises the Pearson correlation of the computed spectrum, synthesised with that factor, and
// the measured one.
//
// The search: a coarse scan of kCoarseFactors factors evenly over the range (both ends
// included), then a golden-section refinement inside the two scan intervals around the best of
// them, until the bracket is narrower than kFitTolerance or kMaxFitEvaluations scores have been
// computed. The scan guards against the nearby maxima that narrow bands give (a factor off by
// width / frequency moves a band off its measured peak); the refinement assumes one maximum
// within a scan step. A factor whose Pearson is undefined counts as the worst.

#include <functional>
#include <optional>

#include "core/controls.h"
#include "core/ports.h"
#include "core/spectrum/raman_intensity.h"
#include "core/spectrum/score.h"
#include "core/text_grid.h"

namespace vibspec {

inline constexpr int kCoarseFactors = 31;
inline constexpr int kMaxFitEvaluations = 60;
inline constexpr double kFitTolerance = 1e-5;

struct ScaleFit {
  double scale = 1;
  MatchScore score;     // at scale
  int evaluations = 0;  // scores computed
};

// Maximises evaluate(factor).pearson for factor in [lo, hi]. Throws ConversionError when the
// Pearson correlation is undefined at every factor tried (a constant spectrum).
ScaleFit fit_scale(double lo, double hi, const std::function<MatchScore(double)>& evaluate);

// What a fit of one table needs besides the factors: the table as read (its rows 1..n_freq),
// the controls of the synthesis and the choices of the command.
struct FitTable {
  const TextGrid& table;
  int n_freq = 0;
  const Controls& controls;
  char separator = '.';
  bool leave_out_imaginary = false;
  int threads = 0;
  // Raman activities converted for this laser before broadening, as the view draws them.
  std::optional<RamanLaser> raman_intensity = std::nullopt;
  // Told after each evaluation, fraction evaluations / kMaxFitEvaluations; Cancel throws
  // CancelledError.
  Progress* progress = nullptr;
};

// Scores the table, synthesised alone as spectrum 1 with the factor, against the measured
// trace. The range counts as score_match says for the factor's own grid when range is absent.
MatchScore score_with_scale(const FitTable& fit, double scale, const ScoringTrace& measured,
                            const std::optional<WavenumberRange>& range);

// fit_scale over the table: every evaluation synthesises it with the factor tried. So that
// every factor is scored on the same wavenumbers, the range is fixed first: the given one, or
// the measured range; in either case narrowed to what the grids at lo and at hi both cover
// (the grid at a factor f is the grid at 1 stretched by f about 0).
ScaleFit fit_table_scale(const FitTable& fit, double lo, double hi, const ScoringTrace& measured,
                         const std::optional<WavenumberRange>& range);

}  // namespace vibspec
