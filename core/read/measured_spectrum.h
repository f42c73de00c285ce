#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace vibspec {

class Progress;

// What a measured spectrum's ordinate means. Transmittance may be a fraction or a percentage;
// the others are taken as they are.
enum class YUnit { kTransmittance, kAbsorbance, kReflectance, kKubelkaMunk, kArbitrary };

// A measured IR or Raman spectrum as a file gives it: the abscissa converted to wavenumbers
// (cm-1), the ordinate in the file's own unit after its factors, both in file order (increasing
// or decreasing). notes says, in whole sentences, what was converted or passed over on the way,
// for the user to check.
struct MeasuredSpectrum {
  std::string title;
  std::vector<double> x;  // cm-1
  std::vector<double> y;
  YUnit y_unit = YUnit::kArbitrary;
  bool percent = false;     // transmittance in percent (0..100) rather than a fraction
  std::string y_unit_text;  // the unit as the file names it, e.g. "TRANSMITTANCE"
  bool sticks = false;      // a peak table: lines at x, not a continuous trace
  std::vector<std::string> notes;
};

// More points than any measured spectrum has: a reader refuses a file with more, so that the
// memory stays bounded whatever the file holds (a DUP count of JCAMP-DX can ask for any number).
inline constexpr std::size_t kMaxMeasuredPoints = 20'000'000;

// The abscissa units that convert to wavenumbers.
enum class XUnit { kWavenumber, kMicrometre, kNanometre };

// A label or a unit compared as JCAMP-DX compares labels: without blanks, '-' or '_', and in
// upper case, so "DATA TYPE", "DATATYPE" and "data_type" are the same.
std::string normalized_label(std::string_view text);

// The abscissa unit that text names ("1/CM", "CM-1", "MICROMETERS", "NANOMETERS", ...), or none.
std::optional<XUnit> x_unit_from_text(std::string_view text);

// The wavenumber of x in unit: 1e4 / x for micrometres, 1e7 / x for nanometres. x must be
// positive for those two.
double to_wavenumber(double x, XUnit unit);

// Sets y_unit, percent and y_unit_text from the unit text a file gives (empty: none given) and
// the ordinates already read, and adds a note where the unit was guessed: TRANSMITTANCE without
// a percent sign is a percentage when its largest value is above 2 (a fraction never is, a
// percentage almost always is).
void set_y_unit(MeasuredSpectrum& spectrum, std::string_view text);

// Whether a data type names an IR or Raman spectrum ("INFRARED SPECTRUM", "RAMAN SPECTRUM",
// "IR PEAK TABLE", ...). Interferograms are not spectra.
bool is_vibrational_data_type(std::string_view text);

// The lowest transmittance that converts to absorbance: 1e-6, absorbance 6. Below it (zero and
// negative values included, which noise in a band that absorbs everything produces) the
// absorbance is clamped to 6 and a note counts the points.
inline constexpr double kLowestTransmittance = 1e-6;

// Converts a transmittance spectrum to absorbance, A = -log10(T) with T as a fraction, clamped
// as kLowestTransmittance says, and notes it. An absorbance spectrum stays as it is. Throws
// ConversionError naming the unit for any other.
void convert_to_absorbance(MeasuredSpectrum& spectrum);

// Reads a decimal number in the C locale: [sign] digits [. digits] [E|e [sign] digits], the
// whole of text. False for anything else, including "nan", "inf" and numbers that overflow.
bool parse_decimal(std::string_view text, double& value);

// What the user chose in a file that holds more than one spectrum: the spectrum of a compound
// JCAMP-DX file (1-based among its IR and Raman spectra; 0: none chosen) and the x and y columns
// of a text file of three or more columns (a 1-based number or the column's heading; empty: none
// chosen, x the first column and y the second).
struct MeasuredChoice {
  int block = 0;
  std::string x_column;
  std::string y_column;
  bool columns_chosen() const { return !x_column.empty() || !y_column.empty(); }
};

// Thrown where a file holds several spectra and none was chosen: the message names them, items
// lists them for a dialog to choose from (the blocks "1: 'title' (line 7)", or the columns'
// headings), in the order of their numbers.
class SpectrumChoiceError : public IoError {
 public:
  enum class Kind { kBlock, kColumns };
  SpectrumChoiceError(const std::string& message, Kind what, std::vector<std::string> choices)
      : IoError(message), kind(what), items(std::move(choices)) {}
  Kind kind;
  std::vector<std::string> items;
};

// A measured quantity as a note prints it: to significant digits, e.g. 0.209814900000026 as
// 0.2098 and 1234.5678 as 1235; whole numbers and shorter values as they are.
std::string note_number(double value, int significant = 4);

// Half a unit of the last digit a number is written with: 0.005 for "0.57", 0.5 for "12", 5E-6
// for "1.5E-5". A header value this far from the data's agrees with them: it was rounded.
double half_last_digit(std::string_view number_text);

// Whether the file's lines end with CR alone (a text file of old Mac OS); its readers then split
// lines there, and say so in a note.
bool has_cr_only_line_ends(const std::string& path);

// The note a reader adds for such a file.
inline constexpr const char* kCrLineEndsNote =
    "The lines end with a carriage return alone (as on old Mac OS), not a line feed: read all the "
    "same.";

// Reads a measured spectrum: JCAMP-DX when the first line that is not blank starts with "##",
// two-column text otherwise. Throws IoError naming the file, the line and what is wrong, and
// SpectrumChoiceError where the file holds several spectra and choice names none.
MeasuredSpectrum read_measured_spectrum(const std::string& path, Progress* progress = nullptr,
                                        const MeasuredChoice& choice = {});

}  // namespace vibspec
