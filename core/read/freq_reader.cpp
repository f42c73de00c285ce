#include "core/read/freq_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <deque>
#include <string_view>

#include "core/errors.h"
#include "core/message_text.h"
#include "core/read/large_array.h"
#include "core/read/line_reader.h"
#include "core/read/program_reader.h"
#include "core/read/table_builder.h"
#include "core/read/text_form.h"
#include "core/read/token_split.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

// Gaussian prints the modes in groups of up to three (five with HPModes), e.g.
//
//                       1                      2                      3
//                      AU                     BG                     AU
//  Frequencies --     52.7882                83.9373               148.1576
//  Red. masses --      3.2050                 2.4755                 2.0858
//  Frc consts  --      0.0053                 0.0103                 0.0270
//  IR Inten    --      0.0323                 0.0000                 0.3826
//  Raman Activ --     ...        (Raman runs only, then the two depolarisation ratios)
//  Depolar (P) --     ...
//  Depolar (U) --     ...
//
// Only the IR intensity line is recognised by its text; the other lines of a group are taken by
// their distance from it: three before it, and for Raman runs three after it. The label takes
// the first 14 characters of every line, whatever they are.
//
// Programs that write their modes in this layout for other tools to read (xtb's g98.out,
// Turbomole's vib.out) may print a single "Depolar     --" line after the Raman activities; the
// line after it is then the atom header ("Atom AN      X      Y      Z ..."), no value line.
constexpr std::string_view kMarker = "IR Inten    --";
constexpr std::size_t kLabelWidth = 14;
// The lines of a block before its marker.
constexpr int kBeforeMarker = 3;
// The symmetry line ("AU  BG  AU") stands right above the frequencies, one line before the block.
constexpr int kSymmetryBack = kBeforeMarker + 1;
// The last line of a Raman block, three after its marker, looks back at the symmetry line.
static_assert(kSymmetryBack + 3 <= LineReader::kHistory);

bool is_marker(std::string_view trimmed) { return trimmed.substr(0, kMarker.size()) == kMarker; }

// The atoms of the molecule as Gaussian lists them near the start of its output ("NAtoms=   20
// NActive=   20 ..." or "NAtoms=     20 NQM= ..."); 0 when the start holds no such line.
int listed_atoms(std::string_view head) {
  constexpr std::string_view kAtoms = "NAtoms=";
  const std::size_t at = head.find(kAtoms);
  if (at == std::string_view::npos) return 0;
  std::size_t k = at + kAtoms.size();
  while (k < head.size() && head[k] == ' ') ++k;
  int atoms = 0;
  const auto [end, ec] = std::from_chars(head.data() + k, head.data() + head.size(), atoms);
  return ec == std::errc() && end != head.data() + k ? atoms : 0;
}

std::string_view value_part(std::string_view line) {
  std::string_view t = trim(line);
  return t.size() > kLabelWidth ? t.substr(kLabelWidth) : std::string_view{};
}

// A group of lines around one marker line. Its lines are read from the line reader's history
// once the last of them has been read, so a long run of blocks copies no line.
struct Block {
  long long first_line = 0;   // 1-based number of the block's first line
  long long marker_line = 0;  // and of its marker line
};

// The lines of a block as views: up to seven, then the symmetry line above the block.
struct BlockLines {
  std::array<std::string_view, 7> lines;
  std::string_view symmetry;
};

