/*
 * Writes the computed spectra for other programs. shown_samples uses a binary search on the rising
 * grid to find the index range of samples inside the shown wavenumber window. write_samples_csv
 * writes that range as a CSV table, and write_jcamp writes it as a JCAMP-DX spectrum, both through
 * an AtomicFile. Both format every number with exact, so the text reads back to the same double
 * with a point as the decimal separator. Comments and titles go through one_line, so they cannot
 * split a line.
 */
#include "core/save/data_export.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "core/errors.h"
#include "core/save/atomic_file.h"
#include "core/save/one_line.h"
#include "core/spectrum/shown_scores.h"

namespace vibspec {
namespace {

constexpr std::size_t kJcampLineLength = 80;

// The shortest text that reads back to value ("1e-05", "2126", "-0.1"), as JCAMP-DX AFFN and CSV
// readers take it.
std::string_view exact(char (&buffer)[32], double value) {
  // Without a format argument, to_chars picks the shortest form that round-trips, independent of
  // locale. The returned view points into buffer, so it holds only until the next call reuses that
  // buffer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}

}  // namespace

SampleRange shown_samples(const Spectra& spectra) {
  const std::vector<double>& x = spectra.x_calc;
  // min and max let gxmin and gxmax come in either order, as for a reversed axis.
  const double lo = std::min(spectra.gxmin, spectra.gxmax);
  const double hi = std::max(spectra.gxmin, spectra.gxmax);
  // The grid rises.
  const auto first = std::lower_bound(x.begin(), x.end(), lo);
  // Searching from first makes hi inclusive: with x = {400, 401, 402}, gxmin 402 and gxmax 400.5,
  // first is 1 and last is 3, so the range keeps 401 and 402.
  const auto last = std::upper_bound(first, x.end(), hi);
  return {static_cast<std::size_t>(first - x.begin()), static_cast<std::size_t>(last - x.begin())};
}

void write_samples_csv(AtomicFile& file, const Spectra& spectra, int nspec, SampleRange range,
                       const MeasuredTrace* measured, const std::vector<std::string>& comments) {
  // The S2 and difference columns, and the reads of y2_calc and y3_calc, happen only in this case.
  const bool two = nspec >= 2;
  std::vector<std::optional<double>> measured_values;
  // A peak table leaves measured_values empty, so its column stays blank on every line.
  if (measured != nullptr && !measured->sticks) {
    try {
      // Element k holds the measured value at sample range.first + k, or nothing where the trace
      // does not reach.
      measured_values =
          interpolate_rising(scoring_trace(*measured), spectra.x_calc, range.first, range.last);
    } catch (const ConversionError& error) {
      // Rethrown with the target and the measured file named, so the message says which save and
      // which input failed.
      throw ConversionError("cannot write " + file.target() + ": " + measured->path + ": " +
                            error.what());
    }
  }
  for (const std::string& comment : comments) file.write("# " + one_line(comment) + "\r\n");
  std::string header = two ? "wavenumber_cm-1,S1,S2,difference" : "wavenumber_cm-1,S1";
  if (measured != nullptr) header += ",measured";
  file.write(header + "\r\n");
  char buffer[32];
  std::string line;
  for (std::size_t i = range.first; i < range.last; ++i) {
    line.assign(exact(buffer, spectra.x_calc[i]));
    line += ',';
    line += exact(buffer, spectra.y_calc[i]);
    if (two) {
      line += ',';
      line += exact(buffer, spectra.y2_calc[i]);
      line += ',';
      line += exact(buffer, spectra.y3_calc[i]);
    }
    if (measured != nullptr) {
      line += ',';
      // at is the index into measured_values; the comma is written even when the cell is empty,
      // which keeps the column count fixed.
      const std::size_t at = i - range.first;
      if (at < measured_values.size() && measured_values[at]) {
        line += exact(buffer, *measured_values[at]);
      }
    }
    line += "\r\n";
    file.write(line);
  }
}

void write_jcamp(AtomicFile& file, const std::vector<double>& x, const std::vector<double>& y,
                 SampleRange range, const JcampText& text) {
  // Checked before any byte is written, so an empty or out-of-bounds range leaves the file
  // untouched.
  if (range.last <= range.first || range.last > x.size() || range.last > y.size()) {
    throw IoError("cannot write " + file.target() + ": no samples in the shown range");
  }
  const std::size_t n = range.last - range.first;
  const double first_x = x[range.first];
  const double last_x = x[range.last - 1];
  char buffer[32];
  std::string head;
  head += "##TITLE=" + one_line(text.title) + "\r\n";
  head += "##JCAMP-DX=5.01\r\n";
  head +=
      std::string("##DATA TYPE=") + (text.raman ? "RAMAN SPECTRUM" : "INFRARED SPECTRUM") + "\r\n";
  head += "##ORIGIN=computed\r\n##OWNER=\r\n";
  for (const std::string& comment : text.comments) head += "$$ " + one_line(comment) + "\r\n";
  head += "##XUNITS=1/CM\r\n##YUNITS=ARBITRARY UNITS\r\n##XFACTOR=1\r\n##YFACTOR=1\r\n";
  head += "##FIRSTX=" + std::string(exact(buffer, first_x)) + "\r\n";
  head += "##LASTX=" + std::string(exact(buffer, last_x)) + "\r\n";
  // Only with two or more points, since n - 1 would be zero; for 400 to 4000 with 3601 samples the
  // step is 1.
  if (n > 1) {
    head +=
        "##DELTAX=" + std::string(exact(buffer, (last_x - first_x) / static_cast<double>(n - 1))) +
        "\r\n";
  }
  head += "##NPOINTS=" + std::to_string(n) + "\r\n";
  head += "##FIRSTY=" + std::string(exact(buffer, y[range.first])) + "\r\n";
  head += "##XYDATA=(X++(Y..Y))\r\n";
  file.write(head);
  // Each line: the abscissa of its first ordinate, then as many ordinates as fit in 80
  // characters, blank-separated.
  std::string line;
  std::size_t i = range.first;
  while (i < range.last) {
    // The line begins with the abscissa of its first ordinate, as X++(Y..Y) requires, so each new
    // line restarts at x[i].
    line.assign(exact(buffer, x[i]));
    do {
      const std::string_view value = exact(buffer, y[i]);
      // The space test lets the first ordinate onto a line even when it alone passes 80
      // characters, so every pass of the outer loop advances i and the loop ends.
      if (line.size() + 1 + value.size() > kJcampLineLength &&
          line.find(' ') != std::string::npos) {
        break;
      }
      line += ' ';
      line += value;
      ++i;
    } while (i < range.last);
    line += "\r\n";
    file.write(line);
  }
  // Written after the last data line, however many lines the loop produced.
  file.write("##END=\r\n");
}

}  // namespace vibspec
