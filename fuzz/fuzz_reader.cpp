// Any file reads into a table of n_freq + 1 rows with the header of its kind, or fails with a
// clear IoError; nothing else may escape. Each input is read as the import reads it, through the
// detector, and once more forced to the reader of one program, chosen by its first byte, so that
// every reader meets every input whatever its banner.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/read/freq_reader.h"
#include "core/read/program_reader.h"
#include "support/memory_file.h"

namespace {

const vibspec::testing::MemoryFile& scratch() {
  static const vibspec::testing::MemoryFile file("vibspec-fuzz-reader");
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vibspec::testing::MemoryFile& file = scratch();
  if (!file.hold(data, size)) return 0;
  // A small read buffer makes every input cross read boundaries, and keeps each run cheap.
  const std::size_t buffer = 64 + (size > 0 ? data[0] : 0) * 16;
  constexpr vibspec::Program kPrograms[] = {
      vibspec::Program::kGaussian, vibspec::Program::kOrca,      vibspec::Program::kQchem,
      vibspec::Program::kNwchem,   vibspec::Program::kPsi4,      vibspec::Program::kGamess,
      vibspec::Program::kMolpro,   vibspec::Program::kTurbomole, vibspec::Program::kMolden};
  const vibspec::Program forced =
      kPrograms[(size > 0 ? data[0] : 0) % (sizeof kPrograms / sizeof kPrograms[0])];
  for (vibspec::ImportKind kind : {vibspec::kIr, vibspec::kRaman}) {
    for (bool force : {false, true}) {
      try {
        const vibspec::FrequencyTable table =
            force ? vibspec::read_program_output(file.path(), kind, forced, buffer)
                  : vibspec::read_frequency_output(file.path(), kind, buffer);
        if (table.n_freq_set < 1 || table.grid.row_count() != table.n_freq + 1) std::abort();
        if (table.grid.cell(0, 0) != "No.") std::abort();
        // The other programs' readers (those that keep a line per cell) give every mode what
        // the kind sums, and name lines within the file. Gaussian tables may have empty cells.
        if (table.origin.cell_lines.empty()) continue;
        for (int row = 1; row <= table.n_freq; ++row) {
          if (table.grid.cell(1, row).empty() || table.grid.cell(5, row).empty()) std::abort();
          for (int col = 0; col < vibspec::TextGrid::kColumns; ++col) {
            if (vibspec::cell_line(table.origin, kind, col, row) > table.origin.last_line) {
              std::abort();
            }
          }
        }
      } catch (const vibspec::IoError&) {
      }
    }
  }
  return 0;
}
