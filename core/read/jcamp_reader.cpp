#include "core/read/jcamp_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/read/eight_digits.h"
#include "core/read/large_array.h"
#include "core/read/line_reader.h"
#include "core/read/num_text.h"
#include "core/read/text_form.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

const char* const kOneBlockOnly =
    "this is a compound file of several blocks; vibspec reads one spectrum a file: save the "
    "block you want as a file of its own";

// Thrown by a reader that meets a second block (##BLOCKS=, ##DATA TYPE= LINK, a second
// ##TITLE=) where no block was chosen: read_jcamp then looks at the file's blocks.
struct CompoundFile {};

std::string number(double value) { return number_to_text(value, '.'); }

std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

// A whole number of AFFN or PAC of up to 18 digits without a point or an exponent ("20001",
// "-35"), most of what instruments write, read at once: value set and at moved past it. False,
// at unchanged, for any other token; next_token reads those. An E after the digits may start an
// exponent, so such a number is left to next_token as well.
inline bool plain_integer(std::string_view text, std::size_t& at, double& value) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin + at;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  const char* const first = p;
  std::uint64_t whole = 0;
  p = append_digits(begin, p, end, whole);
  if (p == first || p - first > 18 || (p < end && (*p == '.' || *p == 'E' || *p == 'e'))) {
    return false;
  }
  value = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
  at = static_cast<std::size_t>(p - begin);
  return true;
}

// A character as a message shows it: 'Q', or the byte's code where it is not printable.
std::string shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte > 0x20 && byte < 0x7F) return std::string("'") + c + "'";
  static const char* const kHex = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 15];
}

// The form of one number of an ASDF line, given by its first character (the pseudo-digits of
// JCAMP-DX): AFFN and PAC ('+', '-', '.', a digit) and SQZ ('@', A-I, a-i) are values, DIF ('%',
// J-R, j-r) a difference from the value before, DUP (S-Z, s) how often the value or difference
// before occurs in all.
enum class Form { kValue, kDifference, kDuplicate };

struct Token {
  Form form = Form::kValue;
  double value = 0;
  std::uint64_t count = 0;  // kDuplicate
};

// A numeric LDR as written and the line it stands on.
struct Field {
  double value = 0;
  long long line = 0;
  std::string text;
};

struct Text {
  std::string value;
  long long line = 0;
};

// Where a line of ##XYDATA= starts: its abscissa (X, before XFACTOR) and the index of the
// ordinate it belongs to.
struct LineStart {
  long long line;
  double x;
  std::size_t first;
  int decimals;  // digits after the abscissa's decimal point
};

enum class Table { kNone, kXYData, kXYPoints, kPeakTable };

// The form of a token that starts with the pseudo-digit c and the digit's value, sign included:
// SQZ '@', A-I (1..9), a-i (-1..-9); DIF '%', J-R, j-r; DUP S-Z (1..8), s (9). False for any
// other character.
inline bool pseudo_digit(char c, Form& form, int& lead) {
  if (c == '@' || (c >= 'A' && c <= 'I') || (c >= 'a' && c <= 'i')) {
    form = Form::kValue;
    lead = c == '@' ? 0 : c <= 'I' ? c - 'A' + 1 : -(c - 'a' + 1);
  } else if (c == '%' || (c >= 'J' && c <= 'R') || (c >= 'j' && c <= 'r')) {
    form = Form::kDifference;
    lead = c == '%' ? 0 : c <= 'R' ? c - 'J' + 1 : -(c - 'j' + 1);
  } else if ((c >= 'S' && c <= 'Z') || c == 's') {
    form = Form::kDuplicate;
    lead = c == 's' ? 9 : c - 'S' + 1;
  } else {
    return false;
  }
  return true;
}

// A token of SQZ, DIF or DUP form with at most 18 digits after its pseudo-digit ("D497", "j16",
// "U"), as compressed files hold them, read at once. False, at unchanged, for any other token;
// next_token reads those and names what is wrong.
inline bool short_pseudo_token(std::string_view text, std::size_t& at, Token& token) {
  const char c = text[at];
  int lead = 0;  // the pseudo-digit's value, sign included
  if (!pseudo_digit(c, token.form, lead)) return false;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* const first = begin + at + 1;
  std::uint64_t magnitude = static_cast<std::uint64_t>(lead < 0 ? -lead : lead);
  const char* const p = append_digits(begin, first, end, magnitude);
  if (p - first > 18 || (p < end && *p == '.')) return false;
  if (token.form == Form::kDuplicate) {
    token.count = magnitude;
  } else {
    token.value = static_cast<double>(magnitude);
    if (lead < 0) token.value = -token.value;
  }
  at = static_cast<std::size_t>(p - begin);
  return true;
}

// The lines of one block of a compound file, its ##TITLE= to its ##END=.
struct BlockLines {
  long long title_line = 0;
  long long end_line = 0;
};

class JcampReader {
 public:
  // block, when given, is the one block read; a file of several blocks is otherwise refused
  // (CompoundFile).
  JcampReader(const std::string& path, Progress* progress, bool cr_line_ends,
              std::optional<BlockLines> block = std::nullopt)
      : path_(path), lines_(path, 1 << 20, progress, "JCAMP-DX file"), block_(block) {
    if (cr_line_ends) lines_.use_cr_line_ends();
  }
  MeasuredSpectrum read();

