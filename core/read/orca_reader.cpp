#include <charconv>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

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

constexpr int kRamanLookAhead = 20;   // lines between the IR table's end and the Raman heading
constexpr int kLinesBeforeRows = 8;   // dashes, blank, header, units and dashes below a heading
constexpr int kScalingLookAhead = 4;  // dashes, blank, the scaling line
constexpr int kTailLookAhead = 4;     // blank lines before "The first frequency considered ..."
// Two texts of one frequency printed to 2 decimals in two tables agree to the last digit.
constexpr double kSameFrequency = 0.011;

// The values of a table row after its "6:", the parentheses around ORCA's TX TY TZ dropped:
// "( 0.000000" and "(-0.104490" and "0.000000)". False when a word is no number.
bool row_values(const std::vector<std::string_view>& words, std::vector<std::string_view>& values,
                std::string_view& bad) {
  values.clear();
  for (std::size_t k = 1; k < words.size(); ++k) {
    std::string_view w = words[k];
    while (w.starts_with('(')) w.remove_prefix(1);
    while (w.ends_with(')')) w.remove_suffix(1);
    if (w.empty()) continue;
    if (!is_number(w)) {
      bad = words[k];
      return false;
    }
    values.push_back(w);
  }
  return true;
}

// Mode numbers as a short text: "6", "6 and 7", "6 to 12", "6, 9 and 12 to 14".
std::string numbers_text(const std::vector<long long>& numbers) {
  std::vector<std::string> parts;
  for (std::size_t k = 0; k < numbers.size();) {
    std::size_t end = k + 1;
    while (end < numbers.size() && numbers[end] == numbers[end - 1] + 1) ++end;
    parts.push_back(end - k > 2
                        ? std::to_string(numbers[k]) + " to " + std::to_string(numbers[end - 1])
                        : std::to_string(numbers[k]));
    if (end - k == 2) parts.push_back(std::to_string(numbers[k + 1]));
    k = end;
  }
  std::string text;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) text += k + 1 == parts.size() ? " and " : ", ";
    text += parts[k];
  }
  return text;
}

// One mode as the frequency list and the tables print it.
struct OrcaMode {
  long long number = 0;
  std::string_view frequency;  // as printed in the list (or the IR table without a list)
  double value = 0;
  long long line = 0;
  std::string_view intensity;
  long long ir_line = 0;
  std::string_view activity;
  std::string_view depolarization;
  long long raman_line = 0;
};

}  // namespace

