#include "core/read/line_reader.h"
#include "core/read/table_builder.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

// Translations and rotations: 6 rows, 5 for a linear molecule.
constexpr int kMostProjectedOut = 6;
constexpr std::size_t kKmPerMolWord = 5;  // mode, frequency, "||", atomic units, (debye/angs)**2

bool is_row(const std::vector<std::string_view>& words) {
  return words.size() > kKmPerMolWord && words[2] == "||" && is_number(words[0]) &&
         is_number(words[1]);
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
    while (reader.next(line)) {
      split_words(line, words);
      if (!is_row(words)) {
        if (rows_begun) {
          ended = true;
          break;
        }
        continue;  // the units and dashes below the heading
      }
      rows_begun = true;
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
    table.end_listing();
    most_dropped = dropped;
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
  return table.finish(reader.line_number());
}

}  // namespace vibspec
