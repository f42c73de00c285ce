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

// Translations and rotations when the output does not say which columns they are.
constexpr int kTranslationsRotations = 6;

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

// "MODES    2 TO    7 ARE TAKEN AS ROTATIONS AND TRANSLATIONS." (some versions: "MODE(S)"): 2 and
// 7; false for any other line.
bool rotation_range(const std::vector<std::string_view>& words, long long& first, long long& last) {
  if (words.size() < 8 || (words[0] != "MODES" && words[0] != "MODE(S)") || words[2] != "TO" ||
      words[4] != "ARE" || words[6] != "AS" || words[7] != "ROTATIONS") {
    return false;
  }
  double a = 0;
  double b = 0;
  if (!parse_number(words[1], a) || !parse_number(words[3], b)) return false;
  first = static_cast<long long>(a);
  last = static_cast<long long>(b);
  return true;
}

// The mode numbers above a block ("     1           2           3"); false for any other line.
bool mode_numbers(const std::vector<std::string_view>& words, std::vector<long long>& numbers) {
  if (words.empty()) return false;
  for (std::string_view w : words) {
    if (w.size() > 9) return false;
    for (char c : w) {
      if (c < '0' || c > '9') return false;
    }
  }
  numbers.clear();
  for (std::string_view w : words) {
    long long n = 0;
    for (char c : w) n = n * 10 + (c - '0');
    numbers.push_back(n);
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
  std::vector<long long> numbers;  // the mode numbers above the current block
  std::vector<int> rows;           // the table row of each column of the block, or -1
  std::vector<std::string> values;
  std::string_view line;
  long long first_rotation = 0;
  long long last_rotation = -1;
  bool range_printed = false;
  bool range_assumed = false;
  // The range of the listing that was last complete, for the notes.
  long long kept_first = 0;
  long long kept_last = -1;
  bool kept_assumed = false;

  while (table.in_listing() ? reader.next(line)
                            : reader.skip_to("NORMAL COORDINATE ANALYSIS IN THE HARMONIC", line)) {
    const std::string_view t = trim(line);
    // Most lines of a listing are atom displacements: a first letter other than N rules the
    // heading out before the long comparison.
    if (!table.in_listing() ||
        (t.starts_with('N') && t.starts_with("NORMAL COORDINATE ANALYSIS IN THE HARMONIC"))) {
      table.begin_listing(reader.line_number());
      range_printed = false;
      range_assumed = false;
      numbers.clear();
      rows.clear();
      continue;
    }
    if (t.starts_with(".") && t.find("NORMAL COORDINATE ANALYSIS") != std::string_view::npos) {
      const bool has_modes = table.modes() > 0;
      table.end_listing();
      if (has_modes) {
        kept_first = first_rotation;
        kept_last = last_rotation;
        kept_assumed = range_assumed;
      }
      continue;
    }
    // Most lines of a listing are atom displacements ("1   N   X -0.0000 ..." and "Y ..."): they
    // are passed over before any splitting.
    if (t.empty() || !rows_may_start_with(t)) continue;
    split_words(t, words);
    if (rotation_range(words, first_rotation, last_rotation)) {
      range_printed = true;
      continue;
    }
    if (mode_numbers(words, numbers)) {
      rows.assign(numbers.size(), -1);
      continue;
    }
    auto fail_count = [&](std::string_view label, std::size_t count) {
      table.fail(reader.line_number(), table.label() + " output: its " + std::string(label) +
                                           " line has " + std::to_string(count) +
                                           " values for the " + std::to_string(numbers.size()) +
                                           " modes of its block");
    };
    if (t.starts_with("FREQUENCY:")) {
      if (numbers.empty()) {
        table.fail(reader.line_number(),
                   table.label() + " output: a FREQUENCY: line without the mode numbers above it");
      }
      if (!range_printed) {
        first_rotation = 1;
        last_rotation = kTranslationsRotations;
        range_printed = true;
        range_assumed = true;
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
      if (values.size() != numbers.size()) fail_count("FREQUENCY:", values.size());
      for (std::size_t k = 0; k < numbers.size(); ++k) {
        if (numbers[k] >= first_rotation && numbers[k] <= last_rotation) continue;
        rows[k] = table.add_mode();
        table.set(rows[k], Field::kFrequency, values[k], reader.line_number());
      }
      continue;
    }
    if (t.starts_with("SYMMETRY:")) {
      // GAMESS-US names each mode's irreducible representation; a row that does not fit its
      // block is passed over, the table needs none.
      if (words.size() - 1 == rows.size()) {
        for (std::size_t k = 0; k < rows.size(); ++k) table.set_symmetry(rows[k], words[k + 1]);
      }
      continue;
    }
    for (const GamessRow& row : kRows) {
      if (!t.starts_with(row.text)) continue;
      const std::size_t label_words = row.words;
      if (words.size() - label_words != rows.size()) {
        fail_count(row.text, words.size() - label_words);
      }
      for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string_view text = words[label_words + k];
        double value = 0;
        if (!parse_number(text, value)) {
          table.fail(reader.line_number(), table.label() + " output: '" + std::string(text) +
                                               "' in its " + std::string(row.text) +
                                               " line is not a number");
        }
        if (rows[k] < 0) continue;
        if (row.debye) {
          const double km_per_mol = value * kKmPerMolPerDebye2;
          if (!std::isfinite(km_per_mol)) {
            table.fail(reader.line_number(), table.label() + " output: the IR intensity '" +
                                                 std::string(text) +
                                                 "' is too large to convert to km/mol");
          }
          table.set(rows[k], row.field, km_per_mol_text(km_per_mol), reader.line_number());
        } else {
          table.set(rows[k], row.field, text, reader.line_number());
        }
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
  if (table.in_listing() && !table.has_complete_listing()) {
    table.fail(reader.line_number(),
               table.label() + " output ends inside its normal coordinate analysis at line " +
                   std::to_string(reader.line_number()));
  }
  if (kept_assumed) {
    table.info().notes.push_back(
        "no line says which modes are translations and rotations: left out the first " +
        std::to_string(kTranslationsRotations));
  } else {
    table.info().notes.push_back("left out the translations and rotations (modes " +
                                 std::to_string(kept_first) + " to " + std::to_string(kept_last) +
                                 " of GAMESS's list)");
  }
  table.info().notes.push_back("IR intensities converted from Debye^2/(amu A^2) to km/mol (x " +
                               number_to_text(kKmPerMolPerDebye2, '.') + ")");
  return table.finish(reader.line_number());
}

}  // namespace vibspec
