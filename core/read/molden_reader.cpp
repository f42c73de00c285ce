#include <cctype>
#include <charconv>
#include <string>

#include "core/read/line_reader.h"
#include "core/read/table_builder.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

// The section a "[NAME]" line opens, in upper case; empty for any other line.
std::string section_name(std::string_view trimmed) {
  if (!trimmed.starts_with('[')) return {};
  const std::size_t close = trimmed.find(']');
  if (close == std::string_view::npos) return {};
  std::string name(trimmed.substr(1, close - 1));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

struct Value {
  std::string text;
  long long line = 0;
};

enum class Section { kOther, kFrequencies, kIntensities, kCoordinates, kVectors };

}  // namespace

// A Molden file keeps its sections in any order; the vibrational ones hold a value a line:
//
//   [Molden Format]
//   [FREQ]
//      -52.1300
//      137.2531
//   [INT]
//        1.2345      0.5000
//        0.0544     12.7000
//   [FR-COORD]
//   ...
//
// [FREQ] in cm-1 (imaginary modes negative), [INT] the IR intensity in km/mol and, where the
// writer adds it, the Raman activity in A^4/amu as a second column. [FR-COORD] lists the atoms,
// one a line: a table of other than 3N-6 (3N-5) modes for them is noted. A last line without its
// line end may have cut its value short, and the notes say so. The "vibration N" lines of
// [FR-NORM-COORD] must number the modes in order.
FrequencyTable read_molden_file(const ReadRequest& request) {
  TableBuilder table(request);
  LineReader reader(request.path, request.buffer_size, request.progress);
  std::vector<std::string_view> words;
  std::string_view line;
  std::vector<Value> frequencies;
  std::vector<Value> intensities;
  std::vector<Value> activities;
  Section section = Section::kOther;
  long long freq_line = 0;
  int freq_sections = 0;
  int atoms = 0;  // lines of the last [FR-COORD]

  while (reader.next(line)) {
    const std::string_view t = trim(line);
    if (t.starts_with('[')) {
      const std::string name = section_name(t);
      if (name == "FREQ") {
        section = Section::kFrequencies;
        frequencies.clear();
        freq_line = reader.line_number();
        ++freq_sections;
      } else if (name == "INT") {
        section = Section::kIntensities;
        intensities.clear();
        activities.clear();
      } else if (name == "FR-NORM-COORD") {
        section = Section::kVectors;
        table.restart_mode_numbers();
      } else if (name == "FR-COORD") {
        section = Section::kCoordinates;
        atoms = 0;
      } else {
        section = Section::kOther;
      }
      continue;
    }
    if (section == Section::kOther || t.empty()) continue;
    if (section == Section::kCoordinates) {
      ++atoms;
      continue;
    }
    if (section == Section::kVectors) {
      // "vibration 2": the modes' numbers must follow each other.
      split_words(t, words);
      long long number = 0;
      if (words.size() == 2 && words[0] == "vibration" &&
          std::from_chars(words[1].data(), words[1].data() + words[1].size(), number).ec ==
              std::errc()) {
        table.number_mode(number, reader.line_number());
      }
      continue;
    }
    split_words(t, words);
    for (std::size_t k = 0; k < words.size() && k < 2; ++k) {
      if (!is_number(words[k])) {
        table.fail(reader.line_number(), table.label() + " file: '" + std::string(words[k]) +
                                             "' in its [" +
                                             (section == Section::kFrequencies ? "FREQ" : "INT") +
                                             "] section is not a number");
      }
    }
    if (section == Section::kFrequencies) {
      frequencies.push_back({std::string(words[0]), reader.line_number()});
    } else {
      intensities.push_back({std::string(words[0]), reader.line_number()});
      if (words.size() > 1) activities.push_back({std::string(words[1]), reader.line_number()});
    }
  }
  const long long last = reader.line_number();
  if (frequencies.empty()) {
    table.fail(last, table.label() +
                         " file without vibrational frequencies (no [FREQ] section "
                         "with values in " +
                         std::to_string(last) + " lines)");
  }
  if (intensities.empty()) {
    table.fail(freq_line, table.label() + " file without intensities (no [INT] section)");
  }
  if (intensities.size() != frequencies.size()) {
    table.fail(intensities.back().line, table.label() + " file: its [INT] section has " +
                                            std::to_string(intensities.size()) + " lines for the " +
                                            std::to_string(frequencies.size()) +
                                            " modes of [FREQ]");
  }
  if (freq_sections > 1) {
    table.info().notes.push_back("read the last of " + std::to_string(freq_sections) +
                                 " [FREQ] sections, from line " + std::to_string(freq_line));
  }
  table.begin_listing(freq_line);
  table.set_atoms(atoms);
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    const int m = table.add_mode();
    table.set(m, Field::kFrequency, frequencies[k].text, frequencies[k].line);
    table.set(m, Field::kIrIntensity, intensities[k].text, intensities[k].line);
    // The Raman column counts when every line has one.
    if (activities.size() == intensities.size()) {
      table.set(m, Field::kRamanActivity, activities[k].text, activities[k].line);
    }
  }
  table.end_listing();
  return table.finish(last, reader.ends_with_line_feed());
}

}  // namespace vibspec
