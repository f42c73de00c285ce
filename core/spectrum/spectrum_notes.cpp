/*
 * Builds two notes said after a command without stopping it. imaginary_modes_note scans column 1
 * of a table for negative frequencies and names the first few. sampling_note compares each band
 * width in use with the grid's sample spacing. Each returns nullopt when there is nothing to say,
 * and a cell or width that does not read as a number is passed over rather than thrown.
 */
#include "core/spectrum/spectrum_notes.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "core/errors.h"
#include "core/read/num_text.h"

namespace vibspec {
namespace {

// The imaginary modes named in the note; more are counted only.
constexpr std::size_t kNamedModes = 3;

}  // namespace

std::optional<std::string> imaginary_modes_note(const std::string& path, const TextGrid& table,
                                                bool left_out, const std::string& how_to_leave_out,
                                                char separator) {
  std::vector<std::string> named;
  std::size_t count = 0;
  // Row 0 is not looked at; each later row's column 1 is read with the user's separator.
  for (int row = 1; row < table.row_count(); ++row) {
    double frequency = 0;
    try {
      frequency = text_to_number(table.cell(1, row), separator);
    } catch (const ConversionError&) {
      continue;
    }
    // Written as a negated test, so a NaN frequency is skipped as well.
    if (!(frequency < 0)) continue;
    ++count;
    // The names are the cell text as written, so the note repeats the table's own digits; e.g.
    // five negative rows give the first three followed by ", ...".
    if (named.size() < kNamedModes) named.emplace_back(table.cell(1, row));
  }
  if (count == 0) return std::nullopt;
  std::string values;
  for (const std::string& v : named) values += (values.empty() ? "" : ", ") + v;
  if (count > named.size()) values += ", ...";
  const bool one = count == 1;
  std::string note = path + ": " + std::to_string(count) +
                     (one ? " imaginary mode (" : " imaginary modes (") + values + " cm-1); ";
  note += left_out ? (one ? "it is left out of the spectrum" : "they are left out of the spectrum")
                   : (one ? "it is drawn as a band at negative wavenumber"
                          : "they are drawn as bands at negative wavenumber");
  // The hint on leaving them out is added only while the modes are still drawn.
  if (!left_out && !how_to_leave_out.empty()) note += "; " + how_to_leave_out;
  return note;
}

namespace {

// A spacing as the note says it: to two significant digits, e.g. 0.209814900000026 as 0.21 and
// 3.2000000000000455 as 3.2; the width it is compared with is typed to a few digits too.
double two_digits(double value) {
  // unit is a tenth of the leading decade, leaving two significant digits: 0.2098149 has log10
  // about -0.68, floor -1, unit 0.01, rounded to 21 units, 0.21. Only positive finite spacings
  // reach here.
  const double unit = std::pow(10.0, std::floor(std::log10(value)) - 1);
  return std::round(value / unit) * unit;
}

}  // namespace

std::optional<std::string> sampling_note(const Spectra& spectra, const Controls& controls,
                                         char separator) {
  const std::vector<double>& x = spectra.x_calc;
  if (x.size() < 2) return std::nullopt;
  // The first step stands for the whole grid, the grid being evenly spaced.
  const double spacing = std::fabs(x[1] - x[0]);
  if (!(spacing > 0) || !std::isfinite(spacing)) return std::nullopt;
  const int shape = controls.function_selection.value();
  struct Width {
    bool used;
    const std::string& text;
    const char* name;
  };
  // Shape 0 uses only the Gaussian width, 1 only the Lorentzian, 2 each one whose SpinEdit3 or
  // SpinEdit4 value is nonzero; text refers to the controls' strings, so widths must not outlive
  // controls.
  const Width widths[] = {
      {shape == 0 || (shape == 2 && controls.SpinEdit3.value() != 0), controls.broadening_factor,
       "Gaussian width \xCF\x83"},
      {shape == 1 || (shape == 2 && controls.SpinEdit4.value() != 0), controls.broadening_lztn,
       "Lorentzian width (FWHM)"},
  };
  // The Gaussian width is checked first and the first width below the spacing ends the search, so
  // at most one note is given.
  for (const Width& w : widths) {
    if (!w.used) continue;
    double width = 0;
    try {
      width = text_to_number(w.text, separator);
    } catch (const ConversionError&) {
      continue;
    }
    // A negative width is compared by its size; a NaN width fails the test and gives no note.
    if (!(std::fabs(width) < spacing)) continue;
    return std::string("The ") + w.name + " = " + w.text + " cm-1 is below the sample spacing of " +
           number_to_text(two_digits(spacing), separator) +
           " cm-1: the samples miss the tops of the bands, whose heights then depend on where "
           "the samples fall; use more points or a wider band.";
  }
  return std::nullopt;
}

}  // namespace vibspec
