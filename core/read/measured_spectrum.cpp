/*
 * Holds the pieces shared by the measured-spectrum readers: a fast decimal parser with a
 * from_chars fallback, recognition of abscissa and ordinate unit labels,
 * transmittance-to-absorbance conversion that records what it did in the spectrum's notes, and
 * rounding of values for those notes. read_measured_spectrum opens the file once with a small
 * LineReader to look at its first non-blank line, closes it, and then hands the path to the
 * JCAMP-DX or the text reader. set_y_unit reads the ordinates already stored, so it must run after
 * y is filled.
 */
#include "core/read/measured_spectrum.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/errors.h"
#include "core/read/eight_digits.h"
#include "core/read/jcamp_reader.h"
#include "core/read/line_reader.h"
#include "core/read/num_text.h"
#include "core/read/text_form.h"
#include "core/read/text_spectrum_reader.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Every power up to 1e22 is exactly representable as a double; parse_decimal indexes this table
// only after checking that the exponent lies in -22..22.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Fails unless the whole text is consumed and the result is finite; a from_chars range error on
// overflow also fails.
bool parse_number_slowly(std::string_view text, double& value) {
  // from_chars takes no plus sign; the shape was checked by parse_decimal.
  if (text.starts_with('+')) text.remove_prefix(1);
  double v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string number(double value) { return number_to_text(value, '.'); }

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

bool parse_decimal(std::string_view text, double& value) {
  // Most numbers of a spectrum have at most 19 digits and a small exponent: read the digits as
  // an integer and scale it by an exact power of ten, which rounds once and so gives the nearest
  // double (the significand at most 2^53, the power at most 1e22). The rest go to from_chars.
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p == end) return false;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  std::uint64_t mantissa = 0;
  // Digits in runs of up to eight: "400.0035" is 400 and 0035.
  const auto digit_run = [&] {
    const char* const first = p;
    p = append_digits(text.data(), p, end, mantissa);
    return p - first;
  };
  // digits counts leading zeros too. For example, "400.0035" gives mantissa 4000035, digits 7 and
  // exponent -4, so the result is 4000035 / 1e4.
  std::ptrdiff_t digits = digit_run();
  int exponent = 0;
  if (p < end && *p == '.') {
    ++p;
    const std::ptrdiff_t fraction = digit_run();
    digits += fraction;
    // The cap keeps the int from overflowing on an absurdly long fraction; any such value has
    // exponent < -22 and takes the slow path.
    exponent = -static_cast<int>(std::min<std::ptrdiff_t>(fraction, 100000));
  }
  // A lone sign or "." has no digits and is refused.
  if (digits == 0) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative_exponent = false;
    if (p < end && (*p == '+' || *p == '-')) negative_exponent = *p++ == '-';
    // "1e" and "1e+" are refused. "1ex" reads no exponent digits, so the p != end check below
    // refuses it.
    if (p == end) return false;
    int e = 0;
    for (; p < end && is_digit(*p); ++p) {
      // Saturating at about 100000 keeps e from overflowing; such an exponent sends the text to
      // the slow path anyway.
      if (e < 100000) e = e * 10 + (*p - '0');
    }
    exponent += negative_exponent ? -e : e;
  }
  if (p != end) return false;
  // More than 19 digits may have wrapped the integer around: from_chars reads those.
  if (digits > 19 || mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) {
    return parse_number_slowly(text, value);
  }
  double v = static_cast<double>(mantissa);
  v = exponent < 0 ? v / kPowersOfTen[-exponent] : v * kPowersOfTen[exponent];
  value = negative ? -v : v;
  return true;
}

