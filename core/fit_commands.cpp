/*
 * Fits each computed spectrum's frequency scale factor against the measured spectrum and merges
 * the fitted factors into the ones already in use. The command checks the measured spectrum, the
 * import and the factor range. It turns the measured spectrum into a scoring trace once, then fits
 * table 1 and, when present, table 2 in turn. ShareProgress gives each fit its part of one
 * progress bar.
 */
#include "core/fit_commands.h"

#include <string>

#include "core/errors.h"
#include "core/read/num_text.h"
#include "core/spectrum/frequency_scale.h"
#include "core/spectrum/shown_scores.h"

namespace vibspec {
namespace {

// The share of the whole that one fit of several reports: fit k of count goes from k / count to
// (k + 1) / count.
class ShareProgress : public Progress {
 public:
  ShareProgress(Progress* whole, int k, int count) : whole_(whole), k_(k), count_(count) {}
  bool advance(double fraction) override {
    // With count 2, fit k 1 at fraction 0.5 reports 0.75 of the whole. A null whole returns true
    // so the fit never stops for progress.
    return whole_ == nullptr || whole_->advance((k_ + fraction) / count_);
  }

 private:
  Progress* whole_;
  int k_;
  int count_;
};

}  // namespace

std::vector<ScaleFit> fit_scales_command(CommandContext& ctx, double lo, double hi) {
  const Workspace& ws = ctx.ws;
  if (!ws.measured) throw ConversionError("Show a measured spectrum first: the fit matches it.");
  if (ws.nspec < 1) throw ConversionError("Error!! No data imported yet!!");
  // Written as !(lo < hi) so that a NaN bound is also refused.
  if (!(lo < hi) || lo < kLowestFrequencyScale || hi > kHighestFrequencyScale) {
    throw ConversionError("The factor range " + number_to_text(lo, ws.separator) + " to " +
                          number_to_text(hi, ws.separator) + " is not a range within " +
                          number_to_text(kLowestFrequencyScale, ws.separator) + " to " +
                          number_to_text(kHighestFrequencyScale, ws.separator) + ".");
  }
  ScoringTrace measured;
  try {
    measured = scoring_trace(*ws.measured);
  } catch (const ConversionError& error) {
    // The measured file's path is put before the reader's message.
    throw ConversionError(ws.measured->path + ": " + error.what());
  }
  const WavenumberRange range = shown_range(ws.spectra);
  const int count = ws.nspec >= 2 ? 2 : 1;
  std::vector<ScaleFit> fits;
  for (int k = 0; k < count; ++k) {
    const TextGrid& table = k == 0 ? ws.StringGrid1 : ws.StringGrid2;
    ShareProgress share(ctx.progress, k, count);
    FitTable fit{table,        table.row_count() - 1,   ctx.controls,
                 ws.separator, ctx.leave_out_imaginary, 0};
    // Only Raman spectra pass the laser; IR fits keep the field's default.
    if (ws.vib_type == kRaman) fit.raman_intensity = ctx.raman_intensity;
    fit.progress = &share;
    try {
      fits.push_back(fit_table_scale(fit, lo, hi, measured, range));
    } catch (const ConversionError& error) {
      // Names which spectrum, its file and the measured file, since either fit can fail.
      throw ConversionError("Spectrum " + std::to_string(k + 1) + " (" +
                            ws.FileDum[static_cast<std::size_t>(k + 1)] + ") against " +
                            ws.measured->path + ": " + error.what());
    }
  }
  return fits;
}

std::array<double, 2> fitted_factors(const std::vector<ScaleFit>& fits,
                                     const std::array<double, 2>& before) {
  std::array<double, 2> factors = before;
  // Fit 0 sets factor 0 and fit 1 sets factor 1. With a single fit, the second factor stays as it
  // was.
  for (std::size_t k = 0; k < fits.size() && k < 2; ++k) factors[k] = fits[k].scale;
  return factors;
}

}  // namespace vibspec