 private:
  [[noreturn]] void fail(long long line, const std::string& what) const {
    throw IoError(path_ + ":" + std::to_string(line) + ": " + what);
  }
  void record(std::string_view name, std::string_view value, long long line);
  std::optional<Field> number_field(std::string_view name, std::string_view value,
                                    long long line) const;
  bool next_token(std::string_view text, std::size_t& at, Token& token, long long line) const;
  void push(double y, long long line) {
    if (y_.size() >= kMaxMeasuredPoints) {
      fail(line, "more than " + std::to_string(kMaxMeasuredPoints) +
                     " points; no measured spectrum has so many");
    }
    y_.push_back(y);
  }
  // The line without its BOM (line 1) and its "$$" comment.
  static std::string_view without_comment(std::string_view raw, long long line) {
    if (line == 1 && raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
    if (const void* dollar = std::memchr(raw.data(), '$', raw.size())) {
      const std::size_t at =
          static_cast<std::size_t>(static_cast<const char*>(dollar) - raw.data());
      const std::size_t comment = raw.find("$$", at);
      if (comment != std::string_view::npos) raw = raw.substr(0, comment);
    }
    return raw;
  }
  void xydata_line(std::string_view text, long long line);
  void pairs_line(std::string_view text, long long line);
  MeasuredSpectrum finish(long long end_line);
  void place_xydata(MeasuredSpectrum& spectrum, double x_factor) const;
  std::size_t misplaced_line(double first, double step, long long offset, double x_factor) const;
  void note_if_far(MeasuredSpectrum& spectrum, const std::optional<Field>& field,
                   std::string_view name, double decoded, std::string_view what,
                   double tolerance) const;
  [[noreturn]] void compound(long long line, const std::string& what) const {
    if (!block_) throw CompoundFile{};
    fail(line, what);
  }

  std::string path_;
  LineReader lines_;
  Table table_ = Table::kNone;  // the table whose lines are being read
  Table kind_ = Table::kNone;   // the file's table
  long long table_line_ = 0;
  long long last_data_line_ = 0;
  bool seen_title_ = false;
  std::string title_;
  std::optional<Text> data_type_, x_units_, y_units_;
  std::optional<Field> x_factor_, y_factor_, first_x_, last_x_, delta_x_, n_points_, first_y_;
  std::vector<double> y_;  // ordinates before YFACTOR
  std::vector<double> x_;  // (XY..XY) abscissae before XFACTOR
  std::vector<LineStart> starts_;
  bool last_line_ended_in_difference_ = false;
  bool pair_open_ = false;        // an (XY..XY) x read whose y is still to come
  bool pairs_in_xydata_ = false;  // ##XYDATA=(XY..XY)
  // A line whose ordinate check failed: an error once another line follows, a note when it is
  // the table's last line.
  std::optional<std::string> failed_check_;
  long long failed_check_line_ = 0;
  std::optional<BlockLines> block_;
};

std::optional<Field> JcampReader::number_field(std::string_view name, std::string_view value,
                                               long long line) const {
  double v = 0;
  if (!parse_decimal(value, v)) {
    fail(line, "##" + std::string(name) + "= '" + std::string(value) + "' is not a number");
  }
  return Field{v, line, std::string(value)};
}

// One LDR of the header, e.g. "##YFACTOR= 0.0001" gives name "YFACTOR" and value "0.0001".
void JcampReader::record(std::string_view name, std::string_view value, long long line) {
  const std::string label = normalized_label(name);
  if (label == "TITLE") {
    if (seen_title_) {
      compound(line, "a second ##TITLE= before ##END=: " + std::string(kOneBlockOnly));
    }
    seen_title_ = true;
    title_ = std::string(value);
  } else if (label == "DATATYPE") {
    if (normalized_label(value) == "LINK")
      compound(line, "##DATA TYPE= LINK: " + std::string(kOneBlockOnly));
    if (!is_vibrational_data_type(value)) {
      fail(line, "the data type '" + std::string(value) +
                     "' is not an IR or Raman spectrum; vibspec reads only those");
    }
    data_type_ = Text{std::string(value), line};
  } else if (label == "BLOCKS") {
    compound(line, "##BLOCKS=: " + std::string(kOneBlockOnly));
  } else if (label == "NTUPLES" || label == "DATATABLE" ||
             (label == "DATACLASS" && normalized_label(value) == "NTUPLES")) {
    fail(line,
         "##NTUPLES= data (several variables in one table, as NMR and series of spectra "
         "use) is not read; vibspec reads one spectrum as ##XYDATA=, ##XYPOINTS= or "
         "##PEAK TABLE=");
  } else if (label == "XUNITS") {
    x_units_ = Text{std::string(value), line};
  } else if (label == "YUNITS") {
    y_units_ = Text{std::string(value), line};
  } else if (label == "XFACTOR" || label == "YFACTOR") {
    auto field = number_field(name, value, line);
    if (!(field->value != 0)) fail(line, "##" + label + "= is 0; it would make every value 0");
    (label == "XFACTOR" ? x_factor_ : y_factor_) = field;
  } else if (label == "FIRSTX") {
    first_x_ = number_field(name, value, line);
  } else if (label == "LASTX") {
    last_x_ = number_field(name, value, line);
  } else if (label == "DELTAX") {
    delta_x_ = number_field(name, value, line);
  } else if (label == "FIRSTY") {
    first_y_ = number_field(name, value, line);
  } else if (label == "NPOINTS") {
    n_points_ = number_field(name, value, line);
    const double n = n_points_->value;
    if (!(n >= 1 && n <= static_cast<double>(kMaxMeasuredPoints) && n == std::floor(n))) {
      fail(line, "##NPOINTS= '" + std::string(value) + "' is not a whole number from 1 to " +
                     std::to_string(kMaxMeasuredPoints));
    }
    // Room for the points at once; a wrong count costs memory only up to the limit.
    reserve_large(y_, static_cast<std::size_t>(n));
  } else if (label == "XYDATA" || label == "XYPOINTS" || label == "PEAKTABLE") {
    if (kind_ != Table::kNone) {
      fail(line, "a second data table (##" + std::string(name) + "=) after the one at line " +
                     std::to_string(table_line_) + "; vibspec reads one spectrum a file");
    }
    const std::string form = normalized_label(value);
    const bool xydata = label == "XYDATA";
    // Some writers put pairs under ##XYDATA=, the label of equally spaced ordinates: read as
    // the ##XYPOINTS= they are.
    pairs_in_xydata_ = xydata && form == "(XY..XY)";
    if (xydata ? form != "(X++(Y..Y))" && !pairs_in_xydata_ : form != "(XY..XY)") {
      fail(line, "the table form '" + std::string(value) + "' of ##" + std::string(name) +
                     "= is not read; vibspec reads " +
                     (xydata ? "(X++(Y..Y)) or (XY..XY)" : "(XY..XY)") + " there");
    }
    kind_ = xydata && !pairs_in_xydata_ ? Table::kXYData
            : label == "PEAKTABLE"      ? Table::kPeakTable
                                        : Table::kXYPoints;
    table_ = kind_;
    table_line_ = line;
  }
}

// Reads the number that starts at text[at] (after separators), or returns false at the line's
// end. AFFN: "1.5E+02", PAC: "+150" "-3", SQZ: "A50" (150) "a" (-1), DIF: "J5" (+15), DUP: "U"
// (3 in all). An E after the digits of an AFFN number starts its exponent only when a sign
// and a digit follow, for E is also the SQZ digit 5.
bool JcampReader::next_token(std::string_view text, std::size_t& at, Token& token,
                             long long line) const {
  const std::size_t n = text.size();
  while (at < n && is_separator(text[at])) ++at;
  if (at == n) return false;
  const std::size_t start = at;
  const char c = text[at];
  int lead = 0;  // the pseudo-digit's value, sign included
  if (is_digit(c) || c == '.' || c == '+' || c == '-') {
    token.form = Form::kValue;
    if (plain_integer(text, at, token.value)) return true;
    ++at;
    while (at < n && (is_digit(text[at]) || text[at] == '.')) ++at;
    if (at + 2 < n && (text[at] == 'E' || text[at] == 'e') &&
        (text[at + 1] == '+' || text[at + 1] == '-') && is_digit(text[at + 2])) {
      at += 2;
      while (at < n && is_digit(text[at])) ++at;
    }
    token.form = Form::kValue;
    if (!parse_decimal(text.substr(start, at - start), token.value)) {
      fail(line, "'" + std::string(text.substr(start, at - start)) + "' (column " +
                     std::to_string(start + 1) + ") is not a number");
    }
    return true;
  }
  if (!pseudo_digit(c, token.form, lead)) {
    if (c == '?') {
      fail(line, "'?' (column " + std::to_string(start + 1) +
                     ") marks a value that is not known; vibspec needs every value");
    }
    fail(line,
         shown(c) + " (column " + std::to_string(start + 1) + ") is not part of a JCAMP-DX number");
  }
  ++at;
  // The digits after a pseudo-digit: an integer as a rule, read exactly while it has at most 18
  // digits; a decimal point or more digits go through parse_decimal.
  const std::size_t digits = at;
  std::uint64_t magnitude = static_cast<std::uint64_t>(lead < 0 ? -lead : lead);
  while (at < n && is_digit(text[at])) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[at] - '0');
    ++at;
    if (at - digits > 17) break;
  }
  if (at < n && (is_digit(text[at]) || text[at] == '.')) {
    if (token.form == Form::kDuplicate) {
      fail(line, "the DUP count at column " + std::to_string(start + 1) +
                     " is not a whole "
                     "number below 1E18");
    }
    while (at < n && (is_digit(text[at]) || text[at] == '.')) ++at;
    std::string plain = lead < 0 ? "-" : "";
    plain += static_cast<char>('0' + (lead < 0 ? -lead : lead));
    plain.append(text.substr(digits, at - digits));
    if (!parse_decimal(plain, token.value)) {
      fail(line, "'" + std::string(text.substr(start, at - start)) + "' (column " +
                     std::to_string(start + 1) + ") is not a number");
    }
    return true;
  }
  if (token.form == Form::kDuplicate) {
    token.count = magnitude;
  } else {
    token.value = static_cast<double>(magnitude);
    if (lead < 0) token.value = -token.value;
  }
  return true;
}

