#include "core/read/text_spectrum_reader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/read/large_array.h"
#include "core/read/line_reader.h"
#include "core/read/num_text.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

// The column separators in the order they are tried: a TAB or a semicolon is never part of a
// number, a comma may be a decimal comma; blanks come last, as "1.5, 2" has them too.
constexpr char kSeparators[] = {'\t', ';', ',', ' '};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits line into exactly two fields at separator; a separator at the end of the line is
// allowed ("1,2,"). For ' ', any run of blanks and TABs separates.
bool two_fields(std::string_view line, char separator, std::string_view& first,
                std::string_view& second) {
  if (separator == ' ') {
    std::size_t at = 0;
    const auto field = [&](std::string_view& out) {
      while (at < line.size() && is_blank(line[at])) ++at;
      const std::size_t start = at;
      while (at < line.size() && !is_blank(line[at])) ++at;
      out = line.substr(start, at - start);
      return !out.empty();
    };
    std::string_view third;
    return field(first) && field(second) && !field(third);
  }
  const std::size_t split = line.find(separator);
  if (split == std::string_view::npos) return false;
  first = trim(line.substr(0, split));
  std::string_view rest = line.substr(split + 1);
  const std::size_t next = rest.find(separator);
  if (next != std::string_view::npos) {
    if (!trim(rest.substr(next + 1)).empty()) return false;
    rest = rest.substr(0, next);
  }
  second = trim(rest);
  return !first.empty() && !second.empty();
}

// A number of a column, the comma read as a decimal separator where commas do not separate.
bool field_number(std::string_view field, bool decimal_comma, double& value, bool& had_comma) {
  if (!decimal_comma) return parse_decimal(field, value);
  const std::size_t comma = field.find(',');
  if (comma == std::string_view::npos) return parse_decimal(field, value);
  if (field.size() > 64 || field.find('.') != std::string_view::npos ||
      field.find(',', comma + 1) != std::string_view::npos) {
    return false;
  }
  char copy[64];
  field.copy(copy, field.size());
  copy[comma] = '.';
  had_comma = true;
  return parse_decimal(std::string_view(copy, field.size()), value);
}

// had_comma is set only when the line is two numbers and one of them has a decimal comma.
bool two_numbers(std::string_view line, char separator, double& x, double& y, bool& had_comma) {
  std::string_view first, second;
  const bool decimal_comma = separator != ',';
  bool comma = false;
  if (!two_fields(line, separator, first, second) ||
      !field_number(first, decimal_comma, x, comma) ||
      !field_number(second, decimal_comma, y, comma)) {
    return false;
  }
  had_comma = had_comma || comma;
  return true;
}

// The fields of a line split at separator (a run of blanks for ' '; an empty last field, as
// "1,2,3," ends, does not count).
void split_fields(std::string_view line, char separator, std::vector<std::string_view>& fields) {
  fields.clear();
  while (!line.empty()) {
    std::size_t split = std::string_view::npos;
    if (separator == ' ') {
      line = trim(line);
      if (line.empty()) break;
      split = line.find_first_of(" \t");
    } else {
      split = line.find(separator);
    }
    const std::string_view field = trim(line.substr(0, split));
    line = split == std::string_view::npos ? std::string_view() : line.substr(split + 1);
    if (field.empty() && line.empty() && separator != ' ') break;
    fields.push_back(field);
  }
}

// The numbers of a line in columns split at separator, as split_fields splits it; false when a
// field is no number. had_comma is set when a number has a decimal comma.
bool numbers_of(std::string_view line, char separator, std::vector<std::string_view>& fields,
                std::vector<double>& values, bool& had_comma) {
  split_fields(line, separator, fields);
  values.resize(fields.size());
  bool comma = false;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (!field_number(fields[k], separator != ',', values[k], comma)) return false;
  }
  had_comma = had_comma || comma;
  return true;
}

// How many numbers a line holds in three or more columns split at separator; 0 when it holds
// fewer or anything that is no number.
std::size_t columns_of_numbers(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  std::vector<double> values;
  bool comma = false;
  if (!numbers_of(line, separator, fields, values, comma)) return 0;
  return values.size() >= 3 ? values.size() : 0;
}

