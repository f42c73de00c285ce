#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/read/table_origin.h"
#include "core/text_grid.h"

namespace vibspec {

class Progress;

// The frequency table of one output, as an import leaves it.
struct FrequencyTable {
  TextGrid grid;                           // row 0 the header texts, rows 1..n_freq the modes
  std::int32_t n_freq = 0;                 // modes: the tokens of every marker line's values
  std::int32_t n_freq_set = 0;             // marker lines ("IR Inten    --")
  std::vector<std::int64_t> pos_freq_set;  // 1-based line numbers of the marker lines, from [1]
  TableOrigin origin;                      // where the rows came from in the file
  // What the user should know about a table that was read, e.g. that the file ends inside a mode
  // block; each names the file. The import shows them with its "Task Completed!".
  std::vector<std::string> notes;
};

// The file line a cell of a table came from; 0 when unknown.
std::int64_t cell_line(const TableOrigin& origin, ImportKind kind, int col, int row);

// Whether text can be the irreducible representation an output prints for a mode ("BU", "A1'",
// "?A"): a letter or '?' first, then letters, digits, primes, '?' and '*', at most most_length
// characters.
bool is_symmetry_label(std::string_view text, std::size_t most_length);

// Header texts of the eight columns for an import of the given kind.
const std::vector<std::string>& header_texts(ImportKind kind);

// Reads the normal modes of a frequency output of any program that vibspec reads, recognised from
// the output itself (see program_reader.h); files of no recognised program are read as Gaussian
// outputs. Throws IoError naming the file when it cannot be read, shrinks while it is read, holds
// no modes (saying so when it is UTF-16 text or has CR line ends only) or has a marker line damaged
// by NUL bytes. buffer_size only sets where the reads fall; tests make it small to cross every
// boundary. progress, when given, hears the share of the file's bytes read and may cancel.
FrequencyTable read_frequency_output(const std::string& path, ImportKind kind,
                                     std::size_t buffer_size = 1 << 20,
                                     Progress* progress = nullptr);

// A file read as a Gaussian output that holds no mode block.
class NoModesError : public IoError {
 public:
  using IoError::IoError;
};

// Reads the normal modes of a Gaussian frequency output in one streaming pass. Throws
// NoModesError when the file holds no mode block, IoError when it cannot be read.
FrequencyTable read_gaussian_output(const std::string& path, ImportKind kind,
                                    std::size_t buffer_size = 1 << 20,
                                    Progress* progress = nullptr);

}  // namespace vibspec