// A line of (X++(Y..Y)): the abscissa, then ordinates at equal steps of x, e.g.
//   400.172D497J36R1O8M7J1m1j16k16k99l56m00m45m84m99m75m14l47k71j81p6N3J90
// When a line ends in DIF form, the next line starts with the same ordinate again as a check
// (its abscissa is that point's), not as a new point: a line lost or garbled in between shows
// there.
void JcampReader::xydata_line(std::string_view text, long long line) {
  if (failed_check_) fail(failed_check_line_, *failed_check_);
  std::size_t at = 0;
  Token token;
  next_token(text, at, token, line);
  const std::string_view abscissa = trim(text.substr(0, at));
  const std::size_t point = abscissa.find('.');
  int decimals = 0;
  if (point != std::string_view::npos) {
    while (point + 1 + static_cast<std::size_t>(decimals) < abscissa.size() &&
           is_digit(abscissa[point + 1 + static_cast<std::size_t>(decimals)])) {
      ++decimals;
    }
  }
  if (token.form != Form::kValue) {
    fail(line, "a line of ##XYDATA= starts with its abscissa, not with a " +
                   std::string(token.form == Form::kDifference ? "DIF difference" : "DUP count"));
  }
  LineStart start{line, token.value, y_.size(), decimals};
  bool check = last_line_ended_in_difference_ && !y_.empty();
  bool any = false;
  Form last = Form::kValue;
  double difference = 0;
  double current = 0;  // the line's last ordinate: what a DIF adds to and a DUP repeats
  // A DUP count may not run past the points that ##NPOINTS= announces, nor past any spectrum.
  const std::size_t most =
      n_points_ ? static_cast<std::size_t>(n_points_->value) : kMaxMeasuredPoints;
  for (;;) {
    while (at < text.size() && is_separator(text[at])) ++at;
    if (at == text.size()) break;
    const char c = text[at];
    bool read = false;
    if (is_digit(c) || c == '-' || c == '+') {
      token.form = Form::kValue;
      read = plain_integer(text, at, token.value);
    } else {
      read = short_pseudo_token(text, at, token);
    }
    if (!read) next_token(text, at, token, line);
    switch (token.form) {
      case Form::kValue:
        if (check) {
          check = false;
          const double before = y_.back();
          current = before;
          if (std::abs(token.value - before) >
              1e-9 * std::max(std::abs(token.value), std::abs(before))) {
            // Known only at the next line or the table's end: an error when a line follows, for
            // a line lost or changed in between leaves every point after it wrong; a note when
            // this is the last line, which is read on from its own first value.
            failed_check_ = "the ordinate check failed: the line starts with " +
                            number(token.value) + ", but the line before ended with " +
                            number(before) + " (a line of DIF data lost or changed)";
            failed_check_line_ = line;
            current = token.value;
          }
          start.first = y_.size() - 1;
        } else {
          push(token.value, line);
          current = token.value;
        }
        last = Form::kValue;
        break;
      case Form::kDifference:
        if (!any) {
          fail(line, "the first ordinate of a line is a DIF difference; it must be a value");
        }
        current += token.value;
        push(current, line);
        last = Form::kDifference;
        difference = token.value;
        break;
      case Form::kDuplicate:
        if (!any) fail(line, "a DUP count follows the abscissa; it must follow an ordinate");
        if (token.count < 1) fail(line, "a DUP count of 0");
        if (y_.size() > most || token.count - 1 > most - y_.size()) {
          if (n_points_) {
            fail(line, "a DUP count of " + std::to_string(token.count) + " runs past the " +
                           number(n_points_->value) + " points of ##NPOINTS= (line " +
                           std::to_string(n_points_->line) + ")");
          }
          fail(line, "more than " + std::to_string(kMaxMeasuredPoints) +
                         " points; no measured spectrum has so many");
        }
        for (std::uint64_t k = 1; k < token.count; ++k) {
          if (last == Form::kDifference) current += difference;
          y_.push_back(current);
        }
        break;
    }
    any = true;
  }
  if (!any) fail(line, "the line holds an abscissa but no ordinate");
  last_line_ended_in_difference_ = last == Form::kDifference;
  starts_.push_back(start);
}

