#include "cli/spectrum_command.h"

#include <ostream>
#include <string>

#include "cli/options.h"
#include "cli/terminal_progress.h"
#include "core/errors.h"
#include "core/read/measured_spectrum.h"
#include "core/read/num_text.h"
#include "core/save/save_door.h"

namespace vibspec {

int run_spectrum(const Options& options, std::ostream& out, std::ostream& err,
                 TerminalProgress* progress) {
  MeasuredSpectrum spectrum =
      read_measured_spectrum(options.files[0], progress, options.measured_choice);
  if (options.absorbance) {
    try {
      convert_to_absorbance(spectrum);
    } catch (const ConversionError& error) {
      throw ConversionError(options.files[0] + ": --absorbance: " + error.what());
    }
  }
  if (progress != nullptr) progress->clear();
  for (const std::string& note : spectrum.notes) err << "note: " << note << '\n';
  // Written in pieces of about 1 MiB, each checked, so a spectrum of millions of points needs no
  // second copy in memory and a full disk or a closed pipe stops the command at once.
  std::string text = "wavenumber_cm-1\t" + spectrum.y_unit_text + "\n";
  char number[2 * kMaxNumberText + 2];
  for (std::size_t i = 0; i < spectrum.x.size(); ++i) {
    char* end = write_number_text(number, spectrum.x[i], '.');
    *end++ = '\t';
    end = write_number_text(end, spectrum.y[i], '.');
    *end++ = '\n';
    text.append(number, end);
    if (text.size() >= (1u << 20)) {
      write_checked(out, text, "the spectrum");
      text.clear();
    }
  }
  write_checked(out, text, "the spectrum");
  return 0;
}

}  // namespace vibspec
