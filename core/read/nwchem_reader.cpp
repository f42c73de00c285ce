#include "core/read/line_reader.h"
#include "core/read/table_builder.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

// Translations and rotations: 6 rows, 5 for a linear molecule.
constexpr int kMostProjectedOut = 6;
constexpr std::size_t kKmPerMolWord = 5;  // mode, frequency, "||", atomic units, (debye/angs)**2
constexpr std::size_t kRowWords = 7;      // ..., (KM/mol), arbitrary

// A row of the table, or the start of one whose columns are missing: mode, frequency, "||".
bool starts_row(const std::vector<std::string_view>& words) {
  return words.size() > 2 && words[2] == "||" && is_number(words[0]) && is_number(words[1]);
}

}  // namespace

// NWChem prints every vibrational analysis twice, before and after projecting the translations
// and rotations out of the Hessian; the reader takes the projected table:
//
//    ----------------------------------------------------------------------------
//    Normal Eigenvalue ||           Projected Infra Red Intensities
//     Mode   [cm**-1]  || [atomic units] [(debye/angs)**2] [(KM/mol)] [arbitrary]
//    ------ ---------- || -------------- ----------------- ---------- -----------
//       1       -0.000 ||    0.000000           0.000         0.000       0.000
//       ...
//       7       49.010 ||    0.000030           0.001         0.030       0.068
//    ----------------------------------------------------------------------------
//
// It lists all 3N rows in order of frequency: imaginary modes (negative) first, then the six
// rows that the projection set to zero (five for a linear molecule), then the vibrations. The
// zero rows are left out, at most six of them. Frequencies in cm-1, the (KM/mol) column in
// km/mol.
//
// The closing dashes end the table. Its mode numbers must follow each other (a row deleted or
// repeated in a damaged file); its 3N rows give the atoms, and a table of other than 3N-6 (3N-5)
// vibrations, once the zero rows are left out, is noted. A last line without its line end (a
// copy of an output whose job still runs) leaves the table cut, and the notes say so.
FrequencyTable read_nwchem_output(const ReadRequest& request) {
  TableBuilder table(request);
  LineReader reader(request.path, request.buffer_size, request.progress);
  std::vector<std::string_view> words;
  std::string_view line;
  int dropped = 0;
  int most_dropped = 0;

  while (reader.skip_to("Normal Eigenvalue ||", line)) {
    if (trim(line).find("Projected Infra Red Intensities") == std::string_view::npos) continue;
    table.begin_listing(reader.line_number());
    dropped = 0;
    bool rows_begun = false;
    bool ended = false;  // by the closing dashes, not by the end of the file
    int rows = 0;
    while (reader.next(line)) {
      split_words(line, words);
      if (rows_begun && reader.at_unterminated_end()) {
        table.end_listing_cut(reader.line_number());
        break;
      }
      if (!starts_row(words)) {
        if (rows_begun) {
          ended = true;
          break;
        }
        continue;  // the units and dashes below the heading
      }
      if (words.size() != kRowWords) {
        table.fail(reader.line_number(), table.label() + " output: its row of mode " +
                                             std::string(words[0]) + " has " +
                                             std::to_string(words.size() - 2) + " values, not 5");
      }
      const long long number = mode_number(words[0]);
      if (number < 0) {
        table.fail(reader.line_number(), table.label() + " output: '" + std::string(words[0]) +
                                             "' in its table is not a mode number");
      }
      table.number_mode(number, reader.line_number());
      rows_begun = true;
      ++rows;
      double frequency = 0;
      parse_number(words[1], frequency);
      if (frequency == 0 && dropped < kMostProjectedOut) {
        ++dropped;
        continue;
      }
      if (!is_number(words[kKmPerMolWord])) {
        table.fail(reader.line_number(), table.label() + " output: '" +
                                             std::string(words[kKmPerMolWord]) +
                                             "' in the (KM/mol) column is not a number");
      }
      const int m = table.add_mode();
      table.set(m, Field::kFrequency, words[1], reader.line_number());
      table.set(m, Field::kIrIntensity, words[kKmPerMolWord], reader.line_number());
    }
    if (!ended) break;
    if (rows % 3 == 0) table.set_atoms(rows / 3);
    table.end_listing();
    most_dropped = dropped;
  }
  if (!reader.ends_with_line_feed()) {
    table.note_cut_heading(reader.previous(0), reader.line_number(),
                           "Normal Eigenvalue ||           Projected Infra Red Intensities");
  }
  if (table.listings_begun() == 0) {
    table.fail(reader.line_number(),
               table.label() +
                   " output without a frequency calculation (no Projected Infra Red Intensities "
                   "table in " +
                   std::to_string(reader.line_number()) + " lines)");
  }
  if (table.in_listing() && !table.has_complete_listing()) {
    table.fail(reader.line_number(),
               table.label() +
                   " output ends inside its Projected Infra Red Intensities table at line " +
                   std::to_string(reader.line_number()));
  }
  if (most_dropped > 0) {
    table.info().notes.push_back("left out the " + std::to_string(most_dropped) +
                                 " translations and rotations that the projection sets to 0 cm-1");
  }
  return table.finish(reader.line_number(), reader.ends_with_line_feed());
}

}  // namespace vibspec
