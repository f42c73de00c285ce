#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/text_grid.h"

namespace vibspec {

class Dialogs;

enum ImportKind : std::int32_t { kIr = 0, kRaman = 1 };

// What an import read besides the modes: the program that wrote the file and what it said about
// them. Shown after an import and by the batch command's `table --info`.
struct ReadInfo {
  std::string program;             // "Gaussian", "ORCA", "Q-Chem", ...; empty when not recognised
  std::string version;             // as the output prints it, e.g. "6.0.1"; empty when not printed
  std::string scaling;             // a factor the program already applied to the frequencies
  std::vector<std::string> notes;  // e.g. "read the last of 3 frequency calculations"
};

// Where the rows of a frequency table came from in its file, for messages.
// Line numbers are 64-bit: an output of a long job may pass 2^31 lines.
struct TableOrigin {
  // [row] the file line of the first line of the block that filled the row (0: unknown); the
  // line of a cell follows from its column.
  std::vector<std::int64_t> row_lines;
  bool raman_activities = false;  // some block has a "Raman Activ" line where a Raman run has it
  std::int64_t last_line = 0;     // lines in the file: a block cut by its end reads empty lines
  // The first line of the first block that the end of the file cuts (lines missing, or the last
  // line without its line end); 0 when the file ends after its last block. The values of such a
  // block on the file's last line may be cut off.
  std::int64_t cut_from = 0;
  // [row][col] the file line of each cell, for readers whose cells do not follow from row_lines
  // (every program but Gaussian); empty otherwise.
  std::vector<std::array<std::int64_t, TextGrid::kColumns>> cell_lines;
  ReadInfo info;
};

// The sampled spectra and the ranges derived with them. A command computes a new set into the
// workspace's spare set and swaps it in only when it has succeeded, so the buffers are reused.
struct Spectra {
  std::vector<double> x_calc;   // abscissae of the sample grid, cm-1
  std::vector<double> y_calc;   // spectrum 1
  std::vector<double> y2_calc;  // spectrum 2
  std::vector<double> y3_calc;  // difference spectrum
  double dxmin = 0, dxmax = 0;  // first and last abscissa of the grid
  double dymin = 0, dymax = 0;  // smallest and largest sample value considered for the plot
  double gxmin = 0, gxmax = 0;  // plot x range
  double gymin = 0, gymax = 0;  // plot y range
};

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
  bool dirinfo_write_reported = false;      // a failing directory memory is said once per run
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
