#pragma once

#include <iosfwd>

namespace vibspec {

struct Options;
class TerminalProgress;

// vibspec-cli spectrum FILE [--absorbance]: prints the measured spectrum that FILE holds, for a
// user to check what was read: the header "wavenumber_cm-1<TAB>UNIT" (the file's y unit), then
// one line a point in file order, x in cm-1 and y as the file gives it after its factors
// (absorbance with --absorbance). The notes on what was converted go to err. Returns 0; throws
// AppError.
int run_spectrum(const Options& options, std::ostream& out, std::ostream& err,
                 TerminalProgress* progress);

}  // namespace vibspec
