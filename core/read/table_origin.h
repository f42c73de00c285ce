#pragma once

// What a read hands on besides the table's cells: the kind of import, the program that wrote
// the file, and where each row came from, for messages.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text_grid.h"

namespace vibspec {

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
  // [row] the irreducible representation of the mode as the output prints it ("A1", "BU", "?A");
  // "" where it prints none. Empty when the output prints no symmetry at all. Kept beside the
  // table, never in it: the mode tables show the eight columns only.
  std::vector<std::string> symmetry;
  ReadInfo info;
};

}  // namespace vibspec
