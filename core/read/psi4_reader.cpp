#include <array>
#include <charconv>

#include "core/read/line_reader.h"
#include "core/read/table_builder.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

constexpr std::array<RowLabel, 4> kLabels = {{
    {"Freq [cm^-1]", 2, Field::kFrequency},
    {"Reduced mass [u]", 3, Field::kReducedMass},
    {"Force const [mDyne/A]", 3, Field::kForceConstant},
    {"IR activ [km/mol]", 3, Field::kIrIntensity},
}};

// Psi4 prints IR intensities from version 1.6 on.
bool before_intensities(std::string_view version) {
  int major = 0;
  int minor = 0;
  const char* end = version.data() + version.size();
  auto [dot, ec] = std::from_chars(version.data(), end, major);
  if (ec != std::errc() || dot == end || *dot != '.') return false;
  if (std::from_chars(dot + 1, end, minor).ec != std::errc()) return false;
  return major < 1 || (major == 1 && minor < 6);
}

enum class State { kSearching, kBlock, kAtoms, kBetweenBlocks };

}  // namespace

// Psi4 (1.6 and later) prints the modes of a frequency analysis in blocks of three:
//
//     Vibration                       7                   8                   9
//     Freq [cm^-1]                 137.2531            244.0758            247.5649
//     Irrep                           Au                  Bg                  Bu
//     Reduced mass [u]              4.5433              3.1411              3.8635
//     Force const [mDyne/A]         0.0504              0.1103              0.1395
//     Turning point v=0 [a0]        0.4394              0.3963              0.3548
//     RMS dev v=0 [a0 u^1/2]        0.6623              0.4966              0.4931
//     IR activ [km/mol]             0.0544              0.0000              0.0655
//     Char temp [K]                197.4767            351.1707            356.1908
//     ----------------------------------------------------------------------------------
//         1   C                0.00 -0.00 -0.11    0.00 -0.00 -0.14    0.02 -0.12  0.00
//         ...
//   (blank line, then the next "Vibration" block or the end of the analysis)
//
// Frequencies in cm-1, imaginary ones with a trailing "i" ("52.1234i", read as -52.1234);
// reduced masses in amu, force constants in mDyne/A, IR intensities in km/mol. Older versions
// print no "IR activ" line.
//
// The thermochemistry ("==> Thermochemistry Components <==") always follows the last block: a
// file that ends between blocks, or whose last line ends the analysis but has no line end (a copy
// of an output whose job still runs), may hold only part of it, and the notes say so. The
// "Vibration" numbers (from 7, after the translations and rotations) must follow each other, and
// an analysis of other than 3N-6 modes for the N atoms of a block's displacements is noted.
FrequencyTable read_psi4_output(const ReadRequest& request) {
  TableBuilder table(request);
  LineReader reader(request.path, request.buffer_size, request.progress);
  std::vector<std::string_view> words;
  std::string_view line;
  State state = State::kSearching;
  int block_first = 0;
  int block_modes = 0;
  bool intensities = false;  // some block of the last listing has an "IR activ" line
  long long listing_line = 0;
  int atoms = 0;  // displacement rows of the analysis's first block
  bool atoms_counted = false;
  auto end_listing_at_line = [&] {
    if (reader.at_unterminated_end()) {
      table.end_listing_cut(reader.line_number());
    } else {
      table.end_listing();
    }
  };

  // Outside an analysis the reader skips from one "Vibration" line to the next.
  while (state == State::kSearching ? reader.skip_to("Vibration", line) : reader.next(line)) {
    const std::string_view t = trim(line);
    if (state == State::kAtoms) {
      if (t.empty()) {
        state = State::kBetweenBlocks;
        if (!atoms_counted) table.set_atoms(atoms);
        atoms_counted = true;
      } else if (!atoms_counted) {
        ++atoms;
      }
      continue;
    }
    if (t.empty()) continue;
    if (t.starts_with("Vibration ")) {
      split_words(t, words);
      bool numbered = words.size() > 1;
      for (std::size_t k = 1; k < words.size(); ++k) numbered = numbered && is_number(words[k]);
      if (numbered) {
        if (state == State::kSearching) {
          table.begin_listing(reader.line_number());
          listing_line = reader.line_number();
          intensities = false;
          atoms = 0;
          atoms_counted = false;
        }
        block_first = table.modes();
        block_modes = static_cast<int>(words.size()) - 1;
        for (int k = 0; k < block_modes; ++k) {
          const std::string_view word = words[static_cast<std::size_t>(k) + 1];
          long long number = 0;
          const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
          if (ec != std::errc() || end != word.data() + word.size()) {
            table.fail(reader.line_number(), table.label() + " output: '" + std::string(word) +
                                                 "' in its 'Vibration' line is not a mode number");
          }
          table.number_mode(number, reader.line_number());
          table.add_mode();
        }
        if (!atoms_counted) atoms = 0;
        state = State::kBlock;
        continue;
      }
    }
    if (state == State::kSearching) continue;
    if (state == State::kBetweenBlocks) {
      end_listing_at_line();
      state = State::kSearching;
      continue;
    }
    if (t.starts_with("---")) {
      state = State::kAtoms;
      continue;
    }
    if (t.starts_with("Irrep ")) {
      // Each mode's irreducible representation, kept beside the table; a row that does not fit
      // its block is passed over.
      split_words(t, words);
      if (words.size() - 1 == static_cast<std::size_t>(block_modes)) {
        for (int k = 0; k < block_modes; ++k) {
          table.set_symmetry(block_first + k, words[static_cast<std::size_t>(k) + 1]);
        }
      }
      continue;
    }
    for (const RowLabel& label : kLabels) {
      if (!t.starts_with(label.text)) continue;
      split_words(t, words);
      if (label.field == Field::kIrIntensity) intensities = true;
      table.set_block_row(label, words, block_first, block_modes, reader.line_number(),
                          label.field == Field::kFrequency);
      break;
    }
  }
  // The thermochemistry always follows the last block.
  if (state == State::kBetweenBlocks) table.end_listing_cut(reader.line_number());
  if (!reader.ends_with_line_feed()) {
    table.note_cut_heading(reader.previous(0), reader.line_number(), "Vibration");
  }
  if (table.listings_begun() == 0) {
    // Psi4 0.5 to 1.1 print their frequencies as a table ("Irrep  Harmonic Frequency") with no
    // intensities: what such an output lacks is the intensities.
    table.fail(
        reader.line_number(),
        before_intensities(request.detection.version)
            ? table.label() + " prints no IR intensities (Psi4 prints them from version 1.6 on)"
            : table.label() + " output without a frequency analysis (no 'Vibration' blocks in " +
                  std::to_string(reader.line_number()) + " lines)");
  }
  if (table.in_listing() && !table.has_complete_listing()) {
    table.fail(reader.line_number(), table.label() +
                                         " output ends inside a vibrational block at line " +
                                         std::to_string(reader.line_number()));
  }
  if (!intensities && !table.in_listing()) {
    table.fail(listing_line, table.label() + " prints no IR intensities" +
                                 (before_intensities(request.detection.version)
                                      ? " (Psi4 prints them from version 1.6 on)"
                                      : " in its frequency analysis"));
  }
  return table.finish(reader.line_number(), reader.ends_with_line_feed());
}

}  // namespace vibspec
