#include <array>

#include "core/read/line_reader.h"
#include "core/read/table_builder.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

// The labels of a block's value lines and the field each fills; "IR Active:" and
// "Raman Active:" (YES/NO) are selection rules, not values, and are passed over.
constexpr std::array<RowLabel, 6> kLabels = {{
    {"Frequency:", 1, Field::kFrequency},
    {"Force Cnst:", 2, Field::kForceConstant},
    {"Red. Mass:", 2, Field::kReducedMass},
    {"IR Intens:", 2, Field::kIrIntensity},
    {"Raman Intens:", 2, Field::kRamanActivity},
    {"Depolar:", 1, Field::kDepolarP},
}};

bool is_heading(std::string_view trimmed) {
  return trimmed.starts_with("**") &&
         trimmed.find("VIBRATIONAL ANALYSIS") != std::string_view::npos;
}

// Whether the trimmed line's first word is `word`; words end at blanks (split_words).
bool first_word_is(std::string_view trimmed, std::string_view word) {
  if (!trimmed.starts_with(word)) return false;
  if (trimmed.size() == word.size()) return true;
  const char next = trimmed[word.size()];
  return next == ' ' || next == '\t' || next == '\r';
}

// The column header above a block's atom displacements: "X      Y      Z        X ...". Only a
// line whose first word is one of them is split to be sure.
bool is_xyz_header(std::string_view trimmed, std::vector<std::string_view>& words) {
  if (!first_word_is(trimmed, "X") && !first_word_is(trimmed, "Y") &&
      !first_word_is(trimmed, "Z")) {
    return false;
  }
  split_words(trimmed, words);
  for (std::string_view w : words) {
    if (w != "X" && w != "Y" && w != "Z") return false;
  }
  return true;
}

constexpr int kAnharmonicLookAhead = 3;

enum class State { kSearching, kBeforeModes, kBlock, kAtoms, kBetweenBlocks };

}  // namespace

