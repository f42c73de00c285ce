/*
 * Turns the scores of score.h into the text the view shows: shown_scores checks the measured trace
 * once, then scores spectrum 1 and, when nspec is 2 or more, spectrum 2 over the shown range. It
 * catches each ConversionError, so one failed score leaves the other shown. interpolate_rising
 * gives the measured value at grid points by the interval rule the scores use, walking the trace
 * once in rising order.
 */
#include "core/spectrum/shown_scores.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/errors.h"
#include "core/read/measured_spectrum.h"
#include "core/read/num_text.h"

namespace vibspec {
namespace {

// Three decimals are what tells two candidate structures apart by eye, e.g. 0.912.
std::string short_number(double value, char separator) {
  // An undefined Pearson or cosine (a constant or all-zero spectrum over the range) is said in
  // words rather than printed by %.3f.
  if (std::isnan(value)) return "undefined";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text = buffer;
  // The point printed by %.3f becomes the user's separator, e.g. 0.912 as 0,912 with ','.
  std::replace(text.begin(), text.end(), '.', separator);
  return text;
}

// The score in full, for the details.
std::string full_number(double value, char separator) {
  return std::isnan(value) ? "undefined" : number_to_text(value, separator);
}

// Why a score is missing, in a few words for the status bar.
std::string brief_reason(const std::string& message) {
  // Tests for words in the messages that scoring_trace throws; any other message (too few points,
  // no common range, too few samples in range) falls to the last reason.
  if (message.find("peak table") != std::string::npos) return "no score for a peak table";
  if (message.find("not in order") != std::string::npos) return "no score: x out of order";
  return "no score: too few common points";
}

}  // namespace

ScoringTrace scoring_trace(const MeasuredTrace& trace) {
  MeasuredSpectrum spectrum;
  spectrum.x = trace.x;
  spectrum.y = trace.y;
  spectrum.sticks = trace.sticks;
  return scoring_trace(spectrum);
}

std::vector<std::optional<double>> interpolate_rising(const ScoringTrace& measured,
                                                      const std::vector<double>& x,
                                                      std::size_t first, std::size_t last) {
  // One slot per wanted point, each nullopt until filled; last <= first gives an empty vector, and
  // a trace of fewer than 2 points leaves every slot nullopt.
  std::vector<std::optional<double>> values(last > first ? last - first : 0);
  const std::vector<double>& mx = measured.x;
  const std::size_t m = mx.size();
  if (m < 2) return values;
  std::size_t j = 0;
  for (std::size_t i = first; i < last; ++i) {
    const double xv = x[i];
    if (xv < mx.front() || xv > mx.back()) continue;
    // The interval [mx[j], mx[j + 1]] that holds xv; x rises, so j only moves forward.
    while (j + 2 < m && mx[j + 1] < xv) ++j;
    // The stored slopes are taken only when there is one per interval, as scoring_trace makes
    // them; otherwise the same quotient is formed here.
    const double slope = measured.slope.size() + 1 == m
                             ? measured.slope[j]
                             : (measured.y[j + 1] - measured.y[j]) / (mx[j + 1] - mx[j]);
    values[i - first] = measured.y[j] + (xv - mx[j]) * slope;
  }
  return values;
}

WavenumberRange shown_range(const Spectra& spectra) {
  return {std::min(spectra.gxmin, spectra.gxmax), std::max(spectra.gxmin, spectra.gxmax)};
}

ShownScores shown_scores(const Spectra& spectra, std::int32_t nspec, const MeasuredTrace* measured,
                         char separator) {
  ShownScores shown;
  // With nothing to score, text, details and scores all stay empty.
  if (measured == nullptr || nspec < 1 || spectra.x_calc.empty()) return shown;
  const WavenumberRange range = shown_range(spectra);
  ScoringTrace trace;
  try {
    trace = scoring_trace(*measured);
  } catch (const ConversionError& error) {
    shown.text = "Scores: " + brief_reason(error.what());
    shown.details = error.what();
    // Every spectrum gets a nullopt, while text and details carry the trace's fault once rather
    // than per spectrum.
    shown.scores.assign(static_cast<std::size_t>(nspec), std::nullopt);
    return shown;
  }
  const std::vector<double>* traces[2] = {&spectra.y_calc, &spectra.y2_calc};
  // Only y_calc and y2_calc are scored, so at most two scores are pushed here.
  for (std::int32_t k = 0; k < std::min(nspec, 2); ++k) {
    const std::string name = "S" + std::to_string(k + 1);
    if (k > 0) {
      shown.text += " \u00b7 ";
      shown.details += '\n';
    }
    try {
      // Passing the shown range as the limit narrows the common range to what is drawn, which
      // keeps these numbers equal to compare's for that range.
      const MatchScore score = score_match(trace, spectra.x_calc, *traces[k], range);
      shown.scores.push_back(score);
      shown.text += name + ": Pearson " + short_number(score.pearson, separator) + ", cosine " +
                    short_number(score.cosine, separator);
      shown.details += name + ": Pearson " + full_number(score.pearson, separator) + ", cosine " +
                       full_number(score.cosine, separator) + " over " +
                       number_to_text(score.range.lo, separator) + " to " +
                       number_to_text(score.range.hi, separator) + " cm-1 (" +
                       std::to_string(score.samples) + " samples)";
      if (std::isnan(score.pearson) || std::isnan(score.cosine)) {
        shown.details += "; undefined: a spectrum is constant there";
      }
    } catch (const ConversionError& error) {
      shown.scores.push_back(std::nullopt);
      shown.text += name + ": " + brief_reason(error.what());
      shown.details += name + ": " + error.what();
    }
  }
  return shown;
}

}  // namespace vibspec
