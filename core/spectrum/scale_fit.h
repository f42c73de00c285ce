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
#include <string>
#include <vector>

#include "core/controls.h"
#include "core/ports.h"
#include "core/spectrum/raman_intensity.h"
#include "core/spectrum/score.h"
#include "core/text_grid.h"

namespace vibspec {

inline constexpr int kCoarseFactors = 31;
inline constexpr int kMaxFitEvaluations = 60;
inline constexpr double kFitTolerance = 1e-5;

// A fit whose factor lies within this share of a bound of the factor range may have its best
// factor beyond the bound; one whose Pearson correlation is below kFitPoorPearson matched
// nothing worth a factor. Either is said beside the factor, which is then not offered as the
// answer to take.
inline constexpr double kFitBoundShare = 0.01;
inline constexpr double kFitPoorPearson = 0.5;

struct ScaleFit {
  double scale = 1;
  // At scale. fit_scale: the score maximised. fit_table_scale: the score that compare and the
  // view give the spectrum computed at scale (score_with_scale over the range given), while
  // search_score is the one maximised, over the fit's own range.
  MatchScore score;
  MatchScore search_score;
  int evaluations = 0;  // scores computed by the search
  double lo = 0;        // the factor range searched
  double hi = 0;
};

// Maximises evaluate(factor).pearson for factor in [lo, hi]. Throws ConversionError when the
// Pearson correlation is undefined at every factor tried (a constant spectrum).
ScaleFit fit_scale(double lo, double hi, const std::function<MatchScore(double)>& evaluate);

// Why a fit's factor is not to be taken on trust, one sentence each, numbers written with the
// separator: a factor within kFitBoundShare of a bound of the factor range, e.g. "the factor
// 0.85 lies at the lower bound of the factor range 0.85 to 1.1: the best factor may lie beyond
// it", and a Pearson correlation (the lower of score and search_score) below kFitPoorPearson or
// undefined. Empty for a fit to take.
std::vector<std::string> fit_cautions(const ScaleFit& fit, char separator);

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

// The range every factor of [lo, hi] is scored over, fixed before the search: the measured
// range, narrowed to the given one, within what the grids at lo and at hi cover together (the
// grid at a factor f is the grid at 1 stretched by f about 0, so this holds every band at every
// factor of the range, with the grid's margins). The whole measured band system counts at every
// factor: the grid of a factor that falls short of it is extended on its own lattice
// (SynthesisInput::grid_cover). Throws ConversionError when the ranges do not overlap.
WavenumberRange fit_range(const FitTable& fit, double lo, double hi, const ScoringTrace& measured,
                          const std::optional<WavenumberRange>& range);

// fit_scale over the table: every evaluation synthesises it with the factor tried and scores it
// over fit_range (search_score). The best factor is then scored as compare scores it,
// score_with_scale over the given range (score): one synthesis more than evaluations.
ScaleFit fit_table_scale(const FitTable& fit, double lo, double hi, const ScoringTrace& measured,
                         const std::optional<WavenumberRange>& range);

}  // namespace vibspec