// Q-Chem prints the modes in blocks of three below a boxed heading:
//
//   **                       VIBRATIONAL ANALYSIS                       **
//   ...
//    Mode:                 1                      2                      3
//    Frequency:      -106.88                -102.92                 161.77
//    Force Cnst:      0.0185                 0.0178                 0.0380
//    Red. Mass:       2.7502                 2.8541                 2.4662
//    IR Active:          NO                     YES                    YES
//    IR Intens:        0.000                  0.000                  0.419
//    Raman Active:       YES                    NO                     NO
//    Raman Intens:     2.048                  0.000                  0.000
//    Depolar:          0.750                  0.000                  0.000
//                  X      Y      Z        X      Y      Z        X      Y      Z
//    C          0.000 -0.000 -0.100   -0.000 -0.000 -0.070   -0.000  0.000 -0.027
//    ...
//    TransDip   0.000  0.000 -0.000   -0.000 -0.000 -0.000    0.000  0.000  0.021
//   (blank line, then the next "Mode:" block or the end of the listing)
//
// Frequencies in cm-1 (imaginary modes negative), force constants in mDyne/A, reduced masses in
// amu, IR intensities in km/mol, "Raman Intens" an activity in A^4/amu, "Depolar" the ratio for
// plane-polarised light. The Raman lines are printed by Raman runs only. A VPT2 run prints the
// harmonic listing twice and then its anharmonic frequencies without intensities: the table is
// the harmonic listing.
//
// The thermochemistry (or a VPT2 run's anharmonic analysis) always follows the last block: a file
// that ends between blocks, or whose last line ends the listing but has no line end (a copy of an
// output whose job still runs), may hold only part of the listing, and the notes say so. The
// "Mode:" numbers must follow each other (a block deleted or repeated in a damaged file), and a
// listing of other than 3N-6 modes for the N atoms of a block's displacements is noted.
FrequencyTable read_qchem_output(const ReadRequest& request) {
  TableBuilder table(request);
  LineReader reader(request.path, request.buffer_size, request.progress);
  std::vector<std::string_view> words;
  std::string_view line;
  State state = State::kSearching;
  int block_first = 0;  // index of the block's first mode
  int block_modes = 0;
  bool anharmonic = false;
  int atoms = 0;  // displacement rows of the listing's first block
  bool atoms_counted = false;
  long long number = 0;
  // A line that is no part of the listing ends it; the end of the file cuts it.
  auto end_listing_at_line = [&] {
    if (reader.at_unterminated_end()) {
      table.end_listing_cut(reader.line_number());
    } else {
      table.end_listing();
    }
  };

  // Outside a listing the reader skips from one boxed line ("**") to the next.
  while (state == State::kSearching ? reader.skip_to("**", line) : reader.next(line)) {
    const std::string_view t = trim(line);
    if (state == State::kAtoms) {
      if (t.empty()) {
        state = State::kBetweenBlocks;
        if (!atoms_counted) table.set_atoms(atoms);
        atoms_counted = true;
      } else if (!atoms_counted && !first_word_is(t, "TransDip")) {
        ++atoms;
      }
      continue;
    }
    if (t.empty()) continue;
    if (is_heading(t)) {
      table.begin_listing(reader.line_number());
      state = State::kBeforeModes;
      atoms = 0;
      atoms_counted = false;
      continue;
    }
    if (state == State::kSearching) continue;
    // Lines are split into words only where their values are read.
    if (first_word_is(t, "Mode:")) {
      split_words(t, words);
      block_first = table.modes();
      block_modes = static_cast<int>(words.size()) - 1;
      if (block_modes < 1) {
        table.fail(reader.line_number(), table.label() + " output: a 'Mode:' line without modes");
      }
      for (int k = 0; k < block_modes; ++k) {
        const std::string_view word = words[static_cast<std::size_t>(k) + 1];
        number = mode_number(word);
        if (number < 0) {
          table.fail(reader.line_number(), table.label() + " output: '" + std::string(word) +
                                               "' in its 'Mode:' line is not a mode number");
        }
        table.number_mode(number, reader.line_number());
        table.add_mode();
      }
      if (!atoms_counted) atoms = 0;
      state = State::kBlock;
      continue;
    }
    if (state == State::kBeforeModes) continue;  // the rest of the boxed heading
    if (state == State::kBetweenBlocks) {
      // The listing ends at the first line after a block that starts no new block.
      end_listing_at_line();
      state = State::kSearching;
      // A VPT2 run's anharmonic analysis follows its second harmonic listing at once, below a
      // line of '='.
      for (int k = 0; k < kAnharmonicLookAhead; ++k) {
        if (trim(line).starts_with("VIBRATIONAL ANHARMONIC ANALYSIS")) {
          anharmonic = true;
          break;
        }
        if (!reader.next(line)) break;
      }
      continue;
    }
    // In a block: its value lines, then the atom displacements.
    if (is_xyz_header(t, words)) {
      state = State::kAtoms;
      continue;
    }
    bool matched = false;
    for (const RowLabel& label : kLabels) {
      if (!t.starts_with(label.text)) continue;
      split_words(t, words);
      table.set_block_row(label, words, block_first, block_modes, reader.line_number());
      matched = true;
      break;
    }
    // Other labelled lines ("IR Active:") are passed over; a line of another kind ends a listing
    // printed without displacements.
    if (!matched && t.find(':') == std::string_view::npos) {
      end_listing_at_line();
      state = State::kSearching;
    }
  }
  // The thermochemistry always follows the last block.
  if (state == State::kBetweenBlocks) table.end_listing_cut(reader.line_number());
  if (!reader.ends_with_line_feed()) {
    table.note_cut_heading(reader.previous(0), reader.line_number(),
                           "**                       VIBRATIONAL ANALYSIS");
  }
  if (table.listings_begun() == 0) {
    table.fail(reader.line_number(),
               table.label() +
                   " output without a frequency calculation (no VIBRATIONAL ANALYSIS in " +
                   std::to_string(reader.line_number()) + " lines)");
  }
  if (table.in_listing() && !table.has_complete_listing()) {
    table.fail(reader.line_number(), table.label() +
                                         " output ends inside a vibrational block at line " +
                                         std::to_string(reader.line_number()));
  }
  if (anharmonic) {
    table.listing_repeats_previous();
    table.info().notes.push_back(
        "VPT2 run: the harmonic modes are read (printed twice, the table holds one listing); the "
        "anharmonic frequencies (TOSH, VPT2), printed without intensities, are left out");
  }
  return table.finish(reader.line_number(), reader.ends_with_line_feed());
}

}  // namespace vibspec
