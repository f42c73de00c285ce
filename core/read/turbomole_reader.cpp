#include <string>
#include <vector>

#include "core/read/line_reader.h"
#include "core/read/table_builder.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

// Translations and rotations: 6 zero modes, 5 for a linear molecule.
constexpr int kMostZeroModes = 6;

// Which of Turbomole's two frequency layouts a file holds.
enum class Layout { kUnknown, kAoforce, kVibspectrum };

constexpr std::string_view kAoforceBanner = "a o f o r c e - program";
constexpr std::string_view kAoforceHeading = "NORMAL MODES and VIBRATIONAL FREQUENCIES";
constexpr std::string_view kVibspectrumHeading = "$vibrational spectrum";

// A wavenumber as Turbomole prints it, imaginary ones as "i312.45" (aoforce) or "-312.45"; the
// text to store, with a minus for an imaginary mode, and its value. False for anything else.
bool wavenumber(std::string_view word, std::string& text, double& value) {
  const bool imaginary = !word.empty() && word[0] == 'i';
  if (imaginary) word.remove_prefix(1);
  if (!parse_number(word, value)) return false;
  text.assign(word);
  if (imaginary && value > 0) {
    value = -value;
    text.insert(0, 1, '-');
  }
  return true;
}

bool is_count(std::string_view word) { return mode_number(word) >= 0; }

}  // namespace

