#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "core/read/line_reader.h"
#include "core/read/num_text.h"
#include "core/read/table_builder.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

// GAMESS prints IR intensities in Debye^2/(amu*Angstrom^2). One such unit is
// N_A / (12 eps0 c^2) * (1 D / 1 A)^2 / 1 amu = 42.2561 km/mol with the CODATA 2018 values of
// N_A, eps0, c, the Debye (3.33564e-30 C m) and the atomic mass unit; the same factor that
// Gaussian-style km/mol intensities are computed with. (cclib's GAMESS parser uses 42.255, which
// differs in the sixth digit.)
constexpr double kKmPerMolPerDebye2 = 42.2561;
// The intensities have 5 decimals, so the products carry 4: 21.64357 -> 914.5729, 0.00000 ->
// 0.0000.
constexpr int kKmPerMolDecimals = 4;

// The text of a finite number of km/mol in fixed notation with a point whatever the locale.
std::string km_per_mol_text(double km_per_mol) {
  char text[400];  // 1E308 with its decimals
  const auto [end, ec] = std::to_chars(text, text + sizeof text, km_per_mol,
                                       std::chars_format::fixed, kKmPerMolDecimals);
  return ec == std::errc() ? std::string(text, end) : std::string();
}

// A molecule has six translations and rotations, a linear one five. Where no line says which
// of GAMESS's modes they are, they are taken as the six of smallest |frequency|, or five when the
// sixth is clearly a vibration: at least kLinearRatio times the fifth and kLinearFloor cm-1 or
// more (the bend of a linear molecule beside five near-zero modes), or the molecule diatomic.
constexpr int kTranslationsRotations = 6;
constexpr double kLinearRatio = 10;
constexpr double kLinearFloor = 100;

// The row labels of a mode block, "FREQUENCY:" and the others, up to their colon.
struct GamessRow {
  std::string_view text;
  std::size_t words;  // in the label
  Field field;
  bool debye;  // in Debye^2/amu*A^2: converted to km/mol
};

constexpr GamessRow kRows[] = {
    {"REDUCED MASS:", 2, Field::kReducedMass, false},
    {"IR INTENSITY:", 2, Field::kIrIntensity, true},
    {"RAMAN ACTIVITY:", 2, Field::kRamanActivity, false},   // Firefly, GAMESS-US
    {"RAMAN INTENSITY:", 2, Field::kRamanActivity, false},  // PC GAMESS: an activity, A^4/amu
    {"DEPOLARIZATION:", 1, Field::kDepolarP, false},        // plane-polarised light, at most 0.75
};

// GAMESS numbers at most a few thousand modes; more digits are no mode number.
constexpr long long kLargestModeNumber = 1000000;

// Reads the digits at text[at] on as a mode number, passing blanks before them; false when there
// are none or the number is out of range.
bool read_mode_number(std::string_view text, std::size_t& at, long long& number) {
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t begin = at;
  number = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    number = number * 10 + (text[at] - '0');
    if (number > kLargestModeNumber) return false;
    ++at;
  }
  return at > begin && number > 0;
}

enum class RangeLine { kOther, kRange, kUnreadable };

// The line that names the translations and rotations, as the versions print it: the numbers in
// 5-wide fields, "MODES    2 TO    7 ARE TAKEN AS ROTATIONS AND TRANSLATIONS." (some versions
// "MODE(S)"), or in 2-wide fields glued to the words, "MODES 9 TO14 ARE ..." (GAMESS-US 2008)
// and "MODES10 TO15 ARE ...". kUnreadable: the line says so but its numbers are no mode numbers.
RangeLine rotation_range(std::string_view t, long long& first, long long& last) {
  std::size_t at = 0;
  if (t.starts_with("MODES")) {
    at = 5;
  } else if (t.starts_with("MODE(S)")) {
    at = 7;
  } else {
    return RangeLine::kOther;
  }
  if (t.find("ARE TAKEN AS ROTATIONS") == std::string_view::npos) return RangeLine::kOther;
  if (!read_mode_number(t, at, first)) return RangeLine::kUnreadable;
  while (at < t.size() && t[at] == ' ') ++at;
  if (t.substr(at, 2) != "TO") return RangeLine::kUnreadable;
  at += 2;
  if (!read_mode_number(t, at, last)) return RangeLine::kUnreadable;
  while (at < t.size() && t[at] == ' ') ++at;
  if (!t.substr(at).starts_with("ARE TAKEN AS ROTATIONS")) return RangeLine::kUnreadable;
  return RangeLine::kRange;
}

