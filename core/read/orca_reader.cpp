#include "core/read/line_reader.h"
#include "core/read/table_builder.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

// A row of ORCA's IR or Raman table: "  6:" followed by values; the mode number, or -1.
long long row_mode(const std::vector<std::string_view>& words) {
  if (words.empty() || words[0].size() < 2 || words[0].back() != ':') return -1;
  long long mode = 0;
  for (char c : words[0].substr(0, words[0].size() - 1)) {
    if (c < '0' || c > '9' || mode > 1000000000) return -1;
    mode = mode * 10 + (c - '0');
  }
  return mode;
}

// The text of the scaling line, e.g. "1.000000000" from
// "Scaling factor for frequencies =  1.000000000  (already applied!)".
std::string_view scaling_value(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  std::string_view rest = trim(line.substr(eq + 1));
  const std::size_t end = rest.find_first_of(" \t(");
  return trim(rest.substr(0, end));
}

constexpr int kRamanLookAhead = 20;  // lines between the IR table's end and the Raman heading
constexpr int kLinesBeforeRows = 8;
constexpr int kScalingLookAhead = 4;  // dashes, blank, the scaling line  // dashes, blank, header,
                                      // units and dashes below a heading

}  // namespace

// ORCA prints its frequency calculation as sections; the reader takes the two tables at its end
// (ORCA 5 and 6; up to 4.2.1 the IR table has no eps and Int columns and its T**2 column is the
// intensity in km/mol):
//
//   VIBRATIONAL FREQUENCIES
//   -----------------------
//
//   Scaling factor for frequencies =  1.000000000  (already applied!)
//   ...
//   -----------
//   IR SPECTRUM
//   -----------
//
//    Mode   freq       eps      Int      T**2         TX        TY        TZ
//          cm**-1   L/(mol*cm) km/mol    a.u.
//   ----------------------------------------------------------------------------
//     6:     36.86   0.000004    0.02  0.000031  (-0.000007  0.000005 -0.005552)
//     7:     70.06   0.000000    0.00  0.000000  ( 0.000013  0.000001 -0.000005)
//   (blank line)
//   ...
//   --------------
//   RAMAN SPECTRUM
//   --------------
//
//    Mode    freq (cm**-1)   Activity   Depolarization
//   -------------------------------------------------------------------
//      6:        36.86      0.000035      0.749920
//
// Rows are numbered from the first vibration: 6, or 5 for a linear molecule. Frequencies in
// cm-1 (imaginary modes negative), Int in km/mol, Activity in A^4/amu; the depolarisation ratio
// is the one for plane-polarised light (at most 0.75). An output may hold several frequency
// calculations (compound jobs, $new_job): each IR table starts a listing.
FrequencyTable read_orca_output(const ReadRequest& request) {
  TableBuilder table(request);
  LineReader reader(request.path, request.buffer_size, request.progress);
  std::vector<std::string_view> words;
  std::vector<long long> modes;  // ORCA's mode number of each row of the listing
  std::string_view line;
  auto fail_cut = [&](std::string_view heading) {
    table.fail(reader.line_number(), table.label() + " output ends inside its " +
                                         std::string(heading) + " table at line " +
                                         std::to_string(reader.line_number()));
  };
  // From ORCA 5 the IR header names the intensity column "Int"; before, the first value after
  // the frequency is the intensity (T**2, km/mol).
  std::size_t intensity = 2;
  // Reads the rows of a table up to its first line that is no row, passing over the header,
  // units and dashes before them. False at the end of the file, which is an error unless an
  // earlier calculation is complete.
  auto read_rows = [&](std::string_view heading, auto&& take_row) {
    int before_rows = 0;
    bool rows_begun = false;
    while (reader.next(line)) {
      split_words(line, words);
      const long long mode = row_mode(words);
      if (mode >= 0) {
        rows_begun = true;
        take_row(mode);
        continue;
      }
      if (rows_begun) return true;
      if (!words.empty() && words[0] == "Mode") {
        intensity = 2;
        for (std::size_t k = 0; k < words.size(); ++k) {
          if (words[k] == "Int") intensity = k;
        }
      }
      if (++before_rows > kLinesBeforeRows) {
        table.fail(reader.line_number(), table.label() + " output: no rows below its " +
                                             std::string(heading) + " heading");
      }
    }
    if (!table.has_complete_listing()) fail_cut(heading);
    return false;
  };

  // Between the tables the reader skips: to the frequencies section, whose first lines may
  // hold the scaling, then to the IR table that follows it.
  bool held = false;  // the current line is a frequencies heading that the look-ahead met
  while (held || reader.skip_to("VIBRATIONAL FREQUENCIES", line)) {
    held = false;
    if (trim(line) != "VIBRATIONAL FREQUENCIES") continue;
    for (int k = 0; k < kScalingLookAhead && reader.next(line); ++k) {
      const std::string_view t = trim(line);
      if (t.starts_with("Scaling factor for frequencies")) {
        table.info().scaling = "ORCA multiplied the frequencies by " +
                               std::string(scaling_value(t)) +
                               " (\"already applied\"); the table holds them as printed";
        break;
      }
    }
    bool ir_table = false;
    while (!ir_table && reader.skip_to("IR SPECTRUM", line)) ir_table = trim(line) == "IR SPECTRUM";
    if (!ir_table) break;

    table.begin_listing(reader.line_number());
    modes.clear();
    const bool ir_whole = read_rows("IR SPECTRUM", [&](long long mode) {
      if (words.size() <= intensity || !is_number(words[1]) || !is_number(words[intensity])) {
        table.fail(reader.line_number(), table.label() + " output: IR SPECTRUM row '" +
                                             std::string(trim(line)) +
                                             "' lacks its frequency or intensity");
      }
      const int m = table.add_mode();
      modes.push_back(mode);
      table.set(m, Field::kFrequency, words[1], reader.line_number());
      table.set(m, Field::kIrIntensity, words[intensity], reader.line_number());
    });
    if (!ir_whole) break;

    // A Raman run prints its table right after the IR table and its footnotes ("* The
    // epsilon ..."); any other text ends the look.
    bool raman = false;
    for (int k = 0; k < kRamanLookAhead; ++k) {
      const std::string_view t = trim(line);
      if (t == "RAMAN SPECTRUM") {
        raman = true;
        break;
      }
      if (!t.empty() && t[0] != '*' && t[0] != '-') break;
      if (!reader.next(line)) break;
    }
    if (raman) {
      const bool raman_whole = read_rows("RAMAN SPECTRUM", [&](long long mode) {
        const long long index = mode - modes.front();
        if (index < 0 || static_cast<std::size_t>(index) >= modes.size() ||
            modes[static_cast<std::size_t>(index)] != mode) {
          table.fail(reader.line_number(), table.label() + " output: RAMAN SPECTRUM row of mode " +
                                               std::to_string(mode) +
                                               ", which the IR SPECTRUM table does not list");
        }
        if (words.size() < 3 || !is_number(words[1]) || !is_number(words[2])) {
          table.fail(reader.line_number(), table.label() + " output: RAMAN SPECTRUM row '" +
                                               std::string(trim(line)) +
                                               "' lacks its frequency or activity");
        }
        const int m = static_cast<int>(index);
        table.set(m, Field::kRamanActivity, words[2], reader.line_number());
        if (words.size() > 3 && is_number(words[3])) {
          table.set(m, Field::kDepolarP, words[3], reader.line_number());
        }
      });
      if (!raman_whole) break;
    }
    table.end_listing();
    held = trim(line) == "VIBRATIONAL FREQUENCIES";
  }
  if (table.listings_begun() == 0) {
    table.fail(reader.line_number(),
               table.label() + " output without a frequency calculation (no IR SPECTRUM table in " +
                   std::to_string(reader.line_number()) + " lines)");
  }
  return table.finish(reader.line_number());
}

}  // namespace vibspec