// Turbomole writes its harmonic frequencies in two places; the reader takes either file.
//
// aoforce's output (aoforce.out, or the job's log) lists all 3N modes in blocks of six:
//
//             NORMAL MODES and VIBRATIONAL FREQUENCIES (cm**(-1))
//    ...
//          mode               7        8        9       10       11       12
//
//        frequency          53.33    88.32   146.85   171.70   251.75   289.44
//
//        symmetry            a        a        a        a        a        a
//
//           IR               YES      YES      YES      YES      YES      YES
//   |dDIP/dQ|   (a.u.)     0.0002   0.0000   0.0006   0.0005   0.0000   0.0000
//   intensity (km/mol)       0.05     0.00     0.39     0.28     0.00     0.00
//   intensity (  %   )       0.05     0.00     0.40     0.28     0.00     0.00
//
//          RAMAN             YES      YES      YES      YES      YES      YES
//
//     1   c           x  -0.01201  0.00079  0.01032  0.01229 -0.22313 -0.00142
//     ...
//   reduced mass(g/mol)     3.315    2.518    2.061    3.358    3.191    2.323
//   ...
//            *  zero point VIBRATIONAL energy  :      0.1725247  Hartree  *
//
// The IR and RAMAN rows are selection rules (YES, NO, - for the zero modes), not values.
// Imaginary wavenumbers are printed "i312.45". The block of stars around the zero-point energy
// ends the listing.
//
// The vibspectrum file (the $vibrational spectrum group, also inside a control file; xtb writes
// the same) lists the modes one a line:
//
//   $vibrational spectrum
//   #  mode     symmetry     wave number   IR intensity    selection rules
//   #                         cm**(-1)        km/mol         IR     RAMAN
//        1                        0.00         0.00000       -       -
//        7        a              53.33         0.04938      YES     YES
//   $end
//
// In both the modes at 0 cm-1 (the translations and rotations, at most six) are left out.
// Wavenumbers in cm-1, intensities in km/mol, reduced masses in amu (g/mol), as printed.
//
// Both number every mode, the zero modes too, and the numbers must follow each other (a block
// or a line deleted or repeated in a damaged file). aoforce's first block lists every atom ("1
// c x ..."): a table of other than 3N-6 (3N-5) vibrations for them is noted. A listing ends only
// at its closing line (the stars, $end); when that is the file's last line and has no line end
// (a copy of an output whose job still runs), the listing may be cut, and the notes say so.
FrequencyTable read_turbomole_output(const ReadRequest& request) {
  TableBuilder table(request);
  LineReader reader(request.path, request.buffer_size, request.progress);
  std::vector<std::string_view> words;
  std::vector<int> rows;  // the table row of each column of an aoforce block, or -1
  std::string text;
  std::string_view line;
  Layout layout = Layout::kUnknown;
  int zero_modes = 0;
  int kept_zero_modes = 0;
  std::string elsewhere;  // the file that a control file names for its $vibrational spectrum
  long long elsewhere_line = 0;

  auto fail_value = [&](std::string_view value, std::string_view label) {
    table.fail(reader.line_number(), table.label() + " output: '" + std::string(value) +
                                         "' in its " + std::string(label) +
                                         " line is not a number");
  };
  int atom_rows = 0;  // of aoforce's first block
  bool atoms_counted = false;
  auto begin = [&] {
    table.begin_listing(reader.line_number());
    zero_modes = 0;
    rows.clear();
    atom_rows = 0;
    atoms_counted = false;
  };
  auto end = [&] {
    if (table.modes() > 0) kept_zero_modes = zero_modes;
    if (reader.at_unterminated_end()) {
      table.end_listing_cut(reader.line_number());
    } else {
      table.end_listing();
    }
  };
  auto number = [&](std::string_view word) {
    if (!is_count(word)) {
      table.fail(reader.line_number(),
                 table.label() + " output: '" + std::string(word) + "' is not a mode number");
    }
    table.number_mode(std::stoll(std::string(word)), reader.line_number());
  };
  // Adds a mode from its wavenumber, unless it is one of the zero modes; its row or -1.
  auto add_mode = [&](std::string_view word, std::string_view label) {
    double value = 0;
    if (!wavenumber(word, text, value)) fail_value(word, label);
    if (value == 0 && zero_modes < kMostZeroModes) {
      ++zero_modes;
      return -1;
    }
    const int m = table.add_mode();
    table.set(m, Field::kFrequency, text, reader.line_number());
    return m;
  };
  // Sets a field of the block's modes from the values after `label_words` words.
  auto set_row = [&](Field field, std::size_t label_words, std::string_view label) {
    if (words.size() < label_words || words.size() - label_words != rows.size()) {
      table.fail(reader.line_number(),
                 table.label() + " output: its " + std::string(label) + " line has " +
                     std::to_string(words.size() < label_words ? 0 : words.size() - label_words) +
                     " values for the " + std::to_string(rows.size()) + " modes of its block");
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const std::string_view value = words[label_words + k];
      if (!is_number(value)) fail_value(value, label);
      if (rows[k] >= 0) table.set(rows[k], field, value, reader.line_number());
    }
  };

  auto next_line = [&] {
    if (table.in_listing() || layout == Layout::kUnknown) return reader.next(line);
    return reader.skip_to(layout == Layout::kAoforce ? kAoforceHeading : kVibspectrumHeading, line);
  };
  while (next_line()) {
    const std::string_view t = trim(line);
    if (!table.in_listing()) {
      if (t.starts_with(kAoforceHeading)) {
        layout = Layout::kAoforce;
        begin();
      } else if (t.starts_with(kVibspectrumHeading)) {
        layout = Layout::kVibspectrum;
        // A control file may only name the file that holds the group: "$vibrational spectrum
        // file=vibspectrum".
        const std::size_t file = t.find("file=");
        if (file != std::string_view::npos && !table.has_complete_listing()) {
          elsewhere = trim(t.substr(file + 5));
          elsewhere_line = reader.line_number();
        }
        begin();
      } else if (layout == Layout::kUnknown && t == kAoforceBanner) {
        layout = Layout::kAoforce;
      }
      continue;
    }

    if (layout == Layout::kVibspectrum) {
      if (t.empty() || t[0] == '#') continue;
      if (t[0] == '$') {  // $end, or the next data group of a control file
        end();
        continue;
      }
      split_words(t, words);
      // mode, symmetry (blank for the zero modes), wave number, IR intensity, selection rules
      const std::size_t at = words.size() > 1 && !is_number(words[1]) ? 2 : 1;
      if (!is_count(words[0]) || words.size() < at + 2) {
        table.fail(reader.line_number(), table.label() + " output: '" + std::string(t) +
                                             "' is no line of its $vibrational spectrum");
      }
      if (!is_number(words[at + 1])) fail_value(words[at + 1], "$vibrational spectrum");
      number(words[0]);
      const int m = add_mode(words[at], "$vibrational spectrum");
      if (m >= 0) table.set(m, Field::kIrIntensity, words[at + 1], reader.line_number());
      if (m >= 0 && at == 2) table.set_symmetry(m, words[1]);
      continue;
    }

    if (t.starts_with(kAoforceHeading)) {  // a listing without its end
      begin();
      continue;
    }
    if (t.starts_with("*")) {  // the box of the zero-point energy
      end();
      continue;
    }
    // Most lines of a listing are atom displacements ("1   c   x  -0.01201 ...", "y ..."): only
    // the mode, frequency, intensity and reduced mass rows are split.
    if (!atoms_counted && !t.empty() && t[0] >= '0' && t[0] <= '9') ++atom_rows;
    if (t.empty() || (t[0] != 'm' && t[0] != 'f' && t[0] != 'i' && t[0] != 'r' && t[0] != 's')) {
      continue;
    }
    split_words(t, words);
    if (words[0] == "mode") {
      rows.clear();
      for (std::size_t k = 1; k < words.size(); ++k) {
        if (!is_count(words[k])) {
          table.fail(reader.line_number(), table.label() + " output: '" + std::string(words[k]) +
                                               "' in its mode line is not a mode number");
        }
        number(words[k]);
        rows.push_back(-2);  // a mode still without its frequency
      }
    } else if (words[0] == "frequency") {
      if (rows.empty() || rows[0] != -2 || words.size() - 1 != rows.size()) {
        table.fail(reader.line_number(), table.label() + " output: its frequency line has " +
                                             std::to_string(words.size() - 1) + " values for the " +
                                             std::to_string(rows.size()) +
                                             " modes of the mode line above it");
      }
      for (std::size_t k = 0; k < rows.size(); ++k) {
        rows[k] = add_mode(words[k + 1], "frequency");
      }
    } else if (words[0] == "symmetry") {
      // Blank under the zero modes, which lead the list: the labels belong to the modes kept.
      std::size_t kept = 0;
      for (const int row : rows) kept += row >= 0 ? 1 : 0;
      if (words.size() - 1 == kept) {
        std::size_t next = 1;
        for (const int row : rows) {
          if (row >= 0) table.set_symmetry(row, words[next++]);
        }
      }
    } else if (t.starts_with("intensity (km/mol)")) {
      set_row(Field::kIrIntensity, 2, "intensity (km/mol)");
    } else if (t.starts_with("reduced mass(g/mol)")) {
      set_row(Field::kReducedMass, 2, "reduced mass(g/mol)");
      // The first block's displacements, one row an atom, lie above it.
      if (!atoms_counted) table.set_atoms(atom_rows);
      atoms_counted = true;
    }
  }

  if (!reader.ends_with_line_feed()) {
    table.note_cut_heading(reader.previous(0), reader.line_number(),
                           layout == Layout::kVibspectrum ? kVibspectrumHeading : kAoforceHeading);
  }
  const std::string what = layout == Layout::kVibspectrum ? "$vibrational spectrum"
                                                          : "NORMAL MODES and VIBRATIONAL "
                                                            "FREQUENCIES";
  if (table.listings_begun() == 0) {
    table.fail(reader.line_number(), table.label() +
                                         " output without a frequency calculation (no " + what +
                                         " in " + std::to_string(reader.line_number()) + " lines)");
  }
  if (!table.has_complete_listing() && !elsewhere.empty()) {
    table.fail(elsewhere_line, table.label() +
                                   " control file: its $vibrational spectrum is in the "
                                   "file " +
                                   elsewhere + "; read that file");
  }
  if (table.in_listing() && !table.has_complete_listing()) {
    table.fail(reader.line_number(), table.label() + " output ends inside its " + what +
                                         " at line " + std::to_string(reader.line_number()));
  }
  if (kept_zero_modes > 0) {
    table.info().notes.push_back("left out the " + std::to_string(kept_zero_modes) +
                                 " translations and rotations (the modes at 0 cm-1)");
  }
  return table.finish(reader.line_number(), reader.ends_with_line_feed());
}

}  // namespace vibspec
