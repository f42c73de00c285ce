/*
 * Collects the modes of one or more frequency calculations in a program's output into the columns
 * of a frequency table, then builds the table from the last complete one. For each calculation a
 * reader calls begin_listing, then add_mode with set, set_block_row, set_symmetry and number_mode,
 * then end_listing or end_listing_cut. finish comes last: it checks the kept listing, adds notes
 * and hands over its cells. Two Listing buffers are used: current_ is being filled and complete_
 * is the last finished one. They are swapped rather than copied. The free functions split lines
 * into words and check and parse the numbers the readers find.
 */
#include "core/read/table_builder.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/errors.h"
#include "core/read/token_split.h"

namespace vibspec {
namespace {

// column() returns this for a field the kind's table has no column for; set and has then ignore
// the field.
constexpr int kNoColumn = -1;

}  // namespace

TableBuilder::TableBuilder(const ReadRequest& request) : path_(request.path), kind_(request.kind) {
  // A name from detection wins; otherwise the name of the detected program is used.
  info_.program = request.detection.name.empty()
                      ? std::string(program_name(request.detection.program))
                      : request.detection.name;
  info_.version = request.detection.version;
  // E.g. program "ORCA" and version "6.0.1" give "ORCA 6.0.1"; without a version the label is the
  // program alone, with no trailing space.
  label_ = info_.program + (info_.version.empty() ? "" : " " + info_.version);
}

void TableBuilder::begin_listing(long long line) {
  // A new heading while a listing with modes is still open leaves that listing unfinished; its
  // first line goes to cut_line_ so finish can say a calculation was cut off. An open listing
  // without modes is dropped without a note.
  if (open_ && current_.modes > 0) cut_line_ = current_.first_line;
  current_.clear();
  current_.first_line = line;
  open_ = true;
  // Counts every listing begun, including those later dropped.
  ++begun_;
}

void TableBuilder::end_listing() {
  if (!open_) return;
  open_ = false;
  // A listing without modes is discarded, so complete_ keeps the earlier one.
  if (current_.modes == 0) return;
  // The listing given up keeps its memory for the next one: an output repeated many times (a
  // scan) allocates its table once.
  std::swap(complete_, current_);
  // After the swap current_ holds the previous complete listing; clear() empties it for reuse.
  current_.clear();
  ++complete_count_;
  // A complete listing read after a cut one supersedes it, so the cut note is withdrawn.
  cut_line_ = 0;
}

void TableBuilder::end_listing_cut(long long line) {
  if (!open_) return;
  if (current_.modes == 0 || complete_count_ > 0) {
    // An earlier calculation read whole is worth more than the part of a later one: it is the
    // table, and the notes say that a later one is cut off. Without modes the cut listing is
    // nothing to fall back on either.
    cut_line_ = current_.first_line;
    open_ = false;
    current_.clear();
    return;
  }
  // Reached only when no earlier listing is complete: the partial one becomes complete_, and
  // cut_at makes finish note that more modes may follow.
  current_.cut_at = line;
  end_listing();
}

void TableBuilder::number_mode(long long printed, long long line) {
  // E.g. last number 4: printed 6 fails as "modes are missing", printed 4 as "a mode is repeated".
  // While numbered is false any number is accepted.
  if (current_.numbered && printed != current_.last_number + 1) {
    fail(line, label_ + " output: mode " + std::to_string(printed) + " follows mode " +
                   std::to_string(current_.last_number) + "; " +
                   (printed <= current_.last_number ? "a mode is repeated" : "modes are missing") +
                   ". Is the file damaged?");
  }
  current_.numbered = true;
  current_.last_number = printed;
}

void TableBuilder::set_atoms(int atoms) { current_.atoms = atoms; }

void TableBuilder::note_cut_heading(std::string_view last_line, long long line,
                                    std::string_view heading) {
  // Leading blanks are skipped, so an indented "  Normal Mo" still matches the heading "Normal
  // Modes".
  std::size_t start = 0;
  while (start < last_line.size() && (last_line[start] == ' ' || last_line[start] == '\t')) ++start;
  const std::string_view text = last_line.substr(start);
  // Only when no listing is open: an open one is already noted as cut by finish.
  if (open_ || !heading.starts_with(text)) return;
  info_.notes.push_back("the file ends at line " + std::to_string(line) +
                        " without a line end, in a line that may begin a later frequency "
                        "calculation (\"" +
                        std::string(text) +
                        "\"): its modes are not read. Is the output truncated, or its job still "
                        "running?");
}

void TableBuilder::Listing::clear() {
  // Row 0 stays in grid and lines alike; modes occupy rows 1..modes, and row 0 becomes the header
  // in finish.
  grid.set_row_count(1);
  grid.clear_cells();
  lines.assign(1, {});
  symmetry.clear();
  modes = 0;
  first_line = 0;
  last_set_line = 0;
  last_number = 0;
  numbered = false;
  cut_at = 0;
  atoms = 0;
}

int TableBuilder::add_mode() {
  // modes is also the row of the new mode, so its index is row - 1. E.g. the first call makes
  // modes 1, asks for two rows (header plus row 1) and returns 0.
  const int row = ++current_.modes;
  current_.grid.reserve_rows(row + 1);
  current_.lines.emplace_back();
  return row - 1;
}

void TableBuilder::set_symmetry(int mode, std::string_view label) {
  // Point-group labels are a few characters ("A1G", "B3U''"); anything longer is no label.
  constexpr std::size_t kLongestLabel = 8;
  // An out-of-range mode or a word that is no label is ignored rather than failing the read.
  if (mode < 0 || mode >= current_.modes || !is_symmetry_label(label, kLongestLabel)) return;
  const auto at = static_cast<std::size_t>(mode);
  // The vector grows only as far as the highest mode given a label; finish pads it to every row.
  if (current_.symmetry.size() <= at) current_.symmetry.resize(at + 1);
  current_.symmetry[at] = label;
}

// Columns follow the Gaussian table. The Raman-only fields map to kNoColumn in an IR read, so
// their values are dropped there.
int TableBuilder::column(Field field) const {
  switch (field) {
    case Field::kFrequency:
      return 1;
    case Field::kReducedMass:
      return 2;
    case Field::kForceConstant:
      return 3;
    case Field::kIrIntensity:
      return 4;
    case Field::kRamanActivity:
      return kind_ == kRaman ? 5 : kNoColumn;
    case Field::kDepolarP:
      return kind_ == kRaman ? 6 : kNoColumn;
    case Field::kDepolarU:
      return kind_ == kRaman ? 7 : kNoColumn;
  }
  return kNoColumn;
}

void TableBuilder::set(int mode, Field field, std::string_view text, long long line) {
  const int col = column(field);
  if (col == kNoColumn || mode < 0 || mode >= current_.modes) return;
  // Row 0 is the header, so mode m fills row m + 1 of both grid and lines.
  const auto row = static_cast<std::size_t>(mode) + 1;
  current_.grid.set_cell(col, mode + 1, text);
  current_.lines[row][static_cast<std::size_t>(col)] = static_cast<std::int64_t>(line);
  // finish compares this with the file's last line to tell whether values came from an
  // unterminated last line.
  current_.last_set_line = std::max(current_.last_set_line, line);
  // An IR table sums column 5, which repeats the IR intensity as Gaussian's IR reading does.
  if (field == Field::kIrIntensity && kind_ == kIr) {
    current_.grid.set_cell(5, mode + 1, text);
    current_.lines[row][5] = static_cast<std::int64_t>(line);
  }
}

void TableBuilder::set_block_row(const RowLabel& label, const std::vector<std::string_view>& words,
                                 int first, int count, long long line, bool imaginary_suffix) {
  // The words after the label must number exactly count. E.g. a two-word label in a block of 3
  // modes needs 5 words.
  if (words.size() != label.words + static_cast<std::size_t>(count)) {
    fail(line, label_ + " output: '" + std::string(label.text) + "' line with " +
                   std::to_string(words.size() - label.words) + " values in a block of " +
                   std::to_string(count) + " modes");
  }
  std::string imaginary;
  for (int k = 0; k < count; ++k) {
    std::string_view value = words[label.words + static_cast<std::size_t>(k)];
    // E.g. "52.1i" becomes "-52.1". The buffer is declared outside the loop, so it is reused
    // across values.
    if (imaginary_suffix && value.ends_with('i')) {
      imaginary.assign(1, '-');
      imaginary.append(value.data(), value.size() - 1);
      value = imaginary;
    }
    // The check comes after the suffix is rewritten, so "52.1i" passes as "-52.1".
    if (!is_number(value)) {
      fail(line, label_ + " output: '" + std::string(value) + "' in the '" +
                     std::string(label.text) + "' line is not a number");
    }
    set(first + k, label.field, value, line);
  }
}

bool TableBuilder::has(int mode, Field field) const {
  const int col = column(field);
  if (col == kNoColumn || mode < 0 || mode >= current_.modes) return false;
  return !current_.grid.cell(col, mode + 1).empty();
}

void TableBuilder::fail(long long line, const std::string& what) const {
  // The message reads path, line and text, e.g. "out.log:120: ...".
  throw IoError(path_ + ":" + std::to_string(line) + ": " + what);
}

FrequencyTable TableBuilder::finish(long long last_line, bool line_feed_at_end) {
  // A listing still open at the end of the file is cut off, even when the end came right after
  // its heading: the table is an earlier calculation's, and the notes must say so.
  if (open_) cut_line_ = current_.first_line;
  if (complete_count_ == 0) {
    fail(last_line, label_ + " output without a complete list of vibrational modes");
  }
  // cut_at is set only when complete_ came through end_listing_cut.
  if (complete_.cut_at > 0) {
    info_.notes.push_back("the file ends at line " + std::to_string(complete_.cut_at) +
                          ", inside or right after the " + std::to_string(complete_.modes) +
                          " modes read of the frequency calculation from line " +
                          std::to_string(complete_.first_line) +
                          ": more modes may follow in the whole output. Is the output "
                          "truncated, or its job still running?");
  } else if (!line_feed_at_end && complete_.last_set_line == last_line) {
    info_.notes.push_back("the file ends at line " + std::to_string(last_line) +
                          " without a line end, and values of the table were read from that "
                          "line: they may be cut short. Is the output truncated?");
  }
  const std::string count_note = mode_count_note(complete_.modes, complete_.atoms);
  if (!count_note.empty()) info_.notes.push_back(count_note);
  // cut_line_ names a later listing that was dropped. Without one, several complete listings get a
  // note saying the last was taken.
  if (cut_line_ > 0) {
    info_.notes.push_back("the frequency calculation from line " + std::to_string(cut_line_) +
                          " is cut off by the end of the file: read the one before it, from line " +
                          std::to_string(complete_.first_line));
  } else if (complete_count_ > 1) {
    info_.notes.push_back("read the last of " + std::to_string(complete_count_) +
                          " frequency calculations, from line " +
                          std::to_string(complete_.first_line));
  }

  Listing& listing = complete_;
  // Column 5 is the summed intensity: the Raman activity in a Raman table, the copy of the IR
  // intensity in an IR table.
  const int sum_col = 5;
  bool any_sum = false;
  for (int row = 1; row <= listing.modes; ++row) {
    if (!listing.grid.cell(sum_col, row).empty()) any_sum = true;
  }
  // When no mode at all has the value, the whole run lacks it. For a Raman read the message
  // suggests reading it as IR instead.
  if (!any_sum) {
    fail(listing.first_line,
         kind_ == kRaman
             ? label_ +
                   " output without Raman activities in its frequency calculation; is it "
                   "an IR-only run? Read it as IR"
             : label_ + " output without IR intensities in its frequency calculation");
  }
  for (int row = 1; row <= listing.modes; ++row) {
    const auto& lines = listing.lines[static_cast<std::size_t>(row)];
    // Errors point at the mode's frequency line, or at the listing's first line when no frequency
    // was set.
    const std::int64_t at =
        lines[1] != 0 ? lines[1] : static_cast<std::int64_t>(listing.first_line);
    if (listing.grid.cell(1, row).empty()) {
      fail(at, label_ + " output: mode " + std::to_string(row) + " has no frequency");
    }
    if (listing.grid.cell(sum_col, row).empty()) {
      fail(at, label_ + " output: mode " + std::to_string(row) + " (" +
                   std::string(listing.grid.cell(1, row)) + " cm-1) has no " +
                   (kind_ == kRaman ? "Raman activity" : "IR intensity"));
    }
  }

  FrequencyTable table;
  table.grid = std::move(listing.grid);
  // The row count becomes exactly the header plus one row per mode.
  table.grid.set_row_count(listing.modes + 1);
  const auto& header = header_texts(kind_);
  for (int c = 0; c < TextGrid::kColumns; ++c) {
    table.grid.set_cell(c, 0, header[static_cast<std::size_t>(c)]);
  }
  // Column 0 numbers the modes 1..n.
  for (int row = 1; row <= listing.modes; ++row) table.grid.set_cell(0, row, std::to_string(row));
  table.n_freq = listing.modes;
  table.n_freq_set = 1;
  // The table holds one frequency set, starting at the listing's first line.
  table.pos_freq_set = {0, static_cast<std::int64_t>(listing.first_line)};
  table.origin.cell_lines = std::move(listing.lines);
  table.origin.row_lines.assign(table.origin.cell_lines.size(), 0);
  for (std::size_t row = 1; row < table.origin.cell_lines.size(); ++row) {
    // A row's line is the line of its frequency cell (column 1), 0 when none was set.
    table.origin.row_lines[row] = table.origin.cell_lines[row][1];
  }
  if (!listing.symmetry.empty()) {
    // Row 0 and any mode never given a label stay "", so the symmetry vector lines up with the
    // table's rows.
    table.origin.symmetry.assign(static_cast<std::size_t>(listing.modes) + 1, std::string());
    std::move(listing.symmetry.begin(), listing.symmetry.end(), table.origin.symmetry.begin() + 1);
  }
  table.origin.raman_activities = kind_ == kRaman;
  table.origin.last_line = static_cast<std::int64_t>(last_line);
  // cut_from is set only for a listing ended by the end of the file.
  if (listing.cut_at > 0) table.origin.cut_from = static_cast<std::int64_t>(listing.first_line);
  table.origin.info = std::move(info_);
  return table;
}

std::string mode_count_note(int modes, int atoms) {
  // Below two atoms there is no mode count to compare with.
  if (atoms < 2) return {};
  // E.g. 20 atoms give 54 (nonlinear) and 55 (linear); 53 modes matches neither and gets the note.
  // Two atoms give 0 and 1, hence "one vibration".
  const int nonlinear = 3 * atoms - 6;
  const int linear = 3 * atoms - 5;
  if (modes == nonlinear || modes == linear) return {};
  return "the table holds " + std::to_string(modes) + " modes, where the " + std::to_string(atoms) +
         " atoms the output lists have " +
         (atoms == 2 ? std::string("one vibration")
                     : std::to_string(nonlinear) + " vibrations (3N-6; " + std::to_string(linear) +
                           " if linear)");
}

// Blanks are space, tab and carriage return; the words are views into line, valid only as long as
// its text.
std::size_t split_words(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  const char* const data = line.data();
  const std::size_t size = line.size();
  std::size_t k = 0;
  bool in_word = false;
  std::size_t word_start = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a mask of the blanks, whose edges are the words' starts and ends.
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  // Written as size - k so the test cannot wrap, since k never passes size.
  for (; size - k >= 16; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k));
    const __m128i blank =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab)),
                     _mm_cmpeq_epi8(bytes, carriage_return));
    // movemask gives one bit per byte. Inverting and keeping the low 16 bits marks the non-blank
    // bytes. in_word and word_start carry a word across chunks and into the byte loop.
    const std::uint32_t non_blank = ~static_cast<std::uint32_t>(_mm_movemask_epi8(blank)) & 0xFFFFu;
    add_words_of_mask(non_blank, k, data, in_word, word_start, words);
  }