// An atom line of the ATOMIC WEIGHTS list: "    1     C                12.00000".
bool atom_weight_line(const std::vector<std::string_view>& words) {
  if (words.size() != 3 || !is_number(words[2])) return false;
  for (char c : words[0]) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whether a line is the mode numbers above a block ("     1           2           3").
bool mode_numbers(const std::vector<std::string_view>& words) {
  if (words.empty()) return false;
  for (std::string_view w : words) {
    if (w.size() > 6) return false;
    for (char c : w) {
      if (c < '0' || c > '9') return false;
    }
  }
  return true;
}

// Whether a trimmed line of a listing may be one the reader takes: the MODES line, the mode
// numbers above a block (digits and blanks only) or a row of values (FREQUENCY:, ...).
bool rows_may_start_with(std::string_view t) {
  switch (t[0]) {
    case 'M':
    case 'F':
    case 'R':
    case 'I':
    case 'D':
    case 'S':
      return true;
    default:
      break;
  }
  for (char c : t) {
    if ((c < '0' || c > '9') && c != ' ' && c != '\t') return false;
  }
  return true;
}

}  // namespace

// GAMESS-US, Firefly and PC GAMESS print the normal coordinate analysis of a Hessian run in
// blocks of five modes (Firefly's Raman run below; GAMESS-US adds a SYMMETRY: row, kept for
// the read-out and the labels; PC GAMESS
// calls the activity RAMAN INTENSITY:):
//
//             NORMAL COORDINATE ANALYSIS IN THE HARMONIC APPROXIMATION
//    ...
//    MODE(S)     1 TO     1 TREATED AS IMAGINARY.
//    MODES    2 TO    7 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.
//
//        FREQUENCIES IN CM**-1, IR INTENSITIES IN DEBYE**2/AMU-ANGSTROM**2
//        RAMAN ACTIVITIES  IN ANGSTROM**4/AMU, DEPOLARIZATIONS ARE DIMENSIONLESS
//
//                             1           2           3           4           5
//          FREQUENCY:       825.18 I      3.88        0.02        0.68       46.87
//       REDUCED MASS:      1.20753     4.16524     4.25674     4.24613     1.01310
//       IR INTENSITY:     21.64357     0.00000     0.00000     0.00001     0.00000
//     RAMAN ACTIVITY:       12.675       1.828       0.000       0.000       0.000
//     DEPOLARIZATION:        0.750       0.749       0.009       0.238       0.749
//
//     1   N            X -0.00000000  0.00000393  0.24234743  0.00000000  0.00000008
//     ...
//    ......END OF NORMAL COORDINATE ANALYSIS......     (Firefly's Raman run: "..... DONE WITH
//                                                       NORMAL COORDINATE ANALYSIS .....")
//
// All 3N modes are listed; the columns that the MODES ... ARE TAKEN AS ROTATIONS AND
// TRANSLATIONS line names (the first six, or five for a linear molecule; after an imaginary mode
// in a transition state) are left out. An imaginary frequency is printed with an I after it and
// read as negative. Frequencies in cm-1, reduced masses in amu, Raman activities in A^4/amu as
// printed; IR intensities converted from Debye^2/amu*A^2 to km/mol.
FrequencyTable read_gamess_output(const ReadRequest& request) {
  TableBuilder table(request);
  LineReader reader(request.path, request.buffer_size, request.progress);
  std::vector<std::string_view> words;
  std::vector<std::size_t> block;  // the listing's index of each column of the current block
  std::vector<std::string> values;
  std::string_view line;

  // The modes of the current listing, all 3N of them, as printed: which of them are the
  // translations and rotations is settled when the listing ends, from the MODES line or, without
  // one, from the frequencies.
  struct Cell {
    Field field;
    std::string text;
    long long line;
  };
  struct Mode {
    long long number = 0;
    std::string frequency;  // imaginary ones negative
    double value = 0;
    long long frequency_line = 0;
    std::string symmetry;
    std::vector<Cell> cells;
  };
  std::vector<Mode> listing;
  long long first_rotation = 0;
  long long last_rotation = -1;
  bool range_printed = false;
  bool counting_atoms = false;
  int atoms = 0;
  long long not_stationary_line = 0;  // GAMESS's warning in the current listing
  // The notes on the listing last complete.
  std::vector<std::string> kept_notes;

  // Moves the modes of the listing, but its translations and rotations, into the table. At the
  // end of the file (cut) the modes of a block cut before the row the table sums (the IR
  // intensity, or the Raman activity) are left out.
  auto commit = [&](bool cut) {
    const Field summed = table.kind() == kRaman ? Field::kRamanActivity : Field::kIrIntensity;
    auto has_summed = [&](const Mode& mode) {
      return std::any_of(mode.cells.begin(), mode.cells.end(),
                         [&](const Cell& c) { return c.field == summed; });
    };
    if (cut) {
      while (!listing.empty() && !has_summed(listing.back())) listing.pop_back();
    }
    if (listing.empty()) return;
    std::vector<std::string> notes;
    std::vector<bool> left_out(listing.size(), false);
    if (range_printed) {
      for (std::size_t k = 0; k < listing.size(); ++k) {
        left_out[k] = listing[k].number >= first_rotation && listing[k].number <= last_rotation;
      }
      notes.push_back("left out the translations and rotations (modes " +
                      std::to_string(first_rotation) + " to " + std::to_string(last_rotation) +
                      " of GAMESS's list)");
    } else {
      std::vector<std::size_t> order(listing.size());
      for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::fabs(listing[a].value) < std::fabs(listing[b].value);
      });
      std::size_t count = std::min<std::size_t>(kTranslationsRotations, order.size());
      bool linear = atoms == 2;
      if (!linear && order.size() >= 6) {
        const double fifth = std::fabs(listing[order[4]].value);
        const double sixth = std::fabs(listing[order[5]].value);
        linear = sixth >= kLinearFloor && sixth >= kLinearRatio * fifth;
      }
      if (linear) count = std::min<std::size_t>(kTranslationsRotations - 1, order.size());
      std::sort(order.begin(), order.begin() + static_cast<long>(count));
      std::string which;
      for (std::size_t k = 0; k < count; ++k) {
        left_out[order[k]] = true;
        which += (k == 0 ? "" : ", ") + std::to_string(listing[order[k]].number) + " (" +
                 listing[order[k]].frequency + " cm-1)";
      }
      notes.push_back("no line says which modes are translations and rotations: left out the " +
                      std::to_string(count) + " of smallest |frequency|" +
                      (linear ? std::string(atoms == 2 ? ", a diatomic molecule"
                                                       : ", the next being 10 times larger "
                                                         "(a linear molecule)")
                              : std::string()) +
                      ": modes " + which);
    }
    if (range_printed && listing.back().number < last_rotation && !cut) {
      table.fail(reader.line_number(),
                 table.label() + " output: the translations and rotations are modes " +
                     std::to_string(first_rotation) + " to " + std::to_string(last_rotation) +
                     ", but the normal coordinate analysis lists " +
                     std::to_string(listing.back().number));
    }
    if (not_stationary_line > 0) {
      notes.push_back(
          "GAMESS warns \"THIS IS NOT A STATIONARY POINT ON THE MOLECULAR PES\" and "
          "\"THE VIBRATIONAL ANALYSIS IS NOT VALID\" (line " +
          std::to_string(not_stationary_line) +
          "): the structure is no minimum or transition state; was it optimised?");
    }
    for (std::size_t k = 0; k < listing.size(); ++k) {
      if (left_out[k]) continue;
      const Mode& mode = listing[k];
      const int row = table.add_mode();
      table.set(row, Field::kFrequency, mode.frequency, mode.frequency_line);
      if (!mode.symmetry.empty()) table.set_symmetry(row, mode.symmetry);
      for (const Cell& c : mode.cells) table.set(row, c.field, c.text, c.line);
    }
    if (table.modes() > 0) kept_notes = std::move(notes);
  };
  auto begin = [&] {
    table.begin_listing(reader.line_number());
    listing.clear();
    block.clear();
    range_printed = false;
    counting_atoms = false;
    atoms = 0;
    not_stationary_line = 0;
  };

  while (table.in_listing() ? reader.next(line)
                            : reader.skip_to("NORMAL COORDINATE ANALYSIS IN THE HARMONIC", line)) {
    const std::string_view t = trim(line);
    // Most lines of a listing are atom displacements: a first letter other than N rules the
    // heading out before the long comparison.
    if (!table.in_listing()) {
      begin();
      continue;
    }
    if (t.starts_with('N') && t.starts_with("NORMAL COORDINATE ANALYSIS IN THE HARMONIC")) {
      // The listing before has no end line: it is cut short.
      commit(true);
      begin();
      continue;
    }
    if (t.starts_with(".") && t.find("NORMAL COORDINATE ANALYSIS") != std::string_view::npos) {
      commit(false);
      table.end_listing();
      continue;
    }
    if (counting_atoms) {
      // "    1     C                12.00000", one line an atom, after a blank line.
      if (t.empty() && atoms == 0) continue;
      split_words(t, words);
      if (atom_weight_line(words)) {
        ++atoms;
        continue;
      }
      counting_atoms = false;
      table.set_atoms(atoms);
    }
    if (t.starts_with("ATOMIC WEIGHTS")) {
      counting_atoms = true;
      atoms = 0;
      continue;
    }
    //      *******************************************************
    //      * THIS IS NOT A STATIONARY POINT ON THE MOLECULAR PES *
    //      *     THE VIBRATIONAL ANALYSIS IS NOT VALID !!!       *
    if (t.starts_with("* THIS IS NOT A STATIONARY POINT")) {
      if (not_stationary_line == 0) not_stationary_line = reader.line_number();
      continue;
    }
    // Most lines of a listing are atom displacements ("1   N   X -0.0000 ..." and "Y ..."): they
    // are passed over before any splitting.
    if (t.empty() || !rows_may_start_with(t)) continue;
    switch (rotation_range(t, first_rotation, last_rotation)) {
      case RangeLine::kOther:
        break;
      case RangeLine::kRange:
        if (last_rotation - first_rotation + 1 != kTranslationsRotations &&
            last_rotation - first_rotation + 1 != kTranslationsRotations - 1) {
          table.fail(reader.line_number(),
                     table.label() + " output: '" + std::string(t) + "' names " +
                         std::to_string(std::max(0LL, last_rotation - first_rotation + 1)) +
                         " modes as translations and rotations, where a molecule has 6 (5 if "
                         "linear)");
        }
        range_printed = true;
        continue;
      case RangeLine::kUnreadable:
        table.fail(reader.line_number(), table.label() + " output: '" + std::string(t) +
                                             "' names no mode numbers GAMESS could print");
    }
    split_words(t, words);
    if (mode_numbers(words)) {
      block.clear();
      for (std::string_view w : words) {
        long long n = 0;
        for (char c : w) n = n * 10 + (c - '0');
        table.number_mode(n, reader.line_number());
        block.push_back(listing.size());
        listing.emplace_back();
        listing.back().number = n;
      }
      continue;
    }
    auto fail_count = [&](std::string_view label, std::size_t count) {
      table.fail(reader.line_number(), table.label() + " output: its " + std::string(label) +
                                           " line has " + std::to_string(count) +
                                           " values for the " + std::to_string(block.size()) +
                                           " modes of its block");
    };
    if (t.starts_with("FREQUENCY:")) {
      if (block.empty()) {
        table.fail(reader.line_number(),
                   table.label() + " output: a FREQUENCY: line without the mode numbers above it");
      }
      // "825.18 I": the I marks an imaginary frequency.
      values.clear();
      for (std::size_t k = 1; k < words.size(); ++k) {
        if (words[k] == "I" && !values.empty() && values.back()[0] != '-') {
          values.back().insert(0, 1, '-');
          continue;
        }
        std::string_view word = words[k];
        const bool imaginary = word.size() > 1 && word.back() == 'I';  // "1825.18I", no blank
        if (imaginary) word.remove_suffix(1);
        if (!is_number(word)) {
          table.fail(reader.line_number(), table.label() + " output: '" + std::string(words[k]) +
                                               "' in its FREQUENCY: line is not a number");
        }
        values.emplace_back(word);
        if (imaginary && word[0] != '-') values.back().insert(0, 1, '-');
      }
      if (values.size() != block.size()) fail_count("FREQUENCY:", values.size());
      for (std::size_t k = 0; k < block.size(); ++k) {
        Mode& mode = listing[block[k]];
        parse_number(values[k], mode.value);
        mode.frequency = std::move(values[k]);
        mode.frequency_line = reader.line_number();
      }
      continue;
    }
    if (t.starts_with("SYMMETRY:")) {
      // GAMESS-US names each mode's irreducible representation; a row that does not fit its
      // block is passed over, the table needs none.
      if (words.size() - 1 == block.size()) {
        for (std::size_t k = 0; k < block.size(); ++k) listing[block[k]].symmetry = words[k + 1];
      }
      continue;
    }
    for (const GamessRow& row : kRows) {
      if (!t.starts_with(row.text)) continue;
      const std::size_t label_words = row.words;
      if (words.size() - label_words != block.size()) {
        fail_count(row.text, words.size() - label_words);
      }
      for (std::size_t k = 0; k < block.size(); ++k) {
        const std::string_view text = words[label_words + k];
        double value = 0;
        if (!parse_number(text, value)) {
          table.fail(reader.line_number(), table.label() + " output: '" + std::string(text) +
                                               "' in its " + std::string(row.text) +
                                               " line is not a number");
        }
        std::string cell(text);
        if (row.debye) {
          const double km_per_mol = value * kKmPerMolPerDebye2;
          if (!std::isfinite(km_per_mol)) {
            table.fail(reader.line_number(), table.label() + " output: the IR intensity '" +
                                                 std::string(text) +
                                                 "' is too large to convert to km/mol");
          }
          cell = km_per_mol_text(km_per_mol);
        }
        listing[block[k]].cells.push_back({row.field, std::move(cell), reader.line_number()});
      }
      break;
    }
  }
  if (table.listings_begun() == 0) {
    table.fail(reader.line_number(),
               table.label() +
                   " output without a frequency calculation (no NORMAL COORDINATE ANALYSIS in " +
                   std::to_string(reader.line_number()) + " lines)");
  }
  if (table.in_listing()) {
    // The end of the file came inside the analysis: the whole blocks read so far are kept.
    if (counting_atoms) table.set_atoms(atoms);
    commit(true);
    table.end_listing_cut(reader.line_number());
  }
  if (!table.has_complete_listing()) {
    table.fail(reader.line_number(),
               table.label() + " output ends inside its normal coordinate analysis at line " +
                   std::to_string(reader.line_number()));
  }
  for (std::string& note : kept_notes) table.info().notes.push_back(std::move(note));
  table.info().notes.push_back("IR intensities converted from Debye^2/(amu A^2) to km/mol (x " +
                               number_to_text(kKmPerMolPerDebye2, '.') + ")");
  return table.finish(reader.line_number(), reader.ends_with_line_feed());
}

}  // namespace vibspec
