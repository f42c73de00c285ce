#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "core/read/line_reader.h"
#include "core/read/table_builder.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

// The sections of Molpro's normal modes, in the order it prints them.
enum class Section { kNone, kReal, kImaginary, kLow };

Section section_of(std::string_view heading) {
  if (heading == "Normal Modes") return Section::kReal;
  if (heading == "Normal Modes of imaginary frequencies") return Section::kImaginary;
  if (heading == "Normal Modes of low/zero frequencies") return Section::kLow;
  return Section::kNone;
}

// A mode as read, kept until the listing is whole: the sections come in the order real,
// imaginary, low, and the table lists the modes by frequency.
struct MolproMode {
  double frequency = 0;
  std::string frequency_text;
  long long frequency_line = 0;
  std::string intensity;
  long long intensity_line = 0;
  std::string symmetry;  // "Au" from the line above the wavenumbers; "" where none
};

constexpr std::size_t kLabelWords = 2;  // "Wavenumbers [cm-1]", "Intensities [km/mol]"

}  // namespace

// Molpro's FREQUENCIES program prints the normal modes in blocks of five, in up to three
// sections: the vibrations, the imaginary ones (a transition state) and the low or zero ones
// (translations and rotations, and in older versions the lowest vibrations too):
//
//    Normal Modes
//
//                                 1 Au        2 Bg        3 Au        4 Bu        5 Ag
//    Wavenumbers [cm-1]           55.87       86.45      149.54      179.82      265.49
//    Intensities [km/mol]          0.04        0.00        0.37        0.26        0.00
//    Intensities [relative]        0.04        0.00        0.38        0.27        0.00
//              CX1             -0.00000    -0.00000    -0.00000    -0.01051     0.02427
//    ...
//    (blank line between blocks, two after a section)
//
//    Normal Modes of imaginary frequencies       (wavenumbers printed without sign)
//    ...
//    Normal Modes of low/zero frequencies
//
//                                     1           2           3           4           5
//    Wavenumbers [cm-1]            0.00        0.00        0.00        0.00        0.00
//    ...
//
//    Frequencies dumped to record   5400.2
//
// The table holds the imaginary modes as negative frequencies, the low modes whose wavenumber is
// not zero, and the vibrations, by frequency. Wavenumbers in cm-1, intensities in km/mol. A
// listing ends at the first line after its sections that is no section heading; each frequency
// calculation of an output (an optimisation followed by frequencies, a scan) prints one. A file
// that ends after a section, or whose last line ends the listing but has no line end ("Normal
// Modes of imag", as a copy of an output whose job still runs may end), may lack a section: the
// notes say so. Each section numbers its modes from 1, and the numbers must follow each other (a
// block deleted or repeated in a damaged file); the displacement rows of the first block (CX1,
// CY1, CZ1, ...) give the atoms, and a table of other than 3N-6 (3N-5) modes is noted.
FrequencyTable read_molpro_output(const ReadRequest& request) {
  TableBuilder table(request);
  LineReader reader(request.path, request.buffer_size, request.progress);
  std::vector<std::string_view> words;
  std::vector<std::string_view> labels;
  std::vector<MolproMode> modes;
  std::vector<long long> block;  // the index in `modes` of each column of the block, or -1
  bool block_has_intensities = false;
  Section section = Section::kNone;
  int blank_lines = 0;
  int zero_modes = 0;
  int kept_zero_modes = 0;
  int displacement_rows = 0;  // of the listing's first block
  bool counting_rows = false;
  bool rows_counted = false;
  std::string_view line;

  // The modes of the listing go into the table by frequency.
  auto add_modes = [&] {
    std::stable_sort(modes.begin(), modes.end(), [](const MolproMode& a, const MolproMode& b) {
      return a.frequency < b.frequency;
    });
    for (const MolproMode& mode : modes) {
      const int m = table.add_mode();
      table.set(m, Field::kFrequency, mode.frequency_text, mode.frequency_line);
      if (mode.intensity_line > 0) {
        table.set(m, Field::kIrIntensity, mode.intensity, mode.intensity_line);
      }
      table.set_symmetry(m, mode.symmetry);
    }
  };
  // The listing is whole.
  auto end_listing = [&](bool cut) {
    add_modes();
    if (!modes.empty()) kept_zero_modes = zero_modes;
    if (cut) {
      table.end_listing_cut(reader.line_number());
    } else {
      table.end_listing();
    }
    modes.clear();
  };
  auto fail_value = [&](std::string_view value, std::string_view label) {
    table.fail(reader.line_number(), table.label() + " output: '" + std::string(value) +
                                         "' in its " + std::string(label) +
                                         " line is not a number");
  };

  while (table.in_listing() ? reader.next(line) : reader.skip_to("Normal Modes", line)) {
    const std::string_view t = trim(line);
    const Section heading = section_of(t);
    if (heading != Section::kNone) {
      // "Normal Modes" starts a frequency calculation; the other two continue it.
      if (heading == Section::kReal || !table.in_listing()) {
        table.begin_listing(reader.line_number());
        modes.clear();
        zero_modes = 0;
        displacement_rows = 0;
        counting_rows = false;
        rows_counted = false;
      }
      table.restart_mode_numbers();
      section = heading;
      blank_lines = 0;
      block.clear();
      continue;
    }
    if (!table.in_listing()) continue;  // "Normal Modes" in other text
    if (t.empty()) {
      if (++blank_lines >= 2) section = Section::kNone;
      if (counting_rows) {
        counting_rows = false;
        rows_counted = true;
        if (displacement_rows % 3 == 0) table.set_atoms(displacement_rows / 3);
      }
      continue;
    }
    blank_lines = 0;
    if (section == Section::kNone) {
      end_listing(reader.at_unterminated_end());
      continue;
    }
    if (t.starts_with("Wavenumbers [cm-1]")) {
      // The line above numbers the block's modes and, where it knows them, names their
      // symmetry: "1 Au   2 Bg ...".
      split_words(reader.previous(1), labels);
      split_words(t, words);
      block.clear();
      block_has_intensities = false;
      const std::size_t values = words.size() - kLabelWords;
      bool named = labels.size() == 2 * values;
      for (std::size_t k = 0; named && k < labels.size(); k += 2) named = is_number(labels[k]);
      const std::size_t step = named ? 2 : 1;
      if (labels.size() != step * values) {
        table.fail(reader.line_number() - 1,
                   table.label() + " output: the line above its Wavenumbers [cm-1] line numbers " +
                       std::to_string(labels.size() / step) + " modes for its " +
                       std::to_string(values) + " wavenumbers");
      }
      for (std::size_t k = 0; k < labels.size(); k += step) {
        long long number = 0;
        const std::string_view word = labels[k];
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
        if (ec != std::errc() || end != word.data() + word.size()) {
          table.fail(reader.line_number() - 1, table.label() + " output: '" + std::string(word) +
                                                   "' above its Wavenumbers [cm-1] line is not "
                                                   "a mode number");
        }
        table.number_mode(number, reader.line_number() - 1);
      }
      if (!rows_counted) counting_rows = true;
      for (std::size_t k = kLabelWords; k < words.size(); ++k) {
        MolproMode mode;
        if (!parse_number(words[k], mode.frequency)) fail_value(words[k], "Wavenumbers [cm-1]");
        // The translations and rotations, projected out of the Hessian.
        if (section == Section::kLow && mode.frequency == 0) {
          ++zero_modes;
          block.push_back(-1);
          continue;
        }
        mode.frequency_text = std::string(words[k]);
        if (named) mode.symmetry = std::string(labels[2 * (k - kLabelWords) + 1]);
        mode.frequency_line = reader.line_number();
        if (section == Section::kImaginary && mode.frequency > 0) {
          mode.frequency = -mode.frequency;
          mode.frequency_text.insert(0, 1, '-');
        }
        block.push_back(static_cast<long long>(modes.size()));
        modes.push_back(std::move(mode));
      }
      continue;
    }
    if (counting_rows && !t.starts_with("Intensities")) ++displacement_rows;
    if (t.starts_with("Intensities [km/mol]")) {
      split_words(t, words);
      if (block_has_intensities || words.size() - kLabelWords != block.size()) {
        table.fail(reader.line_number(),
                   table.label() + " output: its Intensities [km/mol] line has " +
                       std::to_string(words.size() - kLabelWords) + " values for the " +
                       std::to_string(block_has_intensities ? 0 : block.size()) +
                       " wavenumbers above it");
      }
      block_has_intensities = true;
      for (std::size_t k = 0; k < block.size(); ++k) {
        const std::string_view value = words[kLabelWords + k];
        if (!is_number(value)) fail_value(value, "Intensities [km/mol]");
        if (block[k] < 0) continue;
        MolproMode& mode = modes[static_cast<std::size_t>(block[k])];
        mode.intensity = std::string(value);
        mode.intensity_line = reader.line_number();
      }
    }
  }
  // A listing cut off by the end of the file: the table builder says so in its notes. After a
  // section, the next section or the line that ends the listing must still follow.
  if (table.in_listing() && section == Section::kNone && !modes.empty()) {
    end_listing(true);
  } else if (table.in_listing()) {
    add_modes();
  }
  if (table.listings_begun() == 0) {
    table.fail(reader.line_number(),
               table.label() + " output without a frequency calculation (no Normal Modes in " +
                   std::to_string(reader.line_number()) + " lines)");
  }
  if (table.in_listing() && !table.has_complete_listing()) {
    table.fail(reader.line_number(), table.label() +
                                         " output ends inside its Normal Modes at line " +
                                         std::to_string(reader.line_number()));
  }
  if (!reader.ends_with_line_feed()) {
    table.note_cut_heading(reader.previous(0), reader.line_number(), "Normal Modes");
  }
  if (kept_zero_modes > 0) {
    table.info().notes.push_back("left out the " + std::to_string(kept_zero_modes) +
                                 " translations and rotations (0 cm-1 in the list of low/zero "
                                 "frequencies)");
  }
  return table.finish(reader.line_number(), reader.ends_with_line_feed());
}

}  // namespace vibspec