// The characters of a symmetry label: letters, digits, primes and '?', '*'.
constexpr std::array<bool, 256> label_characters() {
  std::array<bool, 256> table{};
  for (char c :
       std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'\"?*")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}
constexpr std::array<bool, 256> kLabelCharacters = label_characters();

class BlockFiller {
 public:
  BlockFiller(ImportKind kind, TextGrid& grid, std::vector<std::int64_t>& row_lines)
      : kind_(kind), lines_per_block_(kind == kIr ? 4 : 7), grid_(grid), row_lines_(row_lines) {}

  int lines_per_block() const { return lines_per_block_; }
  bool raman_activities = false;

  // Writes one complete block into the rows after those of the earlier blocks.
  void fill(long long first_line, const BlockLines& block) {
    if (kind_ == kRaman && trim(block.lines[4]).starts_with("Raman Activ")) raman_activities = true;
    // A block with one depolarisation line ends with it: its ratio goes into column 6, column 7
    // stays empty, and the rows are numbered by its values.
    const int lines_read = kind_ == kRaman && trim(block.lines[5]).starts_with("Depolar") &&
                                   !trim(block.lines[6]).starts_with("Depolar")
                               ? 6
                               : lines_per_block_;
    std::int32_t last_count = 0;
    for (int c = 1; c <= lines_read; ++c) {
      const std::int32_t count =
          split_tokens(value_part(block.lines[static_cast<std::size_t>(c - 1)]), tokens_);
      reserve(row_ + count, first_line);
      for (std::int32_t j = 1; j <= count; ++j) {
        const std::string_view token = tokens_[static_cast<std::size_t>(j - 1)];
        grid_.set_cell(c, row_ + j, token);
        if (kind_ == kIr && c == 4) grid_.set_cell(5, row_ + j, token);
      }
      last_count = count;
    }
    // The rows of a block are numbered by the value count of its last line: the marker line for
    // IR, the third line after it for Raman (the second with one depolarisation line).
    char number[16];
    for (std::int32_t j = 1; j <= last_count; ++j) {
      const auto end = std::to_chars(number, number + sizeof number, row_ + j).ptr;
      grid_.set_cell(0, row_ + j, std::string_view(number, static_cast<std::size_t>(end - number)));
    }
    keep_symmetry(block.symmetry, last_count);
    row_ += last_count;
    lines_set_ = row_;
  }

  // The rows' symmetry labels, origin.symmetry for rows [0, rows]; left empty when no block had
  // any.
  void take_symmetry(std::int32_t rows, std::vector<std::string>& symmetry) const {
    if (!any_symmetry_) return;
    symmetry.clear();
    resize_large(symmetry, static_cast<std::size_t>(rows) + 1);
    const std::size_t known = std::min(labels_.size(), symmetry.size());
    for (std::size_t row = 0; row < known; ++row) {
      const Label& label = labels_[row];
      if (label.length > 0) symmetry[row].assign(label.text.data(), label.length);
    }
  }

 private:
  // Cells past the table's last row are dropped when the table is cut to its final size;
  // rows are added here as the blocks need them, each remembering its block's first line.
  void reserve(std::int32_t last_row, std::int64_t first_line) {
    if (last_row <= lines_set_) return;
    grid_.reserve_rows(last_row + 1);
    const auto rows = static_cast<std::size_t>(last_row) + 1;
    if (row_lines_.size() < rows) {
      resize_large(row_lines_, std::max(rows, 2 * row_lines_.size()), std::int64_t{0});
    }
    for (std::size_t row = static_cast<std::size_t>(lines_set_) + 1; row < rows; ++row) {
      row_lines_[row] = first_line;
    }
    lines_set_ = last_row;
  }

  // One label per mode of the block, each a letter or '?' followed by letters, digits, primes
  // and '?' ("A1", "BU", "?A", "A'", "SGG"); without symmetry the line above the frequencies
  // holds the mode numbers, and then, or for any other line, the rows get no label.
  void keep_symmetry(std::string_view line, std::int32_t count) {
    split_tokens(line, tokens_);
    if (count <= 0 || tokens_.size() != static_cast<std::size_t>(count)) return;
    for (std::string_view t : tokens_) {
      // The line above a block of one mode may be blank (an empty token).
      if (!is_symmetry_label(t, kLabelLength)) return;
    }
    any_symmetry_ = true;
    const auto rows = static_cast<std::size_t>(row_ + count) + 1;
    if (labels_.size() < rows) resize_large(labels_, std::max(rows, 2 * labels_.size()));
    for (std::int32_t j = 1; j <= count; ++j) {
      const std::string_view t = tokens_[static_cast<std::size_t>(j - 1)];
      Label& label = labels_[static_cast<std::size_t>(row_ + j)];
      std::memcpy(label.text.data(), t.data(), t.size());
      label.length = static_cast<unsigned char>(t.size());
    }
  }

  // A label is at most six characters: kept in place, the million labels of a large output
  // are one block of memory instead of a million strings.
  static constexpr std::size_t kLabelLength = 6;
  struct Label {
    std::array<char, kLabelLength> text{};
    unsigned char length = 0;
  };

  ImportKind kind_;
  int lines_per_block_;
  TextGrid& grid_;
  std::vector<std::int64_t>& row_lines_;
  std::vector<std::string_view> tokens_;
  std::vector<Label> labels_;  // [row]
  bool any_symmetry_ = false;
  std::int32_t row_ = 0;
  std::int32_t lines_set_ = 0;  // rows up to this one have their row_lines_ entry
};

// Whether a line holds mode numbers only ("   4   5   6"), as above each block.
bool is_numbers_line(std::string_view line, std::vector<std::string_view>& tokens) {
  split_tokens(line, tokens);
  for (const std::string_view t : tokens) {
    if (mode_number(t) <= 0) return false;
  }
  return true;
}

// Whether the file, whose last line is last_line, ends after the mode block whose last value line
// is block_end but before the blank line that ends its listing: among the block's atom lines, or
// at the mode numbers and symmetry labels of a block whose marker line never came. next_marker
// is where the next block's marker would be, from the spacing of the blocks before; 0 where
// unknown, and then only the lines the reader still holds are looked at.
bool ends_inside_listing(const LineReader& reader, long long last_line, long long block_end,
                         long long next_marker) {
  std::vector<std::string_view> tokens;
  const bool cut_line = !reader.ends_with_line_feed();  // the last line may be any line
  if (next_marker > 0) {
    const long long numbers_line = next_marker - kBeforeMarker - 2;
    if (last_line < numbers_line) return true;
    const long long back = last_line - numbers_line;
    if (back == 0 && cut_line) return true;
    return back <= LineReader::kHistory &&
           is_numbers_line(reader.previous(static_cast<int>(back)), tokens);
  }
  // Without the spacing, the lines the reader still holds must all be of the layout of a block.
  const long long after = last_line - block_end;
  if (after > LineReader::kHistory && !cut_line) return false;
  for (int back = 0; back < after && back <= LineReader::kHistory; ++back) {
    if (back == 0 && cut_line) continue;
    const std::string_view t = trim(reader.previous(back));
    if (t.empty()) return false;
    split_tokens(t, tokens);
    const bool atom_row =
        tokens.size() > 2 && mode_number(tokens[0]) > 0 && mode_number(tokens[1]) >= 0;
    bool labels = true;
    for (const std::string_view label : tokens) labels = labels && is_symmetry_label(label, 8);
    const bool value_line = t.starts_with("Frequencies --") || t.starts_with("Red. masses --") ||
                            t.starts_with("Frc consts  --");
    if (!t.starts_with("Atom") && !atom_row && !labels && !value_line &&
        !is_numbers_line(t, tokens)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool is_symmetry_label(std::string_view text, std::size_t most_length) {
  if (text.empty() || text.size() > most_length) return false;
  const bool starts = std::isalpha(static_cast<unsigned char>(text[0])) != 0 || text[0] == '?';
  if (!starts) return false;
  for (const char c : text) {
    if (!kLabelCharacters[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

const std::vector<std::string>& header_texts(ImportKind kind) {
  static const std::vector<std::string> ir = {
      "No.", "Frequencies", "Red. masses", "Frc consts", "IR Inten", "IR Inten", "N/A", "N/A"};
  static const std::vector<std::string> raman = {"No.",         "Frequencies", "Red. masses",
                                                 "Frc consts",  "IR Inten",    "Raman Activ",
                                                 "Depolar (P)", "Depolar (P)"};
  return kind == kIr ? ir : raman;
}

std::int64_t cell_line(const TableOrigin& origin, ImportKind kind, int col, int row) {
  if (!origin.cell_lines.empty()) {
    if (row < 1 || static_cast<std::size_t>(row) >= origin.cell_lines.size() || col < 0 ||
        col >= TextGrid::kColumns) {
      return 0;
    }
    return origin.cell_lines[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  }
  const std::vector<std::int64_t>& row_lines = origin.row_lines;
  if (row < 1 || static_cast<std::size_t>(row) >= row_lines.size() || col < 1) return 0;
  const std::int64_t first = row_lines[static_cast<std::size_t>(row)];
  if (first == 0) return 0;
  // An IR table's column 5 repeats column 4, the intensity line.
  const int line_in_block = kind == kIr ? std::min(col, 4) : std::min(col, 7);
  return first + line_in_block - 1;
}

FrequencyTable read_frequency_output(const std::string& path, ImportKind kind,
                                     std::size_t buffer_size, Progress* progress) {
  return read_program_output(path, kind, std::nullopt, buffer_size, progress);
}

FrequencyTable read_gaussian_output(const std::string& path, ImportKind kind,
                                    std::size_t buffer_size, Progress* progress) {
  FrequencyTable table;
  BlockFiller filler(kind, table.grid, table.origin.row_lines);
  const int per_block = filler.lines_per_block();
  table.pos_freq_set.push_back(0);  // entry 0 is not used

  LineReader reader(path, buffer_size, progress);
  // A block's lines as views, its last line `end` (which may lie beyond the last line of the
  // file: lines missing read as empty).
  auto lines_of = [&](const Block& block, long long end) {
    const long long now = reader.line_number();
    auto line_at = [&](long long number) {
      return number < 1 || number > now ? std::string_view{}
                                        : reader.previous(static_cast<int>(now - number));
    };
    BlockLines lines;
    for (long long k = block.first_line; k <= end; ++k) {
      lines.lines[static_cast<std::size_t>(k - block.first_line)] = line_at(k);
    }
    lines.symmetry = block.marker_line > kSymmetryBack ? line_at(block.marker_line - kSymmetryBack)
                                                       : std::string_view{};
    return lines;
  };
  std::deque<Block> pending;  // blocks still waiting for lines after their marker
  std::vector<std::string_view> split;
  std::vector<std::string_view> numbers;
  std::string_view line;
  Block last_block;  // the last block filled
  // The mode numbers above the blocks ("   4   5   6"): each block must follow the one before it
  // (a block deleted or repeated in a damaged file), and a block numbered from 1 again starts a
  // new listing. Checked once a block, never once a value.
  struct ListingStart {
    std::int32_t row;     // the table rows before it
    std::int32_t blocks;  // and the marker lines
  };
  std::vector<ListingStart> listings;
  long long last_number = 0;  // the last mode number printed; 0 where unknown
  long long last_marker = 0;
  long long spacing = 0;  // lines from one marker to the next within a listing; 0 where unknown
  auto check_block = [&](long long n, std::int32_t count) {
    // A value line of the block cut short by the end of the file is said by the notes instead.
    if (reader.at_unterminated_end()) return;
    // An "IR Inten" line with fewer values than the frequencies above it would drop modes and
    // renumber the rest.
    const std::string_view frequencies = trim(reader.previous(kBeforeMarker));
    if (frequencies.starts_with("Frequencies --")) {
      const std::int32_t expected = split_tokens(value_part(frequencies), numbers);
      if (expected != count) {
        throw IoError(file_name(path) + ":" + std::to_string(n) + ": Gaussian output: its \"" +
                      std::string(kMarker) + "\" line has " + std::to_string(count) +
                      " values for the " + std::to_string(expected) +
                      " frequencies of its block. Is the file damaged?");
      }
    }
    const std::int32_t printed = split_tokens(reader.previous(kBeforeMarker + 2), numbers);
    const long long first = mode_number(numbers[0]);
    bool numbered = printed == count && first > 0;
    for (std::int32_t k = 1; numbered && k < printed; ++k) {
      numbered = mode_number(numbers[static_cast<std::size_t>(k)]) == first + k;
    }
    if (!numbered) {
      last_number = 0;
      spacing = 0;
      return;
    }
    if (first == 1) {
      if (table.n_freq > 0) listings.push_back({table.n_freq, table.n_freq_set});
      spacing = 0;
    } else if (last_number > 0 && first != last_number + 1) {
      throw IoError(
          file_name(path) + ":" + std::to_string(n - kBeforeMarker - 2) +
          ": Gaussian output: mode " + std::to_string(first) + " follows mode " +
          std::to_string(last_number) + "; " +
          (first <= last_number ? "a mode block is repeated" : "a mode block is missing") +
          ". Is the file damaged?");
    } else if (last_number > 0) {
      spacing = n - last_marker;
    }
    last_number = first + printed - 1;
    last_marker = n;
  };
  // Between mode blocks the reader skips straight to the next marker line.
  while (pending.empty() ? reader.skip_to(kMarker, line) : reader.next(line)) {
    const long long n = reader.line_number();
    const std::string_view trimmed = trim(line);
    if (!is_marker(trimmed) && damaged_by_nul(line, kMarker)) {
      // Passed over, the line would drop its block's modes and renumber the rest. UTF-16 text
      // has a NUL in every other byte and is said to be what it is.
      const std::string form = foreign_text_form(file_head(path));
      if (!form.empty()) throw IoError(file_name(path) + form);
      throw IoError(file_name(path) + ": line " + std::to_string(n) + " is an \"" +
                    std::string(kMarker) + "\" line damaged by NUL bytes: " + quoted(line) +
                    "; its modes cannot be read. Is the file damaged?");
    }
    if (is_marker(trimmed)) {
      const std::int32_t count = split_tokens(value_part(trimmed), split);
      if (n > kBeforeMarker + 2) {
        check_block(n, count);
      } else {
        last_number = 0;
        spacing = 0;
      }
      ++table.n_freq_set;
      table.pos_freq_set.push_back(n);
      table.n_freq += count;
      // A block starts three lines before its marker, or at the first line of the file when the
      // marker stands among the first three lines; its lines are then shifted against the
      // columns.
      pending.push_back(Block{n > kBeforeMarker ? n - kBeforeMarker : 1, n});
    }
    while (!pending.empty() && pending.front().first_line + per_block - 1 <= n) {
      const Block& block = pending.front();
      filler.fill(block.first_line, lines_of(block, block.first_line + per_block - 1));
      last_block = block;
      pending.pop_front();
    }
  }
  const long long last_line = reader.line_number();
  if (table.n_freq_set == 0) {
    const std::string form = foreign_text_form(file_head(path));
    if (!form.empty()) throw IoError(file_name(path) + form);
    throw NoModesError(file_name(path) +
                       ": no vibrational frequencies found (no line starts with \"" +
                       std::string(kMarker) + "\"); is this a Gaussian frequency output?");
  }
  // A file whose end cuts a block: the lines missing read as empty, and a value on the last line
  // may be cut off (0.2634 read as 0.26) without being any less a number.
  const long long last_block_end = last_block.first_line + per_block - 1;
  const Block* cut = !pending.empty() ? &pending.front()
                     : last_block_end == last_line && !reader.ends_with_line_feed() ? &last_block
                                                                                    : nullptr;
  if (cut != nullptr) {
    table.origin.cut_from = cut->first_line;
    table.notes.push_back(file_name(path) + ": the file ends at line " + std::to_string(last_line) +
                          ", inside the mode block of line " + std::to_string(cut->marker_line) +
                          "; its last values may be cut off or missing. Is the output truncated?");
  } else {
    // Or it ends among the lines before a block's marker: that block is not read at all.
    bool noted = false;
    for (int back = 0; back < kBeforeMarker && last_line - back > last_block_end; ++back) {
      const std::string_view t = trim(reader.previous(back));
      if (t.starts_with("Frequencies --") || t.starts_with("Red. masses --") ||
          t.starts_with("Frc consts  --")) {
        table.notes.push_back(file_name(path) + ": the file ends at line " +
                              std::to_string(last_line) + ", inside a mode block before its \"" +
                              std::string(kMarker) +
                              "\" line; the modes of that block are not read. Is the output "
                              "truncated?");
        noted = true;
        break;
      }
    }
    // Or among the atom lines of the last block, or the mode numbers above the next: a blank line
    // ends the listing, and the file may end before it.
    // Only for blocks in the layout of a real output, their mode numbers above them.
    const bool numbered = last_number > 0 && last_block.marker_line == last_marker;
    const bool spaced = numbered && spacing > 0;
    if (!noted && numbered && last_line >= last_block_end &&
        ends_inside_listing(reader, last_line, last_block_end,
                            spaced ? last_marker + spacing : 0)) {
      table.notes.push_back(file_name(path) + ": the file ends at line " +
                            std::to_string(last_line) + ", after the mode block of line " +
                            std::to_string(last_block.marker_line) +
                            " and before the end of its listing: more modes may follow in the "
                            "whole output. Is the output truncated, or its job still running?");
    }
  }
  // Reading beyond the last line yields empty lines.
  for (const Block& block : pending) {
    filler.fill(block.first_line, lines_of(block, block.first_line + per_block - 1));
  }
  // A listing printed again, value for value, is read once: an anharmonic run (Freq=Anharmonic)
  // prints its harmonic modes a second time after the anharmonic analysis, and read twice every
  // band would be twice as high.
  if (!listings.empty()) {
    const std::int32_t rows = listings.front().row;
    bool repeats = table.n_freq == rows * static_cast<std::int32_t>(listings.size() + 1);
    for (std::size_t k = 0; repeats && k < listings.size(); ++k) {
      repeats = listings[k].row == rows * static_cast<std::int32_t>(k + 1);
      for (std::int32_t row = 1; repeats && row <= rows; ++row) {
        for (int col = 1; repeats && col < TextGrid::kColumns; ++col) {
          repeats = table.grid.cell(col, row) == table.grid.cell(col, listings[k].row + row);
        }
      }
    }
    if (repeats) {
      std::string again;
      for (const ListingStart& start : listings) {
        again += (again.empty() ? "" : ", ") +
                 std::to_string(table.pos_freq_set[static_cast<std::size_t>(start.blocks) + 1] -
                                kBeforeMarker);
      }
      table.notes.push_back(
          file_name(path) + ": the " + std::to_string(rows) + " modes from line " +
          std::to_string(table.pos_freq_set[1] - kBeforeMarker) + " are printed again from line" +
          (listings.size() > 1 ? "s " : " ") + again +
          " (an anharmonic run prints its harmonic modes twice): the table holds them once");
      table.n_freq = rows;
      table.n_freq_set = listings.front().blocks;
      table.pos_freq_set.resize(static_cast<std::size_t>(table.n_freq_set) + 1);
    }
  }
  // The atoms the output lists at its start: a table of other than 3N-6 (3N-5) modes is noted.
  const std::string count_note = mode_count_note(table.n_freq, listed_atoms(file_head(path)));
  if (!count_note.empty()) table.notes.push_back(file_name(path) + ": " + count_note);
  table.grid.set_row_count(table.n_freq + 1);
  table.origin.raman_activities = filler.raman_activities;
  table.origin.last_line = last_line;
  table.origin.row_lines.resize(static_cast<std::size_t>(table.n_freq) + 1, 0);
  filler.take_symmetry(table.n_freq, table.origin.symmetry);
  const auto& header = header_texts(kind);
  for (int c = 0; c < TextGrid::kColumns; ++c)
    table.grid.set_cell(c, 0, header[static_cast<std::size_t>(c)]);
  return table;
}

}  // namespace vibspec