const char* separator_name(char separator) {
  return separator == '\t'  ? "TABs"
         : separator == ';' ? "semicolons"
         : separator == ',' ? "commas"
                            : "blanks";
}

// A line as a message quotes it: at most 40 characters, bytes outside ASCII as '?'.
std::string quoted(std::string_view line) {
  std::string text;
  for (char c : line.substr(0, 40)) {
    const auto byte = static_cast<unsigned char>(c);
    text += byte >= 0x20 && byte < 0x7F ? c : '?';
  }
  if (line.size() > 40) text += "...";
  return "'" + text + "'";
}

struct HeaderValue {
  std::string value;
  long long line = 0;
};

// A column heading compared as the user may type it: without quotes, blanks, '-' or '_', in
// upper case.
std::string heading_key(std::string_view heading) {
  heading = trim(heading);
  if (heading.size() >= 2 && heading.front() == '"' && heading.back() == '"') {
    heading = heading.substr(1, heading.size() - 2);
  }
  return normalized_label(heading);
}

class TextSpectrumReader {
 public:
  TextSpectrumReader(const std::string& path, Progress* progress, const MeasuredChoice& choice)
      : path_(path), lines_(path, 1 << 20, progress, "spectrum file"), choice_(choice) {
    if (has_cr_only_line_ends(path)) {
      lines_.use_cr_line_ends();
      spectrum_.notes.push_back(kCrLineEndsNote);
    }
  }
  MeasuredSpectrum read();

 private:
  [[noreturn]] void fail(long long line, const std::string& what) const {
    throw IoError(path_ + ":" + std::to_string(line) + ": " + what);
  }
  void header_line(std::string_view text, long long line);
  void start_data();
  void reserve_points(std::size_t first_line_length);
  std::vector<std::string> headings(char separator, std::size_t count) const;
  std::size_t column_index(const std::string& wanted, const char* axis, std::size_t count,
                           const std::vector<std::string>& names, long long line) const;
  void check_header_grid(double first_x, double last_x, long long first_data_line);

  std::string path_;
  LineReader lines_;
  MeasuredChoice choice_;
  MeasuredSpectrum spectrum_;
  std::optional<HeaderValue> x_units_, y_units_, heading_unit_;
  // NPOINTS, FIRSTX and LASTX, as JASCO's exports and others state them before the data.
  std::optional<HeaderValue> n_points_, first_x_, last_x_;
  // What the first line passed over as a header that holds three or more columns of numbers
  // holds, for the message when no line holds two; empty when none does.
  std::string many_columns_;
  std::size_t many_count_ = 0;
  char many_separator_ = '\0';
  std::string many_heading_;  // the header line before it
  std::string last_header_;   // the last header line read, a column heading where it fits
  XUnit x_unit_ = XUnit::kWavenumber;
  long long header_lines_ = 0;
};

// The headings of count columns split at separator: the last header line's fields where it has
// as many, "column 1", "column 2", ... otherwise.
std::vector<std::string> TextSpectrumReader::headings(char separator, std::size_t count) const {
  std::vector<std::string_view> fields;
  split_fields(last_header_, separator, fields);
  std::vector<std::string> names;
  for (std::size_t k = 0; k < count; ++k) {
    names.push_back(fields.size() == count ? std::string(trim(fields[k]))
                                           : "column " + std::to_string(k + 1));
  }
  return names;
}

// The 0-based column that wanted (a 1-based number or a heading) names among count columns.
std::size_t TextSpectrumReader::column_index(const std::string& wanted, const char* axis,
                                             std::size_t count,
                                             const std::vector<std::string>& names,
                                             long long line) const {
  const std::string what = std::string("the ") + axis + " column '" + wanted + "'";
  const bool digits =
      !wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    const std::size_t number = wanted.size() > 9 ? 0 : std::stoul(wanted);
    if (number < 1 || number > count) {
      fail(line, what + " was chosen, but the data hold " + std::to_string(count) +
                     " columns, from 1 to " + std::to_string(count));
    }
    return number - 1;
  }
  std::string list;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (heading_key(names[k]) == heading_key(wanted)) return k;
    list += (k == 0 ? "'" : ", '") + names[k] + "'";
  }
  fail(line, what + " was chosen, but no column is headed so; the " + std::to_string(count) +
                 " columns of the data are " + list + ": choose by heading or by number");
}