// A line of (XY..XY): pairs "x, y" separated by blanks or semicolons, e.g.
//   10.3909,67 11.7473,63 13.1011,64
void JcampReader::pairs_line(std::string_view text, long long line) {
  std::size_t at = 0;
  Token token;
  while (next_token(text, at, token, line)) {
    if (token.form != Form::kValue) {
      fail(line, "DIF and DUP forms are not read in an (XY..XY) table; only plain numbers");
    }
    if (!pair_open_) {
      if (x_.size() >= kMaxMeasuredPoints) {
        fail(line, "more than " + std::to_string(kMaxMeasuredPoints) +
                       " points; no measured spectrum has so many");
      }
      x_.push_back(token.value);
    } else {
      y_.push_back(token.value);
    }
    pair_open_ = !pair_open_;
  }
}

// A decoded value that a header LDR states too: where they differ by more than tolerance, a note
// names both; the data decide.
void JcampReader::note_if_far(MeasuredSpectrum& spectrum, const std::optional<Field>& field,
                              std::string_view name, double decoded, std::string_view what,
                              double tolerance) const {
  if (!field || std::abs(field->value - decoded) <= tolerance) return;
  spectrum.notes.push_back("##" + std::string(name) + "= " + field->text + " (line " +
                           std::to_string(field->line) +
                           ") disagrees with the data: " + std::string(what) + " is " +
                           note_number(decoded, 6) + "; the data are taken.");
}