#endif
  // The rest byte by byte.
  for (; k < size; ++k) {
    const char c = data[k];
    const bool blank = c == ' ' || c == '\t' || c == '\r';
    // A change of state: a blank ends the current word, and a non-blank outside a word starts one.
    if (blank == in_word) {
      if (in_word) {
        words.emplace_back(data + word_start, k - word_start);
      } else {
        word_start = k;
      }
      in_word = !in_word;
    }
  }
  // A word running to the end of the line has no closing blank.
  if (in_word) words.emplace_back(data + word_start, size - word_start);
  return words.size();
}

bool parse_number(std::string_view text, double& value) {
  // The length limit keeps the text within the 65-byte copy below.
  if (text.empty() || text.size() > 64) return false;
  // Digits, sign, point and exponent only: from_chars would also take "inf" and "nan".
  for (char c : text) {
    const bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E' ||
                    c == 'e' || c == 'D' || c == 'd';
    if (!ok) return false;
  }
  // from_chars takes neither a leading '+' nor Fortran's D exponent.
  char copy[65];
  std::size_t n = 0;
  // Fortran exponents become E, e.g. "1.0D-03" to "1.0E-03".
  for (char c : text) copy[n++] = c == 'D' || c == 'd' ? 'E' : c;
  const char* begin = copy;
  // Only one leading '+' is skipped; "++1" then fails in from_chars.
  if (*begin == '+') ++begin;
  const auto [end, ec] = std::from_chars(begin, copy + n, value);
  // The whole text must be consumed and in range: "1.2.3" stops early, and a value out of double's
  // range sets ec, so both are false.
  return ec == std::errc() && end == copy + n;
}

long long mode_number(std::string_view word) {
  // Nine digits at most, so the value always fits; no sign is accepted.
  if (word.empty() || word.size() > 9) return -1;
  long long number = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

bool is_number(std::string_view text) {
  // The common value, a plain decimal of a few digits ("-0.0185", "47.24", "3"), is a number
  // without being converted: it can neither overflow nor underflow. Anything else (an exponent,
  // a '+', a long text) is converted as parse_number does.
  constexpr std::size_t kPlainDigits = 30;
  // One optional leading minus; a '+' leaves the fast path.
  std::size_t k = text.starts_with('-') ? 1 : 0;
  if (text.size() <= kPlainDigits) {
    std::size_t digits = 0;
    std::size_t points = 0;
    for (; k < text.size(); ++k) {
      const char c = text[k];
      if (c >= '0' && c <= '9') {
        ++digits;
      } else if (c == '.') {
        ++points;
      } else {
        break;
      }
    }
    // E.g. "-0.0185" has 4 digits and 1 point, so it is true at once. "." (no digit) and "1e5" (a
    // break at 'e') fall through to parse_number.
    if (k == text.size() && digits > 0 && points <= 1) return true;
  }
  double value = 0;
  return parse_number(text, value);
}

}  // namespace vibspec
