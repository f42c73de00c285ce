#include "core/picture/mode_readout.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/picture/peak_labels.h"
#include "core/picture/plot.h"
#include "core/picture/readout.h"
#include "core/read/num_text.h"
#include "core/read/table_origin.h"

namespace vibspec {
namespace {

// The shown column of wavenumber x in the area.
std::int64_t shown_column(const Spectra& s, const PlotArea& area, double x) {
  const PlotMap map{area.w, area.h, s.gxmin, s.gxmax, 0, 1};
  const std::int32_t column = fx(map, x);
  return std::int64_t{area.x} + (area.mirrored ? std::int64_t{area.w} - 1 - column : column);
}

// A few significant digits, e.g. 123.45 or 1.2346e-05.
std::string short_number(double value, char separator) {
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6).ptr;
  std::string text(buffer, end);
  std::replace(text.begin(), text.end(), '.', separator);
  return text;
}

}  // namespace

std::optional<ModeHit> mode_near(const Spectra& s, std::int32_t nspec, const PlotArea& area, int px,
                                 std::optional<int> only) {
  if (nspec < 1 || area.w <= 0 || s.x_calc.empty()) return std::nullopt;
  const double lo = std::min(s.gxmin, s.gxmax);
  const double hi = std::max(s.gxmin, s.gxmax);
  const std::vector<ModeStick>* sticks[2] = {&s.sticks1, &s.sticks2};
  const std::vector<double>* curves[2] = {&s.y_calc, &s.y2_calc};
  const std::size_t shown = nspec == 2 ? 2 : 1;
  std::optional<ModeHit> best;
  std::int64_t best_distance = kNearPixels + 1;
  auto looked_at = [&](std::size_t t) { return !only || *only == static_cast<int>(t); };
  for (std::size_t t = 0; t < shown; ++t) {
    if (!looked_at(t)) continue;
    for (const ModeStick& m : *sticks[t]) {
      // A mode without intensity (IR- or Raman-inactive) has no stick to point at.
      if (!(m.frequency >= lo && m.frequency <= hi) || m.intensity == 0) continue;
      const std::int64_t d = std::llabs(shown_column(s, area, m.frequency) - px);
      // Of modes in one column the strongest is the one seen.
      if (d < best_distance || (d == best_distance && best && m.intensity > best->mode.intensity)) {
        best_distance = d;
        best = ModeHit{static_cast<int>(t), m};
      }
    }
  }
  if (best) return best;
  // No stick near: a maximum of a curve, and the mode that makes its band.
  for (std::size_t t = 0; t < shown; ++t) {
    if (!looked_at(t)) continue;
    const std::vector<double>& y = *curves[t];
    const std::size_t n = std::min(s.x_calc.size(), y.size());
    // In 64 bits: a pointer at the ends of int has no neighbour columns beyond them.
    auto column = [](std::int64_t c) {
      return static_cast<int>(std::clamp<std::int64_t>(c, INT_MIN, INT_MAX));
    };
    const auto a = sample_at(s, area, column(std::int64_t{px} - kNearPixels));
    const auto b = sample_at(s, area, column(std::int64_t{px} + kNearPixels));
    if (!a || !b || n < 3) continue;
    const std::size_t from = std::max<std::size_t>(std::min(*a, *b), 1);
    const std::size_t to = std::min(std::max(*a, *b), n - 2);
    for (std::size_t i = from; i <= to; ++i) {
      if (!(y[i] > y[i - 1] && y[i] >= y[i + 1])) continue;
      const std::int64_t d = std::llabs(shown_column(s, area, s.x_calc[i]) - px);
      if (d >= best_distance) continue;
      if (const ModeStick* m = band_mode(s.x_calc, y, Peak{i, s.x_calc[i], y[i]}, *sticks[t])) {
        best_distance = d;
        best = ModeHit{static_cast<int>(t), *m};
      }
    }
  }
  return best;
}

std::string mode_text(const ModeHit& hit, const TextGrid& table,
                      const std::vector<std::string>& symmetry, double scale, std::int32_t kind,
                      bool raman_intensity, char separator) {
  const auto row = static_cast<std::size_t>(hit.mode.row);
  std::string text = "S";
  text += std::to_string(hit.spectrum + 1);
  text += " mode ";
  text += std::to_string(hit.mode.row);
  if (row < symmetry.size() && !symmetry[row].empty()) {
    text += ' ';
    text += symmetry[row];
  }
  text += ": ";
  text += value_to_step(hit.mode.frequency, 0.1, separator);
  text += " cm-1";
  if (scale != 1.0 && hit.mode.row >= 0 && hit.mode.row < table.row_count()) {
    text += " (";
    text += table.cell(1, hit.mode.row);
    text += " \xC3\x97 ";
    text += number_to_text(scale, separator);
    text += ')';
  }
  text += kind != kRaman    ? ", IR intensity "
          : raman_intensity ? ", Raman intensity "
                            : ", Raman activity ";
  text += short_number(hit.mode.intensity, separator);
  text += kind != kRaman ? " km/mol" : raman_intensity ? "" : " \xC3\x85\xE2\x81\xB4/amu";
  return text;
}

std::string value_to_step(double value, double step, char separator) {
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(value)) {
    return number_to_text(value, separator);
  }
  return tick_text(value, std::pow(10.0, std::floor(std::log10(step))), separator);
}

std::string readout_text_to_pixel(const Spectra& s, std::int32_t nspec, std::size_t i,
                                  const PlotArea& area, char separator,
                                  const std::optional<Overlay>& overlay) {
  // One digit finer than a pixel: neighbouring columns never read the same; and the wavenumber
  // at least to the sample spacing, so that neighbouring samples never do either.
  double x_step = area.w > 0 ? std::abs(s.gxmax - s.gxmin) / area.w / 10 : 0;
  if (s.x_calc.size() >= 2) x_step = std::min(x_step, std::abs(s.x_calc[1] - s.x_calc[0]));
  const double y_step = area.h > 0 ? std::abs(s.gymax - s.gymin) / area.h / 10 : 0;
  // Stacked, a row of a band spans its own range (of the values times the trace's factor).
  auto step_of = [&](std::size_t t) {
    if (!overlay || !overlay->layout.stacked || area.h <= 0) return y_step;
    const auto [lo, hi] = trace_y_range(*overlay, t);
    return std::abs(hi - lo) / overlay->scale[t] / area.h / 10;
  };
  auto value = [&](const std::vector<double>& v, double step) {
    return i < v.size() ? value_to_step(v[i], step, separator) : std::string("-");
  };
  std::string text = value(s.x_calc, x_step) + " cm-1   S1 = " + value(s.y_calc, step_of(0));
  if (nspec == 2) {
    text += "   S2 = " + value(s.y2_calc, step_of(1));
    if (trace_drawn(overlay, nspec, kDifferenceTrace)) {
      text += "   difference = " + value(s.y3_calc, step_of(kDifferenceTrace));
    }
  }
  return text;
}

}  // namespace vibspec