// ORCA prints its frequency calculation as sections: the list of all 3N frequencies, the normal
// modes, then the IR table and (Raman runs) the Raman table, and the count of vibrations (ORCA 5
// and 6 below; up to 4.2.1 the IR table has no eps and Int columns and its T**2 column is the
// intensity in km/mol):
//
//   VIBRATIONAL FREQUENCIES
//   -----------------------
//
//   Scaling factor for frequencies =  1.000000000  (already applied!)
//
//      0:         0.00 cm**-1
//      ...
//      5:         0.00 cm**-1
//      6:        36.86 cm**-1        (ORCA 4: "   6:    -439.85 cm**-1 ***imaginary mode***")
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
//   The first frequency considered to be a vibration is 6
//
// The frequencies come from the list, the intensities and activities from the tables, joined by
// mode number. The modes are those from the first vibration on (as ORCA says; else past the
// six, or five for a linear molecule, printed as 0.00), and any imaginary mode before it. ORCA up
// to 4.2 lists an imaginary mode but leaves it out of its IR and Raman tables: it is kept with
// an intensity of 0 and a note. Frequencies in cm-1 (imaginary modes negative), Int in km/mol,
// Activity in A^4/amu; the depolarisation ratio is the one for plane-polarised light (at most
// 0.75). An output may hold several frequency calculations (compound jobs, $new_job): each IR
// table starts a listing.
FrequencyTable read_orca_output(const ReadRequest& request) {
  TableBuilder table(request);
  LineReader reader(request.path, request.buffer_size, request.progress);
  std::vector<std::string_view> words;
  std::vector<std::string_view> values;
  std::string_view line;
  // The texts the modes point to, kept for the listing: the reader's lines do not last.
  std::deque<std::string> texts;
  auto keep = [&](std::string_view text) -> std::string_view { return texts.emplace_back(text); };
  std::vector<OrcaMode> modes;
  std::vector<std::string> notes;       // on the listing being read
  std::vector<std::string> kept_notes;  // on the listing last complete
  bool ir_tables = false;
  // From ORCA 5 the IR header names the intensity column "Int"; before, the first value after
  // the frequency is the intensity (T**2, km/mol). The value index of "Int", or -1.
  int int_column = -1;

  // Reads the rows of a table up to its first line that is no row, passing over the header,
  // units and dashes before them; take_row gets the mode number and the values. False at the end
  // of the file; fails there when no row was read and no earlier calculation is complete.
  auto read_rows = [&](std::string_view heading, auto&& take_row) {
    int before_rows = 0;
    bool rows_begun = false;
    std::size_t columns = 0;  // values a row has, as the header names them; 0 unknown
    int_column = -1;
    while (reader.next(line)) {
      split_words(line, words);
      const long long mode = row_mode(words);
      if (mode >= 0) {
        rows_begun = true;
        std::string_view bad;
        if (!row_values(words, values, bad)) {
          table.fail(reader.line_number(), table.label() + " output: '" + std::string(bad) +
                                               "' in its " + std::string(heading) +
                                               " row is not a number");
        }
        if ((columns > 0 && values.size() != columns) || values.size() < 2) {
          table.fail(reader.line_number(),
                     table.label() + " output: " + std::string(heading) + " row '" +
                         std::string(trim(line)) + "' has " + std::to_string(values.size()) +
                         " values" +
                         (columns > 0 ? " where its header names " + std::to_string(columns)
                                      : std::string()) +
                         ". Is the file damaged?");
        }
        table.number_mode(mode, reader.line_number());
        take_row(mode);
        continue;
      }
      if (rows_begun) return true;
      if (!words.empty() && words[0] == "Mode") {
        // "Mode freq (cm**-1) T**2 TX TY TZ": the words in parentheses are units.
        columns = 0;
        for (std::size_t k = 1; k < words.size(); ++k) {
          if (words[k] == "Int") int_column = static_cast<int>(columns);
          columns += words[k].starts_with('(') ? 0 : 1;
        }
      }
      if (++before_rows > kLinesBeforeRows) {
        table.fail(reader.line_number(), table.label() + " output: no rows below its " +
                                             std::string(heading) + " heading");
      }
    }
    if (!rows_begun && !table.has_complete_listing()) {
      table.fail(reader.line_number(), table.label() + " output ends inside its " +
                                           std::string(heading) + " table at line " +
                                           std::to_string(reader.line_number()));
    }
    return false;
  };
  // The mode of number `mode` in the list; nullptr when the list has none.
  auto mode_of = [&](long long mode) -> OrcaMode* {
    if (modes.empty() || mode < modes.front().number) return nullptr;
    const auto index = static_cast<std::size_t>(mode - modes.front().number);
    return index < modes.size() ? &modes[index] : nullptr;
  };
  // A table's frequency must be the list's: a row with a column missing reads other values.
  auto check_frequency = [&](const OrcaMode& m, std::string_view heading, std::string_view text) {
    double value = 0;
    parse_number(text, value);
    if (std::fabs(value - m.value) > kSameFrequency) {
      table.fail(reader.line_number(),
                 table.label() + " output: the " + std::string(heading) + " row of mode " +
                     std::to_string(m.number) + " gives " + std::string(text) +
                     " cm-1, where VIBRATIONAL FREQUENCIES (line " + std::to_string(m.line) +
                     ") gives " + std::string(m.frequency) + ". Is the file damaged?");
    }
  };

  // Between the tables the reader skips: to the frequencies section, whose first lines may
  // hold the scaling, then to the IR table that follows it.
  bool held = false;  // the current line is a frequencies heading that the look-ahead met
  while (held || reader.skip_to("VIBRATIONAL FREQUENCIES", line)) {
    held = false;
    if (trim(line) != "VIBRATIONAL FREQUENCIES") continue;
    const long long heading_line = reader.line_number();
    modes.clear();
    texts.clear();
    notes.clear();
    //      0:         0.00 cm**-1
    //      6:      -439.85 cm**-1 ***imaginary mode***
    int before_list = 0;
    bool at_end = true;
    while (reader.next(line)) {
      const std::string_view t = trim(line);
      if (t.starts_with("Scaling factor for frequencies")) {
        table.info().scaling = "ORCA multiplied the frequencies by " +
                               std::string(scaling_value(t)) +
                               " (\"already applied\"); the table holds them as printed";
        continue;
      }
      split_words(t, words);
      const long long mode = row_mode(words);
      if (mode >= 0) {
        if (words.size() < 3 || words[2] != "cm**-1" || !is_number(words[1])) {
          table.fail(reader.line_number(), table.label() +
                                               " output: VIBRATIONAL FREQUENCIES row '" +
                                               std::string(t) + "' is no frequency");
        }
        OrcaMode& m = modes.emplace_back();
        m.number = mode;
        m.frequency = keep(words[1]);
        parse_number(words[1], m.value);
        m.line = reader.line_number();
        continue;
      }
      if (!modes.empty() ||
          (!t.empty() && !t.starts_with("---") && ++before_list > kScalingLookAhead)) {
        at_end = false;
        break;
      }
    }
    bool ir_table = false;
    if (!at_end) {
      while (!ir_table && reader.skip_to("IR SPECTRUM", line)) {
        ir_table = trim(line) == "IR SPECTRUM";
      }
    }
    if (!ir_table) {
      // The end of the file before the IR table: the calculation is cut off with no modes.
      table.begin_listing(heading_line);
      break;
    }
    ir_tables = true;
    const bool from_list = !modes.empty();
    table.begin_listing(reader.line_number());
    for (const OrcaMode& m : modes) table.number_mode(m.number, m.line);
    // ORCA lists all 3N modes from 0.
    if (from_list && modes.front().number == 0 && modes.size() % 3 == 0) {
      table.set_atoms(static_cast<int>(modes.size() / 3));
    }
    table.restart_mode_numbers();
    bool whole = read_rows("IR SPECTRUM", [&](long long mode) {
      OrcaMode* m = mode_of(mode);
      if (!from_list) {
        m = &modes.emplace_back();
        m->number = mode;
        m->frequency = keep(values[0]);
        parse_number(values[0], m->value);
        m->line = reader.line_number();
      } else if (m == nullptr) {
        table.fail(reader.line_number(), table.label() + " output: IR SPECTRUM row of mode " +
                                             std::to_string(mode) +
                                             ", which VIBRATIONAL FREQUENCIES does not list");
      }
      check_frequency(*m, "IR SPECTRUM", values[0]);
      const std::size_t intensity =
          int_column > 0 && static_cast<std::size_t>(int_column) < values.size()
              ? static_cast<std::size_t>(int_column)
              : 1;
      m->intensity = keep(values[intensity]);
      m->ir_line = reader.line_number();
    });

    // A Raman run prints its table right after the IR table and its footnotes ("* The
    // epsilon ..."); then ORCA says which mode is its first vibration.
    long long first_vibration = -1;
    bool tail_seen = false;  // text after the tables: the file is not cut there
    bool raman = false;
    auto look_for_tail = [&](int lines, bool raman_may_follow) {
      for (int k = 0; k < lines; ++k) {
        const std::string_view t = trim(line);
        if (raman_may_follow && t == "RAMAN SPECTRUM") {
          raman = true;
          return;
        }
        // "The first frequency considered to be a vibration is 6"
        constexpr std::string_view kFirst = "The first frequency considered to be a vibration is";
        if (t.starts_with(kFirst)) {
          long long number = 0;
          std::size_t at = kFirst.size();
          while (at < t.size() && t[at] == ' ') ++at;
          const auto [end, ec] = std::from_chars(t.data() + at, t.data() + t.size(), number);
          if (ec == std::errc() && number >= 0) first_vibration = number;
          tail_seen = true;
          return;
        }
        if (!t.empty() && t[0] != '*' && t[0] != '-') {
          tail_seen = true;
          return;
        }
        if (!reader.next(line)) return;
      }
      tail_seen = true;
    };
    if (whole) look_for_tail(kRamanLookAhead, true);
    if (raman) {
      table.restart_mode_numbers();
      whole = read_rows("RAMAN SPECTRUM", [&](long long mode) {
        OrcaMode* m = mode_of(mode);
        if (m == nullptr) {
          table.fail(reader.line_number(), table.label() + " output: RAMAN SPECTRUM row of mode " +
                                               std::to_string(mode) + ", which " +
                                               (from_list ? "VIBRATIONAL FREQUENCIES does"
                                                          : "the IR SPECTRUM table does") +
                                               " not list");
        }
        check_frequency(*m, "RAMAN SPECTRUM", values[0]);
        m->activity = keep(values[1]);
        if (values.size() > 2) m->depolarization = keep(values[2]);
        m->raman_line = reader.line_number();
      });
      if (whole) look_for_tail(kTailLookAhead, false);
    }
    const bool cut = !whole || !tail_seen;

    // The modes of the table: from the first vibration, as ORCA says or past the leading zeros
    // (six, or five for a linear molecule), and the imaginary modes before it.
    long long first = modes.empty() ? 0 : modes.front().number;
    if (from_list && first_vibration < 0) {
      std::size_t zeros = 0;
      while (zeros < modes.size() && zeros < 6 && modes[zeros].value == 0) ++zeros;
      first_vibration = first + (zeros == 5 ? 5 : 6);
    }
    if (!from_list) first_vibration = first;
    const bool summed_raman = raman && table.kind() == kRaman;
    std::vector<long long> unprinted;  // imaginary modes the tables leave out
    std::vector<long long> zero;       // vibrations at 0.00 cm-1
    std::vector<long long> skipped;    // modes ORCA does not count as vibrations, past the six
    for (const OrcaMode& m : modes) {
      const bool imaginary = m.value < 0;
      if (m.number < first_vibration && !imaginary) {
        if (m.number >= first + 6) skipped.push_back(m.number);
        continue;
      }
      const bool whole_mode = m.ir_line > 0 && (!summed_raman || m.raman_line > 0);
      if (!whole_mode && !imaginary) {
        if (cut) break;
        if (m.ir_line == 0) {
          table.fail(m.line, table.label() + " output: mode " + std::to_string(m.number) + " (" +
                                 std::string(m.frequency) +
                                 " cm-1) of VIBRATIONAL FREQUENCIES has no row in the IR "
                                 "SPECTRUM table");
        }
      }
      const int row = table.add_mode();
      table.set(row, Field::kFrequency, m.frequency, m.line);
      if (m.ir_line > 0) {
        table.set(row, Field::kIrIntensity, m.intensity, m.ir_line);
      } else {
        table.set(row, Field::kIrIntensity, "0", m.line);
      }
      if (m.raman_line > 0) {
        table.set(row, Field::kRamanActivity, m.activity, m.raman_line);
        if (!m.depolarization.empty()) {
          table.set(row, Field::kDepolarP, m.depolarization, m.raman_line);
        }
      } else if (raman && imaginary) {
        table.set(row, Field::kRamanActivity, "0", m.line);
      }
      if (imaginary && (m.ir_line == 0 || (summed_raman && m.raman_line == 0))) {
        unprinted.push_back(m.number);
      }
      if (m.value == 0 && m.number >= first_vibration) zero.push_back(m.number);
    }
    if (!unprinted.empty()) {
      std::string which;
      for (long long n : unprinted) {
        const OrcaMode& m = *mode_of(n);
        which += (which.empty() ? "" : ", ") + std::to_string(n) + " (" + std::string(m.frequency) +
                 " cm-1)";
      }
      const bool one = unprinted.size() == 1;
      notes.push_back(std::string("ORCA lists the imaginary mode") + (one ? " " : "s ") + which +
                      " under VIBRATIONAL FREQUENCIES but prints no " +
                      (summed_raman ? "IR intensity or Raman activity" : "IR intensity") +
                      (one ? " for it" : " for them") + ": set to 0 in the table, so that " +
                      (one ? "it adds" : "they add") + " nothing to the spectrum");
    }
    if (from_list && first_vibration > first + 6) {
      notes.push_back("ORCA takes mode " + std::to_string(first_vibration) +
                      " as the first vibration, past the six translations and rotations (modes " +
                      std::to_string(first) + " to " + std::to_string(first + 5) +
                      "): is its Hessian broken? Left out, as ORCA leaves them out: modes " +
                      numbers_text(skipped));
    }
    if (!zero.empty()) {
      notes.push_back(std::to_string(zero.size()) + " vibration" + (zero.size() == 1 ? "" : "s") +
                      " at 0.00 cm-1 (mode" + (zero.size() == 1 ? " " : "s ") + numbers_text(zero) +
                      "): is the Hessian broken?");
    }
    if (table.modes() > 0) kept_notes = notes;
    if (cut) {
      table.end_listing_cut(reader.line_number());
    } else {
      table.end_listing();
    }
    if (cut) break;
    held = trim(line) == "VIBRATIONAL FREQUENCIES";
  }
  if (!ir_tables && !table.has_complete_listing()) {
    table.fail(reader.line_number(),
               table.label() + " output without a frequency calculation (no IR SPECTRUM table in " +
                   std::to_string(reader.line_number()) + " lines)");
  }
  for (std::string& note : kept_notes) table.info().notes.push_back(std::move(note));
  return table.finish(reader.line_number(), reader.ends_with_line_feed());
}

}  // namespace vibspec