// The first line whose abscissa is not that of its first ordinate on the grid first + i * step,
// every line's abscissa standing offset whole steps from it; starts_.size() when all are. The
// abscissa must name the point to within half a step, beyond the last digit it is written with
// (writers round it, or truncate it to an integer: up to 0.35 of a step in a real file); a line
// holding one ordinate too many or too few moves it by a whole step.
std::size_t JcampReader::misplaced_line(double first, double step, long long offset,
                                        double x_factor) const {
  for (std::size_t k = 0; k < starts_.size(); ++k) {
    const LineStart& start = starts_[k];
    const double expected =
        first + (static_cast<double>(start.first) + static_cast<double>(offset)) * step;
    const double given = start.x * x_factor;
    const double tolerance = 0.5 * std::abs(step) +
                             std::pow(10.0, -start.decimals) * std::abs(x_factor) +
                             1e-9 * std::abs(expected);
    if (!(std::abs(given - expected) <= tolerance)) return k;
  }
  return starts_.size();
}

// The abscissae of (X++(Y..Y)): FIRSTX to LASTX in NPOINTS - 1 equal steps (DELTAX only where
// LASTX is missing, as it is rounded, or where LASTX does not fit the lines' abscissae), checked
// against the abscissa that starts each line. Where the count of ordinates is the one NPOINTS
// states, the header values that disagree with the data are noted, not refused:
// - DELTAX off the spacing (LASTX - FIRSTX) / (NPOINTS - 1) (4 % in a real file);
// - LASTX off where FIRSTX and DELTAX place every line;
// - every line's abscissa a whole number of steps off its first ordinate: NIST's quantitative
//   gas-phase files start each line with the x of the line before's last ordinate, one step
//   behind.
void JcampReader::place_xydata(MeasuredSpectrum& spectrum, double x_factor) const {
  const std::size_t n = y_.size();
  if (n_points_ && static_cast<std::size_t>(n_points_->value) != n) {
    fail(n_points_->line, "##NPOINTS= says " + number(n_points_->value) +
                              " points, but the ##XYDATA= table from line " +
                              std::to_string(table_line_) + " holds " + std::to_string(n));
  }
  const bool counted = n_points_.has_value();
  const double first = first_x_ ? first_x_->value : starts_.front().x * x_factor;
  struct Grid {
    double step;
    const char* from;
  };
  std::vector<Grid> grids;
  if (n > 1) {
    if (last_x_) grids.push_back({(last_x_->value - first) / static_cast<double>(n - 1), "LASTX"});
    if (delta_x_ && (grids.empty() || counted)) grids.push_back({delta_x_->value, "DELTAX"});
    if (grids.empty())
      fail(table_line_, "##XYDATA= needs ##LASTX= or ##DELTAX= to place its points");
    if (last_x_ && delta_x_ && !counted &&
        std::abs(delta_x_->value - grids[0].step) > 0.01 * std::abs(grids[0].step)) {
      fail(delta_x_->line,
           "##DELTAX= " + number(delta_x_->value) +
               " disagrees with (LASTX - FIRSTX) / (NPOINTS - 1) = " + number(grids[0].step));
    }
  } else {
    grids.push_back({0, "LASTX"});
  }
  std::optional<Grid> placed;
  long long offset = 0;
  for (const Grid& grid : grids) {
    if (misplaced_line(first, grid.step, 0, x_factor) == starts_.size()) {
      placed = grid;
      break;
    }
    if (!counted || grid.step == 0) continue;
    const double off = (starts_.front().x * x_factor - first) / grid.step;
    if (!(std::abs(off) < 1e6)) continue;
    const auto whole = static_cast<long long>(std::llround(off));
    if (whole != 0 && misplaced_line(first, grid.step, whole, x_factor) == starts_.size()) {
      placed = grid;
      offset = whole;
      break;
    }
  }
  if (!placed) {
    const Grid& grid = grids.front();
    const LineStart& start = starts_[misplaced_line(first, grid.step, 0, x_factor)];
    fail(start.line, "the line's abscissa " + number(start.x * x_factor) +
                         " (X times XFACTOR) is not that of its first ordinate, point " +
                         std::to_string(start.first + 1) + " at " +
                         number(first + static_cast<double>(start.first) * grid.step) +
                         " (from ##FIRSTX= and ##" + grid.from +
                         "=): a line is missing or holds a wrong number of ordinates");
  }
  const double step = placed->step;
  const bool by_last_x = std::string_view(placed->from) == "LASTX" && last_x_;
  if (by_last_x && delta_x_ && std::abs(delta_x_->value - step) > 0.01 * std::abs(step)) {
    spectrum.notes.push_back("##DELTAX= " + delta_x_->text + " (line " +
                             std::to_string(delta_x_->line) +
                             ") disagrees with the sample spacing of " + note_number(step) +
                             " that ##FIRSTX=, ##LASTX= and the " + std::to_string(n) +
                             " points give: x is placed by those.");
  }
  if (!by_last_x && last_x_) {
    spectrum.notes.push_back(
        "##LASTX= " + last_x_->text + " (line " + std::to_string(last_x_->line) +
        ") disagrees with the lines' abscissae, which place the last point at " +
        note_number(first + static_cast<double>(n - 1) * step, 6) +
        " in steps of ##DELTAX= " + delta_x_->text + ": x is placed by ##FIRSTX= and ##DELTAX=.");
  }
  if (offset != 0) {
    const unsigned long long steps = static_cast<unsigned long long>(offset < 0 ? -offset : offset);
    spectrum.notes.push_back(
        "Every line of ##XYDATA= starts with an abscissa " + std::to_string(steps) +
        (steps == 1 ? " step (" : " steps (") + note_number(std::abs(step)) + ") " +
        (offset < 0 ? "before" : "after") +
        " its first ordinate's (some writers repeat the line before's last x); as the " +
        std::to_string(n) + " ordinates are the ##NPOINTS= given, x is placed by ##FIRSTX= and ##" +
        placed->from + "=.");
  }
  resize_large(spectrum.x, n);
  for (std::size_t i = 0; i < n; ++i) spectrum.x[i] = first + static_cast<double>(i) * step;
  if (n > 1 && by_last_x) spectrum.x[n - 1] = last_x_->value;
}

