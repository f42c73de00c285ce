#pragma once

// The match scores the resizable view shows while a measured spectrum is drawn: each computed
// spectrum against the measured one over the shown range, by the rule of score.h, so that they
// are the numbers that "vibspec-cli compare --range LO:HI" prints for the same range.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/picture/overlay.h"
#include "core/spectrum/score.h"
#include "core/spectrum/spectra.h"

namespace vibspec {

// The measured trace as score.h takes it (see scoring_trace): rising x, slopes worked out.
// Throws ConversionError for a peak table or an x out of order.
ScoringTrace scoring_trace(const MeasuredTrace& trace);

// The measured value at each of the rising wavenumbers x[first..last), interpolated as the
// scores interpolate it: y0 + (x - x0) * slope in the measured interval [x0, x1] holding x;
// nullopt outside the measured range.
std::vector<std::optional<double>> interpolate_rising(const ScoringTrace& measured,
                                                      const std::vector<double>& x,
                                                      std::size_t first, std::size_t last);

// The shown x range of the spectra, low to high.
WavenumberRange shown_range(const Spectra& spectra);

struct ShownScores {
  // One per computed spectrum, nullopt where no score could be formed.
  std::vector<std::optional<MatchScore>> scores;
  // The status bar's line, e.g. "S1: Pearson 0.912, cosine 0.948 · S2: Pearson 0.871, cosine
  // 0.903" (UTF-8); empty when there is nothing to score.
  std::string text;
  // The same at length, for a tooltip: the range, the samples, why a score is missing.
  std::string details;
};

// The scores of spectrum 1 (and 2) against measured over the shown range; empty when no
// measured spectrum is shown or no spectrum is computed. Never throws for a score that cannot be
// formed: the text says so briefly and the details say why.
ShownScores shown_scores(const Spectra& spectra, std::int32_t nspec, const MeasuredTrace* measured,
                         char separator);

}  // namespace vibspec
