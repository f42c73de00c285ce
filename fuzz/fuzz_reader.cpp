// Any file reads into a table of n_freq + 1 rows with the header of its kind, or fails with a
// clear IoError; nothing else may escape. Each input is read as the import reads it, through the
// detector, and once more forced to the reader of one program, chosen by its first byte, so that
// every reader meets every input whatever its banner.
//
// A strict prefix of an input that reads, as a copy of a running job's output is cut, reads as
// the same table, is refused, or says in a note the whole file does not have that it may be cut:
// never a different table without a word.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/read/freq_reader.h"
#include "core/read/program_detect.h"
#include "core/read/program_reader.h"
#include "support/memory_file.h"

namespace {

const vibspec::testing::MemoryFile& scratch() {
  static const vibspec::testing::MemoryFile file("vibspec-fuzz-reader");
  return file;
}

// The cells of a table and every note, the Gaussian reader's and the others'; refused: empty.
struct Reading {
  bool read = false;
  std::string cells;
  std::vector<std::string> notes;
};

Reading reading_of(const std::string& path, vibspec::ImportKind kind, std::size_t buffer) {
  Reading r;
  try {
    const vibspec::FrequencyTable table = vibspec::read_frequency_output(path, kind, buffer);
    for (int row = 0; row <= table.n_freq; ++row) {
      for (int col = 0; col < vibspec::TextGrid::kColumns; ++col) {
        r.cells += table.grid.cell(col, row);
        r.cells += '\t';
      }
      r.cells += '\n';
    }
    r.notes = table.notes;
    r.notes.insert(r.notes.end(), table.origin.info.notes.begin(), table.origin.info.notes.end());
    r.read = true;
  } catch (const vibspec::IoError&) {
  }
  return r;
}

// Whether the whole input may hold more than one frequency calculation: a prefix may then hold
// the earlier one whole, and read it as rightly as the whole file reads the later.
bool more_than_one_calculation(const Reading& whole, const std::uint8_t* data, std::size_t size) {
  for (const std::string& note : whole.notes) {
    if (note.find("frequency calculations") != std::string::npos ||
        note.find("printed again") != std::string::npos) {
      return true;
    }
  }
  // Gaussian numbers each listing's modes from 1: a second "1" above a block, a second listing.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int listings = 0;
  for (std::size_t at = 0; (at = text.find("\n", at)) != std::string_view::npos; ++at) {
    std::size_t k = at + 1;
    while (k < text.size() && text[k] == ' ') ++k;
    if (k < text.size() && text[k] == '1' &&
        (k + 1 == text.size() || text[k + 1] == ' ' || text[k + 1] == '\n' ||
         text[k + 1] == '\r')) {
      ++listings;
    }
  }
  return listings > 1;
}

// Whether every Gaussian block ("IR Inten    --" line) has the mode numbers of a real output five
// lines above it: the reader tells where such a listing ends, and blocks without them keep the
// old rule (a file may end after any whole block).
bool every_block_numbered(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> lines;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string_view line = lines[k];
    while (!line.empty() && static_cast<unsigned char>(line.front()) <= ' ') line.remove_prefix(1);
    if (!line.starts_with("IR Inten    --")) continue;
    if (k < 5) return false;
    bool digits = false;
    for (const char c : lines[k - 5]) {
      if (c >= '0' && c <= '9') {
        digits = true;
      } else if (c != ' ' && c != '\r') {
        return false;
      }
    }
    if (!digits) return false;
  }
  return true;
}

void check_prefix(const vibspec::testing::MemoryFile& file, const std::uint8_t* data,
                  std::size_t size, std::size_t buffer) {
  if (size < 2) return;
  const auto detected = vibspec::detect_program(file.path());
  if ((!detected || detected->program == vibspec::Program::kGaussian) &&
      !every_block_numbered(data, size)) {
    return;
  }
  const vibspec::ImportKind kind = data[size - 1] % 2 == 0 ? vibspec::kIr : vibspec::kRaman;
  const Reading whole = reading_of(file.path(), kind, buffer);
  if (!whole.read || more_than_one_calculation(whole, data, size)) return;
  // Cut at a place the last byte chooses, and at the line end before it.
  std::size_t cut = 1 + (static_cast<std::size_t>(data[size - 1]) * (size - 1)) / 256;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      while (cut > 1 && data[cut - 1] != '\n') --cut;
    }
    if (!file.hold(data, cut)) return;
    const Reading prefix = reading_of(file.path(), kind, buffer);
    if (prefix.read && prefix.cells != whole.cells) {
      const bool said = std::any_of(prefix.notes.begin(), prefix.notes.end(), [&](const auto& n) {
        return std::find(whole.notes.begin(), whole.notes.end(), n) == whole.notes.end();
      });
      if (!said) std::abort();
    }
  }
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
  check_prefix(file, data, size, buffer);
  return 0;
}