MeasuredSpectrum JcampReader::finish(long long end_line) {
  if (kind_ == Table::kNone) {
    fail(end_line, "no ##XYDATA=, ##XYPOINTS= or ##PEAK TABLE= before ##END=");
  }
  if (y_.empty() && x_.empty()) fail(table_line_, "the data table holds no points");
  MeasuredSpectrum spectrum;
  spectrum.title = title_;
  spectrum.sticks = kind_ == Table::kPeakTable;
  const double x_factor = x_factor_ ? x_factor_->value : 1.0;
  const double y_factor = y_factor_ ? y_factor_->value : 1.0;
  if (kind_ == Table::kXYData) {
    place_xydata(spectrum, x_factor);
  } else {
    if (pair_open_) {
      fail(last_data_line_, "the (XY..XY) table ends with an x value that has no y value");
    }
    if (n_points_ && static_cast<std::size_t>(n_points_->value) != x_.size()) {
      fail(n_points_->line, "##NPOINTS= says " + number(n_points_->value) +
                                " points, but the table from line " + std::to_string(table_line_) +
                                " holds " + std::to_string(x_.size()));
    }
    spectrum.x = std::move(x_);
    for (double& x : spectrum.x) x *= x_factor;
    const auto tolerance = [](double a) { return 1e-3 * std::abs(a) + 1e-12; };
    note_if_far(spectrum, first_x_, "FIRSTX", spectrum.x.front(), "its first x",
                tolerance(spectrum.x.front()));
    note_if_far(spectrum, last_x_, "LASTX", spectrum.x.back(), "its last x",
                tolerance(spectrum.x.back()));
    if (pairs_in_xydata_) {
      spectrum.notes.push_back(
          "##XYDATA= holds (XY..XY) pairs, which JCAMP-DX puts under ##XYPOINTS=: read as x, y "
          "pairs.");
    }
  }
  if (failed_check_) {
    spectrum.notes.push_back("The last line of ##XYDATA= (line " +
                             std::to_string(failed_check_line_) + "): " + *failed_check_ +
                             "; its points are read from its own first value.");
  }
  spectrum.y = std::move(y_);
  // The factors are applied and overflow looked for in one pass (v - v is 0 for a finite v, NaN
  // otherwise); the point that overflows is named after the check of FIRSTY.
  bool finite = true;
  for (double& y : spectrum.y) {
    y *= y_factor;
    finite &= y - y == 0;
  }
  for (const double x : spectrum.x) finite &= x - x == 0;
  // FIRSTY is the first ordinate with YFACTOR applied, written with fewer digits (NIST rounds it
  // to 0.7 %): it checks YFACTOR. Where it disagrees (0 in a real file, or a YFACTOR mistyped),
  // the data are taken, with a note.
  if (first_y_) {
    note_if_far(
        spectrum, first_y_, "FIRSTY", spectrum.y.front(), "its first ordinate times YFACTOR",
        1e-3 * std::max(std::abs(first_y_->value), std::abs(spectrum.y[0])) + std::abs(y_factor) +
            (first_y_->value != 0 ? half_last_digit(first_y_->text) : 0));
  }
  for (std::size_t i = 0; !finite && i < spectrum.y.size(); ++i) {
    if (!std::isfinite(spectrum.x[i]) || !std::isfinite(spectrum.y[i])) {
      fail(table_line_, "point " + std::to_string(i + 1) + " overflows once its factor is applied");
    }
  }
  XUnit unit = XUnit::kWavenumber;
  if (!x_units_) {
    spectrum.notes.push_back("No ##XUNITS= given: x is taken as wavenumbers (1/CM).");
  } else if (auto known = x_unit_from_text(x_units_->value)) {
    unit = *known;
  } else {
    fail(x_units_->line,
         "the x unit '" + x_units_->value + "' is not 1/CM, MICROMETERS or NANOMETERS");
  }
  if (unit != XUnit::kWavenumber) {
    for (std::size_t i = 0; i < spectrum.x.size(); ++i) {
      if (!(spectrum.x[i] > 0)) {
        fail(table_line_, "point " + std::to_string(i + 1) + " has x = " + number(spectrum.x[i]) +
                              " " + x_units_->value + ", which has no wavenumber");
      }
      spectrum.x[i] = to_wavenumber(spectrum.x[i], unit);
    }
    spectrum.notes.push_back("x converted from " + x_units_->value + " to cm-1 (" +
                             (unit == XUnit::kMicrometre ? "1e4" : "1e7") + " / x).");
    if (data_type_ && normalized_label(data_type_->value).find("RAMAN") != std::string::npos) {
      spectrum.notes.push_back(
          "A Raman spectrum over wavelengths gives absolute wavenumbers, not Raman shifts.");
    }
  }
  if (!data_type_) {
    spectrum.notes.push_back("No ##DATA TYPE= given: read as an IR or Raman spectrum.");
  }
  if (spectrum.sticks) {
    spectrum.notes.push_back(
        "A peak table: each point is a line at its x, not a sample of a "
        "continuous trace.");
  }
  set_y_unit(spectrum, y_units_ ? std::string_view(y_units_->value) : std::string_view());
  return spectrum;
}

