/*
 * Finds the frequency scale factor of spectrum 1 that best matches a measured spectrum, ranking
 * factors by Pearson correlation. fit_table_scale first fixes one wavenumber range from the
 * synthesis plans at both ends of the factor range. It then lets fit_scale synthesise and score at
 * each factor it tries: a coarse scan over the range, then a golden-section search around the best
 * scan point. The winning factor is scored again over the caller's range, and fit_cautions turns
 * the result into warnings about a factor near a bound or a poor correlation.
 */
#include "core/spectrum/scale_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "core/errors.h"
#include "core/read/num_text.h"
#include "core/spectrum/spectra.h"
#include "core/spectrum/synthesis.h"
#include "core/spectrum/synthesis_plan.h"

namespace vibspec {
namespace {

// An undefined Pearson correlation (a constant spectrum) loses against every defined one.
double ranked(const MatchScore& score) {
  return std::isnan(score.pearson) ? -std::numeric_limits<double>::infinity() : score.pearson;
}

// One spectrum (nspec 1) from the imported table, with no second table. scale is spectrum 1's
// factor, and the fit's thread count, imaginary-mode and Raman settings are carried over.
SynthesisInput fit_input(const FitTable& fit, const TextGrid& empty, double scale) {
  SynthesisInput in{fit.table, empty, 1, fit.n_freq, SynthesisVariant::kImport, fit.separator};
  in.threads = fit.threads;
  in.leave_out_imaginary = fit.leave_out_imaginary;
  in.scale1 = scale;
  in.raman_intensity = fit.raman_intensity;
  return in;
}

}  // namespace

ScaleFit fit_scale(double lo, double hi, const std::function<MatchScore(double)>& evaluate) {
  ScaleFit best;
  best.lo = lo;
  best.hi = hi;
  double best_rank = -std::numeric_limits<double>::infinity();
  // The first factor tried always becomes the best, even at rank -infinity, so best.scale always
  // holds an evaluated factor. Later factors need a strictly higher rank, so a tie keeps the
  // earlier one.
  bool any = false;
  auto score_at = [&](double f) {
    const MatchScore score = evaluate(f);
    ++best.evaluations;
    const double rank = ranked(score);
    if (!any || rank > best_rank) {
      any = true;
      best_rank = rank;
      best.scale = f;
      best.score = score;
      best.search_score = score;
    }
    return rank;
  };

  // Coarse scan, both ends included; i * step is computed from i so the last factor is hi.
  const double step = (hi - lo) / (kCoarseFactors - 1);
  for (int i = 0; i < kCoarseFactors; ++i) {
    score_at(i + 1 == kCoarseFactors ? hi : lo + i * step);
  }
  // The best rank is -infinity only when every scan score was NaN.
  if (std::isinf(best_rank)) {
    throw ConversionError(
        "the Pearson correlation is undefined at every factor tried: one spectrum is constant "
        "over the range");
  }

  // Golden-section refinement in the scan intervals on either side of the best factor.
  constexpr double kInverseGolden = 0.6180339887498949;  // (sqrt(5) - 1) / 2
  // The bracket is one scan step on each side of the best factor, clipped to [lo, hi], with c and
  // d at 0.382 and 0.618 of it. With a step of 0.01 and best 0.95 inside [0.9, 1.0]: a = 0.94, b =
  // 0.96, c ≈ 0.94764, d ≈ 0.95236.
  double a = std::max(lo, best.scale - step);
  double b = std::min(hi, best.scale + step);
  double c = b - kInverseGolden * (b - a);
  double d = a + kInverseGolden * (b - a);
  // The scan's best is returned unrefined when the bracket is already within kFitTolerance, or
  // when the two golden points would pass kMaxFitEvaluations.
  if (b - a <= kFitTolerance || best.evaluations + 2 > kMaxFitEvaluations) return best;
  double fc = score_at(c);
  double fd = score_at(d);
  // best.evaluations counts the scan's evaluations too, so the cap bounds the whole search.
  while (b - a > kFitTolerance && best.evaluations < kMaxFitEvaluations) {
    // A higher rank at c keeps [a, d]. By the golden ratio the old c falls on the new d and keeps
    // its score, so each step costs one evaluation. A tie keeps [c, b].
    if (fc > fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - kInverseGolden * (b - a);
      fc = score_at(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + kInverseGolden * (b - a);
      fd = score_at(d);
    }
  }
  // best is whichever scan or golden point ranked highest, not necessarily the last c or d.
  return best;
}

MatchScore score_with_scale(const FitTable& fit, double scale, const ScoringTrace& measured,
                            const std::optional<WavenumberRange>& range) {
  // fit_input sets no grid_cover here, unlike the search's evaluations, so this synthesis's grid
  // is not widened to the fixed range.
  const TextGrid empty;
  Spectra spectra;
  SynthesisTexts texts;
  synthesize(fit_input(fit, empty, scale), fit.controls, spectra, texts, nullptr);
  return score_match(measured, spectra.x_calc, spectra.y_calc, range);
}

WavenumberRange fit_range(const FitTable& fit, double lo, double hi, const ScoringTrace& measured,
                          const std::optional<WavenumberRange>& range) {
  const TextGrid empty;
  // The grids' ends at both ends of the factor range, from the plans alone (no samples).
  double covered_lo = std::numeric_limits<double>::infinity();
  double covered_hi = -std::numeric_limits<double>::infinity();
  // Only the factors lo and hi are planned, and the outermost grid ends of the two become the
  // covered range. Taking both the min and the max of first and last allows a grid that runs
  // downward.
  for (double f : {lo, hi}) {
    const SummationPlan plan = plan_synthesis(fit_input(fit, empty, f), fit.controls);
    const double first = plan.grid.at(0);
    const double last = plan.grid.at(static_cast<std::int64_t>(plan.samples) - 1);
    covered_lo = std::min(covered_lo, std::min(first, last));
    covered_hi = std::max(covered_hi, std::max(first, last));
  }
  return common_range(measured, covered_lo, covered_hi, range);
}

ScaleFit fit_table_scale(const FitTable& fit, double lo, double hi, const ScoringTrace& measured,
                         const std::optional<WavenumberRange>& range) {
  const TextGrid empty;
  // One range for every factor, so each correlation is taken over the same wavenumbers and the
  // ranks are comparable. Each synthesis is asked through grid_cover to reach it.
  const WavenumberRange fixed = fit_range(fit, lo, hi, measured, range);

  // One set of buffers for every evaluation.
  int evaluations = 0;
  Spectra spectra;
  SynthesisTexts texts;
  ScaleFit best = fit_scale(lo, hi, [&](double f) {
    SynthesisInput in = fit_input(fit, empty, f);
    in.grid_cover = GridCover{fixed.lo, fixed.hi};
    synthesize(in, fit.controls, spectra, texts, nullptr);
    const MatchScore score = score_in_range(measured, spectra.x_calc, spectra.y_calc, fixed);
    ++evaluations;
    // Progress is the share of kMaxFitEvaluations used, so it can stop short of 1 when the
    // tolerance ends the search first. A false from advance aborts the whole search with
    // CancelledError.
    if (fit.progress != nullptr &&
        !fit.progress->advance(static_cast<double>(evaluations) / kMaxFitEvaluations)) {
      throw CancelledError();
    }
    return score;
  });
  // search_score keeps the search's score. score is replaced by a fresh synthesis at the chosen
  // factor over the caller's range, and a ConversionError there is given that factor.
  try {
    best.score = score_with_scale(fit, best.scale, measured, range);
  } catch (const ConversionError& error) {
    throw ConversionError("at the fitted factor " + number_to_text(best.scale, fit.separator) +
                          ": " + error.what());
  }
  return best;
}

std::vector<std::string> fit_cautions(const ScaleFit& fit, char separator) {
  auto number = [separator](double v) { return number_to_text(v, separator); };
  auto short_number = [separator](double v) {
    char buffer[32];
    // Three decimals for the correlation in the caution, the point then replaced by the user's
    // separator.
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    std::string text = buffer;
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
  };
  std::vector<std::string> cautions;
  const std::string range = number(fit.lo) + " to " + number(fit.hi);
  // The allowed distance is kFitBoundShare times the bound. break leaves one caution at most, the
  // lower bound first.
  for (const auto& [bound, name] : {std::pair{fit.lo, "lower"}, std::pair{fit.hi, "upper"}}) {
    if (std::fabs(fit.scale - bound) <= kFitBoundShare * std::fabs(bound)) {
      cautions.push_back("the factor " + number(fit.scale) + " lies within 1 % of the " + name +
                         " bound of the factor range " + range +
                         ": the best factor may lie beyond it");
      break;
    }
  }
  // NaN (undefined) is poor too.
  const double pearson = std::isnan(fit.score.pearson) || std::isnan(fit.search_score.pearson)
                             ? std::numeric_limits<double>::quiet_NaN()
                             : std::min(fit.score.pearson, fit.search_score.pearson);
  // The caution judges the worse of the two correlations, the search's and the recomputed one.
  // Either one being NaN makes it undefined.
  if (std::isnan(pearson)) {
    cautions.push_back(
        "the Pearson correlation at the factor is undefined: a spectrum is constant over the "
        "range, so the factor says nothing");
  } else if (pearson < kFitPoorPearson) {
    cautions.push_back("the Pearson correlation at the factor is " + short_number(pearson) +
                       ", below " + number(kFitPoorPearson) +
                       ": the spectra match poorly at every factor of the range, so the factor "
                       "says little");
  }
  return cautions;
}

}  // namespace vibspec