// A header line: a JCAMP-DX-like record "KEY<sep>VALUE" (as instruments export them, e.g.
// "YUNITS,ABSORBANCE") or a column heading "Wavenumber (cm-1)<sep>Absorbance".
void TextSpectrumReader::header_line(std::string_view text, long long line) {
  ++header_lines_;
  last_header_ = std::string(text);
  const std::size_t split = text.find_first_of(",;\t=:");
  if (split == std::string_view::npos) return;
  std::string_view name = text.substr(0, split);
  while (name.starts_with('#')) name.remove_prefix(1);
  const std::string key = normalized_label(name);
  std::string_view value = trim(text.substr(split + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  if (key == "XUNITS") {
    x_units_ = HeaderValue{std::string(value), line};
  } else if (key == "YUNITS") {
    y_units_ = HeaderValue{std::string(value), line};
  } else if (key == "NPOINTS") {
    n_points_ = HeaderValue{std::string(value), line};
  } else if (key == "FIRSTX") {
    first_x_ = HeaderValue{std::string(value), line};
  } else if (key == "LASTX") {
    last_x_ = HeaderValue{std::string(value), line};
  } else if (key == "TITLE") {
    spectrum_.title = std::string(value);
  } else if (key == "DATATYPE") {
    if (!value.empty() && !is_vibrational_data_type(value)) {
      fail(line, "the data type '" + std::string(value) +
                     "' is not an IR or Raman spectrum; vibspec reads only those");
    }
  } else {
    const std::string heading = normalized_label(value);
    for (const char* unit : {"ABSORBANCE", "TRANSMITTANCE", "REFLECTANCE", "KUBELKA"}) {
      if (heading.find(unit) != std::string::npos) {
        heading_unit_ = HeaderValue{std::string(value), line};
      }
    }
  }
}

void TextSpectrumReader::start_data() {
  if (!x_units_) return;
  const auto unit = x_unit_from_text(x_units_->value);
  if (!unit) {
    fail(x_units_->line,
         "the x unit '" + x_units_->value + "' is not 1/CM, MICROMETERS or NANOMETERS");
  }
  x_unit_ = *unit;
  if (x_unit_ != XUnit::kWavenumber) {
    spectrum_.notes.push_back("x converted from " + x_units_->value + " to cm-1 (" +
                              (x_unit_ == XUnit::kMicrometre ? "1e4" : "1e7") + " / x).");
  }
}

// Room for the points the rest of the file holds if its lines are about as long as the first
// line of data, so that a million points are not copied as the columns grow; more lines than
// that only make them grow as usual.
void TextSpectrumReader::reserve_points(std::size_t first_line_length) {
  const double lines =
      static_cast<double>(lines_.bytes_left()) / static_cast<double>(first_line_length + 1) * 1.125;
  const auto points =
      static_cast<std::size_t>(std::min(lines, static_cast<double>(kMaxMeasuredPoints)) + 1);
  reserve_large(spectrum_.x, points);
  reserve_large(spectrum_.y, points);
}

// Two columns, with or without header lines before them and other lines after them, e.g.
//   XUNITS,1/CM
//   YUNITS,ABSORBANCE
//   XYDATA
//   999.9101,0.572538
//   1000.3922,0.569982
//   ...
//   Attenuator,5%(OD1.3)
// A number of a header record, a decimal comma read as a point ("999,9101"); false for no
// number.
bool header_number(std::string_view text, double& value) {
  std::string copy(trim(text));
  const std::size_t comma = copy.find(',');
  if (comma != std::string::npos && copy.find_first_of(".,", comma + 1) == std::string::npos &&
      copy.find('.') == std::string::npos) {
    copy[comma] = '.';
  }
  return parse_decimal(copy, value);
}

// NPOINTS, FIRSTX and LASTX of the header against the data (x in the file's unit). A count other
// than the header's is refused: a file cut short (half of a JASCO export in a real case) is not
// the spectrum a chemist would compare with, and drawn it would look whole. FIRSTX or LASTX off
// the data's is noted; the data are taken.
void TextSpectrumReader::check_header_grid(double first_x, double last_x,
                                           long long first_data_line) {
  const std::size_t n = spectrum_.x.size();
  double value = 0;
  if (n_points_ && header_number(n_points_->value, value) && value != static_cast<double>(n)) {
    fail(n_points_->line,
         "the header's NPOINTS says " + n_points_->value + " points, but the data from line " +
             std::to_string(first_data_line) + " hold " + std::to_string(n) +
             (static_cast<double>(n) < value
                  ? ": the file is cut short, and would be drawn as if it were whole"
                  : ": the header does not describe these data"));
  }
  const struct {
    const std::optional<HeaderValue>& field;
    const char* name;
    double data;
    const char* what;
  } ends[] = {{first_x_, "FIRSTX", first_x, "first"}, {last_x_, "LASTX", last_x, "last"}};
  for (const auto& end : ends) {
    if (!end.field || !header_number(end.field->value, value)) continue;
    if (std::abs(value - end.data) <=
        half_last_digit(end.field->value) + 1e-9 * std::abs(end.data)) {
      continue;
    }
    spectrum_.notes.push_back("The header's " + std::string(end.name) + " " + end.field->value +
                              " (line " + std::to_string(end.field->line) +
                              ") disagrees with the data's " + end.what + " x, " +
                              note_number(end.data, 6) + ": the data are taken.");
  }
}

MeasuredSpectrum TextSpectrumReader::read() {
  std::string_view raw;
  char separator = '\0';
  bool had_comma = false;
  long long first_data_line = 0;
  long long trailing_line = 0;  // the first line after the data that is not two numbers
  std::string trailing_text;
  long long trailing_lines = 0;
  // With columns chosen, every line of data holds as many numbers as the first one; x and y are
  // taken from the columns chosen.
  const bool by_columns = choice_.columns_chosen();
  std::size_t columns = 2;
  std::size_t x_index = 0, y_index = 1;
  std::vector<std::string_view> fields;
  std::vector<double> values;
  const auto columns_pair = [&](std::string_view text, char candidate, double& x, double& y) {
    if (!numbers_of(text, candidate, fields, values, had_comma) || values.size() < 2 ||
        (separator != '\0' && values.size() != columns)) {
      return false;
    }
    if (separator != '\0') {
      x = values[x_index];
      y = values[y_index];
    }
    return true;
  };
  double raw_first_x = 0, raw_last_x = 0;  // in the file's unit, for its FIRSTX and LASTX
  while (lines_.next(raw)) {
    const long long line = lines_.line_number();
    if (line == 1 && raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
    // Some instruments export UTF-16, whose every other byte is 0: no number would be found.
    if (line == 1 && (raw.starts_with("\xFF\xFE") || raw.starts_with("\xFE\xFF"))) {
      fail(line, "the file is UTF-16 text; vibspec reads ASCII or UTF-8: save it as UTF-8");
    }
    const std::string_view text = trim(raw);
    if (text.empty()) continue;
    double x = 0, y = 0;
    if (separator == '\0') {
      for (char candidate : kSeparators) {
        if (by_columns ? columns_pair(text, candidate, x, y)
                       : two_numbers(text, candidate, x, y, had_comma)) {
          separator = candidate;
          break;
        }
      }
      if (separator == '\0') {
        for (char candidate : kSeparators) {
          if (!many_columns_.empty()) break;
          if (const std::size_t count = columns_of_numbers(text, candidate)) {
            many_columns_ = "; line " + std::to_string(line) + " (" + quoted(text) + ") holds " +
                            std::to_string(count) + " numbers separated by " +
                            separator_name(candidate) +
                            ": vibspec reads two columns, x and y; save x with the column you "
                            "want as a file of its own, or choose the two columns (vibspec-cli: "
                            "--x-column and --y-column)";
            many_count_ = count;
            many_separator_ = candidate;
            many_heading_ = last_header_;
          }
        }
        header_line(text, line);
        continue;
      }
      first_data_line = line;
      if (by_columns) {
        columns = values.size();
        const std::vector<std::string> names = headings(separator, columns);
        x_index = column_index(choice_.x_column.empty() ? "1" : choice_.x_column, "x", columns,
                               names, line);
        y_index = column_index(choice_.y_column.empty() ? "2" : choice_.y_column, "y", columns,
                               names, line);
        if (x_index == y_index) {
          fail(line, "x and y are both column " + std::to_string(x_index + 1) +
                         "; choose two different columns");
        }
        x = values[x_index];
        y = values[y_index];
        spectrum_.notes.push_back("x from column " + std::to_string(x_index + 1) + " ('" +
                                  names[x_index] + "') and y from column " +
                                  std::to_string(y_index + 1) + " ('" + names[y_index] +
                                  "') of the " + std::to_string(columns) + ".");
      }
      start_data();
      reserve_points(text.size());
    } else if (by_columns ? !columns_pair(text, separator, x, y)
                          : !two_numbers(text, separator, x, y, had_comma)) {
      if (trailing_line == 0) {
        trailing_line = line;
        trailing_text = quoted(text);
      }
      ++trailing_lines;
      continue;
    }
    if (trailing_line != 0) {
      fail(trailing_line, trailing_text + " is not " +
                              (by_columns ? std::to_string(columns) + " numbers" : "two numbers") +
                              ", yet data goes on at line " + std::to_string(line));
    }
    if (spectrum_.x.empty()) raw_first_x = x;
    raw_last_x = x;
    if (x_unit_ != XUnit::kWavenumber) {
      if (!(x > 0)) {
        fail(line, "x = " + number_to_text(x, '.') + " " + x_units_->value + " has no wavenumber");
      }
      x = to_wavenumber(x, x_unit_);
    }
    if (spectrum_.x.size() >= kMaxMeasuredPoints) {
      fail(line, "more than " + std::to_string(kMaxMeasuredPoints) +
                     " points; no measured spectrum has so many");
    }
    spectrum_.x.push_back(x);
    spectrum_.y.push_back(y);
  }
  if (spectrum_.x.empty()) {
    const std::string message = path_ +
                                ": no line holds two numbers (x and y) in columns separated by a "
                                "TAB, a semicolon, a comma or blanks" +
                                many_columns_;
    if (many_count_ == 0) throw IoError(message);
    // Several spectra side by side: the window lets the user choose two of the columns.
    last_header_ = many_heading_;
    std::vector<std::string> items = headings(many_separator_, many_count_);
    for (std::size_t k = 0; k < items.size(); ++k) {
      if (!items[k].starts_with("column ")) items[k] = std::to_string(k + 1) + ": " + items[k];
    }
    throw SpectrumChoiceError(message, SpectrumChoiceError::Kind::kColumns, std::move(items));
  }
  check_header_grid(raw_first_x, raw_last_x, first_data_line);
  if (header_lines_ > 0) {
    spectrum_.notes.push_back(std::to_string(header_lines_) + " header line" +
                              (header_lines_ == 1 ? "" : "s") + " before the data at line " +
                              std::to_string(first_data_line) + " passed over.");
  }
  if (had_comma) spectrum_.notes.push_back("Numbers read with a decimal comma.");
  if (trailing_lines > 0) {
    spectrum_.notes.push_back(
        std::to_string(trailing_lines) + " line" + (trailing_lines == 1 ? "" : "s") +
        " after the data, from line " + std::to_string(trailing_line) + " (" + trailing_text +
        "), passed over: not " +
        (by_columns ? std::to_string(columns) + " numbers." : "two numbers."));
  }
  if (!x_units_) spectrum_.notes.push_back("No x unit given: x is taken as wavenumbers (cm-1).");
  const auto& unit = y_units_ ? y_units_ : heading_unit_;
  set_y_unit(spectrum_, unit ? std::string_view(unit->value) : std::string_view());
  return std::move(spectrum_);
}

}  // namespace

MeasuredSpectrum read_text_spectrum(const std::string& path, Progress* progress,
                                    const MeasuredChoice& choice) {
  TextSpectrumReader reader(path, progress, choice);
  return reader.read();
}

}  // namespace vibspec