// A JCAMP-DX file is a list of labelled data records, "##LABEL= value", the data table's lines
// following its label; "$$" starts a comment to the end of the line:
//   ##TITLE= sqzdupd1.jdx
//   ##JCAMP-DX=4.24 $$
//   ##DATA TYPE=INFRARED SPECTRUM
//   ##XUNITS=1/CM
//   ##YUNITS=TRANSMITTANCE
//   ##FIRSTX=5000.0323
//   ##LASTX=499.95502
//   ##DELTAX=-0.24105835
//   ##XFACTOR=1
//   ##YFACTOR=4.5930663e-005
//   ##NPOINTS=18669
//   ##FIRSTY=0.98288858
//   ##XYDATA=(X++(Y..Y))
//   5000.03B1399TB1410B1416B1411B1408B1406B1401B1402B1406B1404B1400B1402B1403B1401
//   ...
//   ##END=
// Records may come in any order, some after the table; so the values are checked and placed
// only at ##END=.
MeasuredSpectrum JcampReader::read() {
  std::string_view raw;
  long long end_line = 0;
  while (lines_.next(raw)) {
    const long long line = lines_.line_number();
    if (block_ && line < block_->title_line) continue;
    raw = without_comment(raw, line);
    const std::string_view text = trim(raw);
    if (text.starts_with("##")) {
      table_ = Table::kNone;
      const std::size_t equals = text.find('=');
      if (equals == std::string_view::npos) {
        fail(line, "'" + std::string(text) + "' is a label without '='");
      }
      const std::string_view name = text.substr(2, equals - 2);
      const std::string_view value = trim(text.substr(equals + 1));
      if (normalized_label(name) == "END") {
        end_line = line;
        break;
      }
      record(name, value, line);
      continue;
    }
    if (text.empty()) continue;
    if (table_ == Table::kXYData) {
      xydata_line(raw, line);
      last_data_line_ = line;
    } else if (table_ != Table::kNone) {
      pairs_line(raw, line);
      last_data_line_ = line;
    }
    // Any other line continues the text of the record before it (##ORIGIN=, ##TITLE=, ...).
  }
  if (end_line == 0) {
    throw IoError(path_ + ": the file ends at line " + std::to_string(lines_.line_number()) +
                  " without ##END=; it may be cut short");
  }
  // Text after ##END= is passed over, but a second spectrum makes the file a compound one.
  while (!block_ && lines_.next(raw)) {
    const std::string_view text = trim(raw);
    if (text.starts_with("##") && normalized_label(text.substr(2, text.find('=') - 2)) == "TITLE") {
      throw CompoundFile{};
    }
  }
  return finish(end_line);
}

// A block of a JCAMP-DX file as the survey of its blocks sees it.
struct Block {
  std::string title;
  long long title_line = 0;
  long long end_line = 0;
  std::string data_type;
  bool link = false;
  bool table = false;
};

