#include "cli/compare_command.h"

#include <cmath>
#include <ostream>
#include <string>

#include "cli/options.h"
#include "cli/terminal_progress.h"
#include "core/errors.h"
#include "core/read/measured_spectrum.h"
#include "core/read/num_text.h"
#include "core/read/program_reader.h"
#include "core/save/one_line.h"
#include "core/save/save_door.h"
#include "core/spectrum/scale_fit.h"
#include "core/spectrum/score.h"

namespace vibspec {
namespace {

// The default range of a fitted factor: below the smallest and above the largest published
// factors of common methods for fundamentals.
constexpr double kFitLow = 0.85;
constexpr double kFitHigh = 1.10;

std::string number(double v) { return std::isnan(v) ? "nan" : number_to_text(v, '.'); }

// The measured spectrum as it is scored: transmittance as absorbance, so that bands are peaks
// as in the computed spectrum.
MeasuredTrace read_trace(const std::string& path, std::ostream& err, TerminalProgress* progress) {
  MeasuredSpectrum spectrum = read_measured_spectrum(path, progress);
  if (progress != nullptr) progress->clear();
  if (spectrum.y_unit == YUnit::kTransmittance) convert_to_absorbance(spectrum);
  for (const std::string& note : spectrum.notes) err << "note: " << path << ": " << note << '\n';
  try {
    return measured_trace(spectrum);
  } catch (const ConversionError& error) {
    throw ConversionError(path + ": " + error.what());
  }
}

}  // namespace

int run_compare(const Options& o, std::ostream& out, std::ostream& err,
                TerminalProgress* progress) {
  const MeasuredTrace measured = read_trace(*o.exp, err, progress);
  std::optional<WavenumberRange> range;
  if (o.range) range = WavenumberRange{(*o.range)[0], (*o.range)[1]};
  const double fit_low = o.fit_range ? (*o.fit_range)[0] : kFitLow;
  const double fit_high = o.fit_range ? (*o.fit_range)[1] : kFitHigh;

  std::string text = "spectrum\tpearson\tcosine\tscale\n";
  for (std::size_t k = 0; k < o.files.size(); ++k) {
    const std::string& path = o.files[k];
    const FrequencyTable table = read_program_output(path, *o.kind, o.program, 1 << 20, progress);
    if (progress != nullptr) progress->clear();
    for (const std::string& note : table.notes) err << "note: " << note << '\n';
    const FitTable fit{table.grid, table.n_freq, o.controls, '.', o.no_imaginary, 0};
    ScaleFit result;
    try {
      if (o.fit_scale) {
        result = fit_table_scale(fit, fit_low, fit_high, measured, range);
        err << "note: " << path << ": scale factor fitted in " << number(fit_low) << " to "
            << number(fit_high) << " after " << result.evaluations << " evaluations\n";
      } else {
        result.scale = o.frequency_scale[k];
        result.score = score_with_scale(fit, result.scale, measured, range);
      }
    } catch (const CellError& error) {
      throw ConversionError(path + ": " + error.what());
    } catch (const ConversionError& error) {
      throw ConversionError(path + " against " + *o.exp + ": " + error.what());
    }
    const MatchScore& score = result.score;
    err << "note: " << path << ": scored over " << number(score.range.lo) << " to "
        << number(score.range.hi) << " cm-1 (" << score.samples << " samples)";
    if (std::isnan(score.pearson)) err << "; Pearson undefined: a spectrum is constant there";
    err << '\n';
    text += one_line(path) + '\t' + number(score.pearson) + '\t' + number(score.cosine) + '\t' +
            number(result.scale) + '\n';
  }
  write_checked(out, text, "the scores");
  return 0;
}

}  // namespace vibspec
