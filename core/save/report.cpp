#include "core/save/report.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/ports.h"
#include "core/read/num_text.h"
#include "core/save/atomic_file.h"
#include "core/save/one_line.h"
#include "core/save/save_door.h"
#include "core/spectrum/frequency_scale.h"
#include "core/text_grid.h"

namespace vibspec {
namespace {

constexpr std::string_view kEol = "\r\n";

// sf = weight * percentage / 100: the weight read as an extended number, the product first, in
// extended precision, stored as a double.
double scaling_factor(const char* control, const std::string& weight_text,
                      const SpinControl& percentage, char separator) {
  const long double weight = named_long_double(weight_text, control, separator);
  const long double product = weight * static_cast<long double>(percentage.value());
  const double factor = static_cast<double>(product / 100.0L);
  if (!std::isfinite(factor)) {
    throw FloatError(std::string(control) + ": floating point overflow in the scaling factor");
  }
  return factor;
}

void write_line(AtomicFile& file, std::string_view text) {
  file.write(text);
  file.write(kEol);
}

void report_progress(Progress* progress, double fraction) {
  if (progress != nullptr && !progress->advance(fraction)) throw CancelledError();
}

}  // namespace

void write_report(const std::string& path, const Workspace& ws, const Controls& controls,
                  Progress* progress) {
  // Both factors come first: a weight that is no number stops the save before any file is
  // touched.
  check_report(ws, controls);
  SaveDoor door(read_files(ws));
  write_report_to(door.open(path), ws, controls, progress);
  door.commit();
}

std::vector<SaveInput> read_files(const Workspace& ws) {
  std::vector<SaveInput> files{ws.FileDum[0], ws.FileDum[1], ws.FileDum[2]};
  if (ws.measured) files.emplace_back(ws.measured->path, "measured spectrum");
  return files;
}

void check_report(const Workspace& ws, const Controls& controls) {
  scaling_factor("Edit1", controls.Edit1, controls.SpinEdit2, ws.separator);
  scaling_factor("Edit2", controls.Edit2, controls.SpinEdit2, ws.separator);
}

void write_report_to(AtomicFile& file, const Workspace& ws, const Controls& controls,
                     Progress* progress) {
  const char separator = ws.separator;
  const double sf1 = scaling_factor("Edit1", controls.Edit1, controls.SpinEdit2, separator);
  const double sf2 = scaling_factor("Edit2", controls.Edit2, controls.SpinEdit2, separator);

  std::string text;
  // Scaled frequencies are said at the end of the first line, so that the file lines, the column
  // heads and the samples stay on the lines where a reader of an unscaled report finds them.
  write_line(file, "Calculated using the following two Gaussian log files." +
                       report_scale_text(ws.frequency_scale, ws.nspec, separator));
  // A file name may hold any byte but '/' and NUL; CR, LF and TAB would break the report's lines
  // and fields, so they are written as spaces.
  text = "First  File: " + one_line(ws.FileDum[1]) + "   Scaling Factor (sf1) = ";
  append_number_text(text, sf1, separator);
  write_line(file, text);
  text = "Second File: " + one_line(ws.FileDum[2]) + "   Scaling Factor (sf2) = ";
  append_number_text(text, sf2, separator);
  write_line(file, text);
  write_line(file, "Subtraction = sf1*Spectrum(1) + sf2*Spectrum(2)");
  write_line(file, "Wavenumber (cm-1)\tSpectrum(1)\tSpectrum(2)\tSubtraction");

  // The window 0..4000 cm-1 with 0.001 of tolerance on each side, both bounds excluded. Every
  // double compares with these bounds as it would with their extended-precision values.
  constexpr double kLow = -0.001;
  constexpr double kHigh = 4000.001;
  const Spectra& s = ws.spectra;
  const std::size_t n = s.x_calc.size();
  // While slot 2 is empty its spectrum and the difference may hold no samples: they are zero.
  auto at = [](const std::vector<double>& y, std::size_t i) { return i < y.size() ? y[i] : 0.0; };
  const std::size_t block = std::max<std::size_t>(n / 32 + 1, std::size_t{1} << 16);
  char line[4 * (kMaxNumberText + 1) + 2];
  for (std::size_t start = 0; start < n; start += block) {
    report_progress(progress, static_cast<double>(start) / static_cast<double>(n));
    const std::size_t end = std::min(n, start + block);
    for (std::size_t i = start; i < end; ++i) {
      const double x = s.x_calc[i];
      if (!(x > kLow && x < kHigh)) continue;
      char* p = write_number_text(line, x, separator);
      *p++ = '\t';
      p = write_number_text(p, at(s.y_calc, i), separator);
      *p++ = '\t';
      p = write_number_text(p, at(s.y2_calc, i), separator);
      *p++ = '\t';
      p = write_number_text(p, at(s.y3_calc, i), separator);
      *p++ = '\r';
      *p++ = '\n';
      file.write(std::string_view(line, static_cast<std::size_t>(p - line)));
    }
  }

  for (std::size_t table = 1; table <= 2; ++table) {
    file.write("\r\n\r\n\r\n");
    write_line(file, "Computed vibrational frequencies taken from: " + one_line(ws.FileDum[table]));
    file.write(kEol);
    write_tsv(table == 1 ? ws.StringGrid1 : ws.StringGrid2, kEol,
              [&file](std::string_view bytes) { file.write(bytes); });
  }
  report_progress(progress, 1.0);
}

}  // namespace vibspec