// The blocks of a compound file, in the order of their ##TITLE=: a link block (##DATA TYPE=
// LINK, ##BLOCKS=) holding the others, or blocks one after the other, e.g.
//   ##TITLE= Compound file, contains several data records
//   ##DATA TYPE= LINK
//   ##BLOCKS=5
//   ##TITLE= block 1
//   ##DATA TYPE= INFRARED SPECTRUM
//   ...
//   ##XYDATA= (X++(Y..Y))
//   ...
//   ##END=
//   ##TITLE= block 2
//   ...
//   ##END=
//   ##END=
std::vector<Block> survey_blocks(const std::string& path, Progress* progress, bool cr_line_ends) {
  LineReader lines(path, 1 << 20, progress, "JCAMP-DX file");
  if (cr_line_ends) lines.use_cr_line_ends();
  std::vector<Block> blocks;
  std::vector<std::size_t> open;
  std::string_view raw;
  while (lines.next(raw)) {
    const long long line = lines.line_number();
    if (line == 1 && raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
    const std::size_t comment = raw.find("$$");
    const std::string_view text = trim(raw.substr(0, comment));
    const std::size_t equals = text.find('=');
    if (!text.starts_with("##") || equals == std::string_view::npos) continue;
    const std::string label = normalized_label(text.substr(2, equals - 2));
    const std::string_view value = trim(text.substr(equals + 1));
    if (label == "TITLE") {
      Block block;
      block.title = std::string(value);
      block.title_line = line;
      blocks.push_back(std::move(block));
      open.push_back(blocks.size() - 1);
    } else if (open.empty()) {
      continue;
    } else if (label == "END") {
      blocks[open.back()].end_line = line;
      open.pop_back();
    } else if (label == "DATATYPE") {
      blocks[open.back()].data_type = std::string(value);
      blocks[open.back()].link = normalized_label(value) == "LINK";
    } else if (label == "BLOCKS") {
      blocks[open.back()].link = true;
    } else if (label == "XYDATA" || label == "XYPOINTS" || label == "PEAKTABLE") {
      blocks[open.back()].table = true;
    }
  }
  if (!open.empty()) {
    const Block& block = blocks[open.back()];
    throw IoError(path + ": the file ends at line " + std::to_string(lines.line_number()) +
                  " inside the block '" + block.title + "' of line " +
                  std::to_string(block.title_line) + ", without its ##END=; it may be cut short");
  }
  return blocks;
}

// How a block is named to the user: "2: 'block 2' (line 84)".
std::string block_label(std::size_t number, const Block& block) {
  return std::to_string(number) + ": '" + block.title + "' (line " +
         std::to_string(block.title_line) + ")";
}

}  // namespace

MeasuredSpectrum read_jcamp(const std::string& path, Progress* progress,
                            const MeasuredChoice& choice) {
  const bool cr_line_ends = has_cr_only_line_ends(path);
  if (choice.block <= 0) {
    try {
      JcampReader reader(path, progress, cr_line_ends);
      MeasuredSpectrum spectrum = reader.read();
      if (cr_line_ends) spectrum.notes.insert(spectrum.notes.begin(), kCrLineEndsNote);
      return spectrum;
    } catch (const CompoundFile&) {
    }
  }
  // A compound file, or a block chosen: the blocks that hold an IR or Raman spectrum are
  // numbered from 1, in file order.
  const std::vector<Block> blocks = survey_blocks(path, progress, cr_line_ends);
  std::vector<const Block*> spectra;
  std::string others;
  for (const Block& block : blocks) {
    if (!block.table || block.link) continue;
    if (block.data_type.empty() || is_vibrational_data_type(block.data_type)) {
      spectra.push_back(&block);
    } else {
      others += (others.empty() ? "" : ", ") + block.data_type;
    }
  }
  const long long first_line = blocks.empty() ? 1 : blocks.front().title_line;
  const std::string where = path + ":" + std::to_string(first_line) + ": ";
  if (spectra.empty()) {
    throw IoError(where + "a compound file of " + plural(blocks.size(), "block", "blocks") +
                  ", none of them an IR or Raman spectrum" +
                  (others.empty() ? std::string() : " (" + others + ")"));
  }
  std::string list;
  std::vector<std::string> items;
  for (std::size_t k = 0; k < spectra.size(); ++k) {
    items.push_back(block_label(k + 1, *spectra[k]));
    list += (k == 0 ? "" : ", ") + items.back();
  }
  const std::size_t count = spectra.size();
  std::size_t chosen = 0;
  if (choice.block > 0) {
    if (static_cast<std::size_t>(choice.block) > count) {
      throw IoError(where + "spectrum " + std::to_string(choice.block) +
                    " was chosen, but the file holds " +
                    plural(count, "IR or Raman spectrum", "IR or Raman spectra") + ": " + list);
    }
    chosen = static_cast<std::size_t>(choice.block) - 1;
  } else if (count > 1) {
    throw SpectrumChoiceError(where + "a compound file of " +
                                  plural(count, "IR or Raman spectrum", "IR or Raman spectra") +
                                  ": " + list +
                                  "; choose one by its number (vibspec-cli: --block N)",
                              SpectrumChoiceError::Kind::kBlock, items);
  }
  const Block& block = *spectra[chosen];
  JcampReader reader(path, progress, cr_line_ends, BlockLines{block.title_line, block.end_line});
  MeasuredSpectrum spectrum = reader.read();
  const auto linked = static_cast<std::size_t>(
      std::count_if(blocks.begin(), blocks.end(), [](const Block& b) { return !b.link; }));
  if (blocks.size() > 1) {
    const std::string which =
        count == 1 ? "The one IR or Raman spectrum"
                   : "Spectrum " + std::to_string(chosen + 1) + " of the " + std::to_string(count);
    spectrum.notes.insert(spectrum.notes.begin(),
                          which + " in this compound file of " + plural(linked, "block", "blocks") +
                              ": '" + block.title + "', lines " + std::to_string(block.title_line) +
                              " to " + std::to_string(block.end_line) + ".");
  }
  if (cr_line_ends) spectrum.notes.insert(spectrum.notes.begin(), kCrLineEndsNote);
  return spectrum;
}

}  // namespace vibspec