std::string normalized_label(std::string_view text) {
  std::string label;
  label.reserve(text.size());
  for (char c : text) {
    // Only ASCII letters are upper-cased, so "cm-1" becomes "CM1" and "cm^-1" becomes "CM^1",
    // which are the forms compared below.
    if (static_cast<unsigned char>(c) <= 0x20 || c == '-' || c == '_') continue;
    label += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return label;
}

std::optional<XUnit> x_unit_from_text(std::string_view text) {
  const std::string unit = normalized_label(text);
  if (unit == "1/CM" || unit == "CM1" || unit == "CM^1" || unit == "CM**1" ||
      unit == "WAVENUMBER" || unit == "WAVENUMBERS" || unit == "WAVENUMBERS(CM1)" ||
      unit == "RAMANSHIFT" || unit == "RAMANSHIFT(CM1)") {
    return XUnit::kWavenumber;
  }
  if (unit == "MICROMETERS" || unit == "MICROMETRES" || unit == "MICRONS" || unit == "UM" ||
      unit == "\xC2\xB5M") {
    return XUnit::kMicrometre;
  }
  if (unit == "NANOMETERS" || unit == "NANOMETRES" || unit == "NM") return XUnit::kNanometre;
  return std::nullopt;
}

double to_wavenumber(double x, XUnit unit) {
  switch (unit) {
    case XUnit::kMicrometre:
      return 1e4 / x;  // 1 cm = 1e4 um
    case XUnit::kNanometre:
      return 1e7 / x;  // 1 cm = 1e7 nm
    case XUnit::kWavenumber:
      break;
  }
  return x;
}

void set_y_unit(MeasuredSpectrum& spectrum, std::string_view text) {
  const std::string unit = normalized_label(text);
  // percent is reset here so that a second call does not keep the first call's guess.
  spectrum.y_unit_text = std::string(trim(text));
  spectrum.percent = false;
  if (unit.empty()) {
    spectrum.y_unit = YUnit::kArbitrary;
    spectrum.y_unit_text = "ARBITRARY UNITS";
    spectrum.notes.push_back("No y unit given: the values are taken as arbitrary units.");
    return;
  }
  // The comparisons run on the normalized text, so "Percent Transmittance" becomes
  // "PERCENTTRANSMITTANCE", matches this branch and sets percent.
  if (contains(unit, "TRANSMITTANCE") || contains(unit, "TRANSMISSION") || unit == "%T" ||
      unit == "T%" || unit == "T") {
    spectrum.y_unit = YUnit::kTransmittance;
    spectrum.percent = contains(unit, "%") || contains(unit, "PERCENT");
    // The guess depends on the stored y values. For example, a largest value of 95.3 with no
    // percent sign marks the spectrum as percent and adds a note.
    if (!spectrum.percent && !spectrum.y.empty()) {
      const double highest = *std::max_element(spectrum.y.begin(), spectrum.y.end());
      if (highest > 2) {
        spectrum.percent = true;
        spectrum.notes.push_back("Transmittance read as percent: its largest value, " +
                                 note_number(highest) + ", is above 2.");
      }
    }
  } else if (contains(unit, "ABSORBANCE") || unit == "A" || unit == "ABS") {
    spectrum.y_unit = YUnit::kAbsorbance;
  } else if (contains(unit, "KUBELKA")) {
    spectrum.y_unit = YUnit::kKubelkaMunk;
  } else if (contains(unit, "REFLECTANCE") || contains(unit, "REFLECTION") || unit == "%R") {
    spectrum.y_unit = YUnit::kReflectance;
  } else if (contains(unit, "ARBITRARY") || contains(unit, "COUNTS") ||
             contains(unit, "INTENSITY") || unit == "AU" || unit == "A.U." || unit == "ARB.UNITS") {
    spectrum.y_unit = YUnit::kArbitrary;
  } else {
    spectrum.y_unit = YUnit::kArbitrary;
    spectrum.notes.push_back("The y unit '" + spectrum.y_unit_text +
                             "' is not one vibspec knows: the values are taken as they are.");
  }
}

bool is_vibrational_data_type(std::string_view text) {
  const std::string type = normalized_label(text);
  // This is checked first, so "IR INTERFEROGRAM" is false even though it starts with IR.
  if (contains(type, "INTERFEROGRAM")) return false;
  return contains(type, "INFRARED") || contains(type, "RAMAN") || type.starts_with("IR") ||
         type.starts_with("FTIR") || type.starts_with("NIR") || type.starts_with("MIR");
}

void convert_to_absorbance(MeasuredSpectrum& spectrum) {
  if (spectrum.y_unit == YUnit::kAbsorbance) return;
  if (spectrum.y_unit != YUnit::kTransmittance) {
    throw ConversionError("only transmittance converts to absorbance; the y unit is '" +
                          spectrum.y_unit_text + "'");
  }
  // For example, 50 in percent gives t = 0.5 and A = -log10(0.5), about 0.301.
  const double percent = spectrum.percent ? 100.0 : 1.0;
  std::size_t clamped = 0;
  std::size_t first_clamped = 0;
  for (std::size_t i = 0; i < spectrum.y.size(); ++i) {
    double t = spectrum.y[i] / percent;
    // Written as a negation so that a NaN transmittance is also clamped.
    if (!(t >= kLowestTransmittance)) {
      if (clamped++ == 0) first_clamped = i;
      t = kLowestTransmittance;
    }
    spectrum.y[i] = -std::log10(t);
  }
  spectrum.notes.push_back(std::string("Converted from ") +
                           (spectrum.percent ? "percent transmittance" : "transmittance") +
                           " to absorbance, A = -log10(T).");
  if (clamped > 0) {
    // first_clamped is a y index used on x, so x and y are expected to be in step.
    spectrum.notes.push_back(
        std::to_string(clamped) + (clamped == 1 ? " point has" : " points have") +
        " a transmittance below 1e-6 (the first at " + note_number(spectrum.x[first_clamped], 6) +
        " cm-1): " + (clamped == 1 ? "its" : "their") + " absorbance is clamped to 6.");
  }
  spectrum.y_unit = YUnit::kAbsorbance;
  spectrum.percent = false;
  spectrum.y_unit_text = "ABSORBANCE";
}

std::string note_number(double value, int significant) {
  // log10 is undefined for zero and non-finite values, so these are printed unrounded.
  if (!std::isfinite(value) || value == 0) return number(value);
  // e.g. 0.2098149 to 4 digits: the first digit is at 10^-1, so round to 10^-4.
  const int first = static_cast<int>(std::floor(std::log10(std::abs(value))));
  // For example, 1234.5678 at 4 digits has first = 3 and decimals = 0, so it is rounded to 1235.
  const int decimals = significant - 1 - first;
  if (decimals <= 0) return number(std::round(value));
  // Past 15 decimals the value is printed unrounded rather than scaled.
  if (decimals > 15) return number(value);
  const double scale = std::pow(10.0, decimals);
  return number(std::round(value * scale) / scale);
}

double half_last_digit(std::string_view number_text) {
  // For example, "0.57" has no exponent and 2 decimals, giving 0.5 × 10^-2 = 0.005. A comma also
  // counts as the decimal point, and an exponent that does not parse counts as 0.
  const std::string_view text = trim(number_text);
  const std::size_t exponent = text.find_first_of("Ee");
  const std::string_view mantissa = text.substr(0, exponent);
  const std::size_t point = mantissa.find_first_of(".,");
  const int decimals =
      point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  double power = 0;
  if (exponent != std::string_view::npos && !parse_decimal(text.substr(exponent + 1), power)) {
    power = 0;
  }
  return 0.5 * std::pow(10.0, power - decimals);
}

bool has_cr_only_line_ends(const std::string& path) { return has_cr_line_ends(file_head(path)); }

MeasuredSpectrum read_measured_spectrum(const std::string& path, Progress* progress,
                                        const MeasuredChoice& choice) {
  bool jcamp = false;
  {
    // The probe lives only in this block, so its file is closed before the chosen reader opens the
    // path again; its 4096-byte buffer is enough because only the first non-blank line is needed.
    LineReader probe(path, 4096, nullptr, "spectrum file");
    // This must be set before the first next(), since next() splits lines at the chosen end
    // character.
    if (has_cr_only_line_ends(path)) probe.use_cr_line_ends();
    std::string_view line;
    while (probe.next(line)) {
      // A UTF-8 byte order mark on the first line would otherwise hide a leading "##".
      if (probe.line_number() == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      line = trim(line);
      if (line.empty()) continue;
      // Only the first non-blank line decides the format. A file that is empty or all blank leaves
      // jcamp false and goes to the text reader.
      jcamp = line.starts_with("##");
      break;
    }
  }
  return jcamp ? read_jcamp(path, progress, choice) : read_text_spectrum(path, progress, choice);
}

}  // namespace vibspec
