/*
 * Scores computed spectra against one measured spectrum for the compare command. The measured file
 * is read once into a scoring trace. Each CALC file is then imported alone into a fresh workspace,
 * with CompareDialogs answering the import's file prompt with that path and sending its messages
 * to err. Each is scored either at its given scale factor or at the factor fitted inside the fit
 * range. Notes go to err as they arise, while the TSV rows collect in one string that reaches out
 * only after every file has been scored.
 */
#include "cli/compare_command.h"

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "cli/options.h"
#include "cli/terminal_progress.h"
#include "core/commands.h"
#include "core/errors.h"
#include "core/read/measured_spectrum.h"
#include "core/read/num_text.h"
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

// An undefined score (NaN, from a spectrum that is constant over the range) prints as the word
// nan, which the usage text promises for that column.
std::string number(double v) { return std::isnan(v) ? "nan" : number_to_text(v, '.'); }

// The measured spectrum as it is scored: transmittance as absorbance, so that bands are peaks
// as in the computed spectrum.
ScoringTrace read_trace(const std::string& path, const MeasuredChoice& choice, std::ostream& err,
                        TerminalProgress* progress) {
  MeasuredSpectrum spectrum = read_measured_spectrum(path, progress, choice);
  // The progress line is cleared before any note is written, so a note never shares the terminal
  // line with it.
  if (progress != nullptr) progress->clear();
  // Only transmittance is converted; a spectrum in any other y unit is scored as read.
  if (spectrum.y_unit == YUnit::kTransmittance) convert_to_absorbance(spectrum);
  for (const std::string& note : spectrum.notes) err << "note: " << path << ": " << note << '\n';
  try {
    return scoring_trace(spectrum);
  } catch (const ConversionError& error) {
    // Rethrown with the path in front, so the message names which measured file could not be
    // turned into a trace.
    throw ConversionError(path + ": " + error.what());
  }
}

// The import's dialogs: the file to open is the one given, messages and notes go to err as the
// other commands print them.
class CompareDialogs : public Dialogs {
 public:
  CompareDialogs(std::string path, std::ostream& err, TerminalProgress* progress)
      : path_(std::move(path)), err_(err), progress_(progress) {}
  void show_message(const std::string& text) override {
    if (progress_ != nullptr) progress_->clear();
    err_ << text << '\n';
  }
  // Whatever the import asks to open, the answer is the file given on the command line. Saving is
  // always declined, so the import writes no file.
  std::optional<std::string> open_file(const std::string&) override { return path_; }
  std::optional<std::string> save_file(const std::string&) override { return std::nullopt; }
  void show_note(const std::string& text) override {
    if (progress_ != nullptr) progress_->clear();
    err_ << "note: " << text << '\n';
  }

 private:
  std::string path_;
  std::ostream& err_;
  TerminalProgress* progress_;
};

}  // namespace

int run_compare(const Options& o, std::ostream& out, std::ostream& err,
                TerminalProgress* progress) {
  const ScoringTrace measured = read_trace(*o.exp, o.measured_choice, err, progress);
  std::optional<WavenumberRange> range;
  if (o.range) range = WavenumberRange{(*o.range)[0], (*o.range)[1]};
  const double fit_low = o.fit_range ? (*o.fit_range)[0] : kFitLow;
  const double fit_high = o.fit_range ? (*o.fit_range)[1] : kFitHigh;

  std::string text = "spectrum\tpearson\tcosine\tscale\n";
  for (std::size_t k = 0; k < o.files.size(); ++k) {
    const std::string& path = o.files[k];
    // Imported alone as the menu's import would, with its messages and failures: the spectrum
    // at the factor in use, and the table that a fit broadens anew.
    Workspace ws;
    // A fresh Workspace and this copy of the parsed controls keep one file's import from affecting
    // the next file's.
    Controls controls = o.controls;
    CompareDialogs dialogs(path, err, progress);
    CommandContext ctx{ws, controls, dialogs};
    ctx.progress = progress;
    ctx.remember_directories = false;
    ctx.program = o.program;
    ctx.leave_out_imaginary = o.no_imaginary;
    ctx.how_to_leave_out_imaginary = "--no-imaginary leaves them out";
    // k is 0 for CALC1 and 1 for CALC2, so --scale1 goes with CALC1 and --scale2 with CALC2.
    ctx.frequency_scale = {o.frequency_scale[k], 1.0};
    ctx.raman_intensity = o.raman_intensity;
    import_command(ctx, *o.kind);
    if (progress != nullptr) progress->clear();
    ScaleFit result;
    try {
      // The fit searches between fit_low and fit_high, which are 0.85 and 1.10 unless --fit-range
      // gave other bounds. Its note reports how many factors were evaluated, plus the range and
      // the Pearson score of that search.
      if (o.fit_scale) {
        FitTable fit{ws.StringGrid1, ws.n_freq, o.controls, ws.separator, o.no_imaginary, 0};
        if (*o.kind == kRaman) fit.raman_intensity = o.raman_intensity;
        result = fit_table_scale(fit, fit_low, fit_high, measured, range);
        const MatchScore& search = result.search_score;
        err << "note: " << path << ": scale factor fitted in " << number(fit_low) << " to "
            << number(fit_high) << " after " << result.evaluations
            << " evaluations, each scored over " << number(search.range.lo) << " to "
            << number(search.range.hi) << " cm-1 (Pearson " << number(search.pearson)
            << " there at " << number(result.scale) << ")\n";
      } else {
        // Without a fit, the reported scale is the --scale factor that the import already
        // broadened with.
        result.scale = o.frequency_scale[k];
        result.score = score_match(measured, ws.spectra.x_calc, ws.spectra.y_calc, range);
      }
    } catch (const ConversionError& error) {
      // Both the computed and the measured file are named, since either one can make the scoring
      // fail.
      throw ConversionError(path + " against " + *o.exp + ": " + error.what());
    }
    const MatchScore& score = result.score;
    err << "note: " << path << ": scored over " << number(score.range.lo) << " to "
        << number(score.range.hi) << " cm-1 (" << score.samples << " samples)";
    // Pearson is NaN when one spectrum is constant over the range; the note explains the nan that
    // the table will show.
    if (std::isnan(score.pearson)) err << "; Pearson undefined: a spectrum is constant there";
    err << '\n';
    if (o.fit_scale) {
      for (const std::string& caution : fit_cautions(result, '.')) {
        err << "note: " << path << ": " << caution << '\n';
      }
    }
    text += one_line(path) + '\t' + number(score.pearson) + '\t' + number(score.cosine) + '\t' +
            number(result.scale) + '\n';
  }
  // Written once at the end: an error in any file throws before out receives a single row.
  write_checked(out, text, "the scores");
  return 0;
}

}  // namespace vibspec
