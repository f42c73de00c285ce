#pragma once

// The view's "Fit scale factors…": the frequency scale factor of each computed spectrum that
// best matches the measured one over the shown range (scale_fit.h), for the user to take.

#include <array>
#include <vector>

#include "core/commands.h"
#include "core/spectrum/scale_fit.h"

namespace vibspec {

// The default factor range: below the smallest and above the largest published factors of
// common methods for fundamentals (as vibspec-cli compare --fit-scale takes it).
inline constexpr double kFitLowest = 0.85;
inline constexpr double kFitHighest = 1.10;

// Fits the factor in [lo, hi] of spectrum 1 (and 2), each broadened alone from its table with
// the controls and the view's choices, against the measured spectrum over the shown range (each
// fit's score being the one compare --range gives its factor over that range), with
// progress over both fits. Changes nothing in the workspace. Throws ConversionError when no
// measured spectrum or no computed one is shown, for a factor range outside
// [kLowestFrequencyScale, kHighestFrequencyScale] or empty, and naming the spectrum whose fit
// fails (no common range, a constant spectrum); CancelledError on Cancel.
std::vector<ScaleFit> fit_scales_command(CommandContext& ctx, double lo, double hi);

// The factors to use after a fit: the fitted ones, the old factor for a spectrum not fitted.
std::array<double, 2> fitted_factors(const std::vector<ScaleFit>& fits,
                                     const std::array<double, 2>& before);

}  // namespace vibspec
