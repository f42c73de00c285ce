#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/picture/overlay.h"
#include "core/read/table_origin.h"
#include "core/spectrum/raman_intensity.h"
#include "core/spectrum/spectra.h"
#include "core/text_grid.h"

namespace vibspec {

class Dialogs;

// The state that every command shares. One instance lives as long as the program.
struct Workspace {
  std::array<std::string, 4> FileDum;  // [0] latest accepted import, [1] slot 1, [2] slot 2
  std::string dirinfo0;                // start-up directory, empty when it cannot be determined
  std::string dirinfo;                 // last used data directory, empty when none is known
  Spectra spectra;
  Spectra spare;  // buffers for the next command's results
  std::int32_t gheight = 0, gwidth = 0;
  std::int32_t nspec = 0;       // spectrum slots in use, 0..2
  std::int32_t n_freq_set = 0;  // marker lines of the latest import
  std::int32_t n_freq = 0;      // modes of the latest import
  std::vector<std::int64_t> pos_freq_set;
  std::int32_t vib_type = kIr;  // import kind of the first spectrum
  TextGrid StringGrid1{5};
  TextGrid StringGrid2{5};
  std::array<TableOrigin, 3> origin;        // [slot] of StringGrid1 and StringGrid2
  std::array<std::string, 2> import_range;  // Xmin and Xmax as the latest import wrote them
  char separator = '.';                     // the locale's decimal separator
  // The frequency scale factors that spectra were computed with.
  std::array<double, 2> frequency_scale = {1.0, 1.0};
  // The laser of the Raman intensities that spectra were computed as; none for activities and IR.
  std::optional<RamanLaser> raman_intensity;
  // Whether spectra were computed with the imaginary modes left out.
  bool imaginary_left_out = false;
  bool dirinfo_write_reported = false;    // a failing directory memory is said once per run
  std::optional<MeasuredTrace> measured;  // the view's measured spectrum, when one is shown
};

// Sets dirinfo0 to the current directory and reads the first line of "dirinfo" there. A missing,
// unreadable, binary or directory "dirinfo" leaves dirinfo empty: the program still starts. A
// current directory that cannot be determined leaves dirinfo0 empty: there is no memory file.
// Returns a note for the user when the file exists but could not be used.
std::optional<std::string> workspace_startup(Workspace& ws);

// Refuses an import of the other kind while a slot is in use; shows the refusal and returns false.
bool admission_check(const Workspace& ws, ImportKind kind, Dialogs& dialogs);

// The directory the file dialogs start in: dirinfo when known, else the start-up directory.
std::string initial_directory(const Workspace& ws);

// The slot an accepted import fills: nspec + 1, or 2 again after the re-reading message.
std::int32_t next_slot(const Workspace& ws, Dialogs& dialogs);

// The directory part of a path: up to its last '/', the root keeping its separator; a bare name
// gives "".
std::string directory_part(const std::string& path);

// dirinfo := the directory of path, the current directory follows, and the directory memory file
// is rewritten atomically. A memory file that cannot be written, or that has no directory to live
// in, is said once and does not stop the command.
void remember_directory(Workspace& ws, const std::string& path, Dialogs& dialogs);

}  // namespace vibspec
