#include "core/num_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "core/errors.h"

namespace vibspec {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void not_a_number(std::string_view text) {
  throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace

double text_to_number(std::string_view text, char separator) {
  // Normalise into a plain C-locale number that from_chars reads, checking the shape on the way:
  // [blanks] [sign] digits [sep digits] [E [sign] digits] [blanks].
  char buf[128];
  std::size_t n = 0;
  std::size_t i = 0;
  const std::size_t len = text.size();
  while (i < len && is_blank(text[i])) ++i;
  std::size_t end = len;
  while (end > i && is_blank(text[end - 1])) --end;
  // An empty text is no number, and neither is one too long for any user or Gaussian to write.
  if (i == end || end - i >= sizeof buf) not_a_number(text);
  bool negative = false;
  bool negative_exponent = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  int mantissa_digits = 0;
  bool seen_separator = false;
  for (; i < end; ++i) {
    char c = text[i];
    if (is_digit(c)) {
      buf[n++] = c;
      ++mantissa_digits;
    } else if (!seen_separator && (c == separator || c == '.')) {
      seen_separator = true;
      buf[n++] = '.';
    } else {
      break;
    }
  }
  if (mantissa_digits == 0) not_a_number(text);
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    buf[n++] = 'e';
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
      negative_exponent = text[i] == '-';
      buf[n++] = text[i++];
    }
    int exponent_digits = 0;
    while (i < end && is_digit(text[i])) {
      buf[n++] = text[i++];
      ++exponent_digits;
    }
    if (exponent_digits == 0) not_a_number(text);
  }
  if (i != end) not_a_number(text);
  double value = 0;
  auto [ptr, ec] = std::from_chars(buf, buf + n, value);
  if (ec == std::errc::result_out_of_range) {
    // Underflow quietly gives 0; overflow is no number we can hold.
    if (negative_exponent) {
      value = 0.0;
    } else {
      // The largest double written with 15 digits, 1.79769313486232E308, lies just above the
      // largest double; such a text still reads back as that number.
      long double wide = 0;
      auto wide_result = std::from_chars(buf, buf + n, wide);
      if (wide_result.ec != std::errc() || wide > 1.79769313486232E308L) not_a_number(text);
      value = std::numeric_limits<double>::max();
    }
  } else if (ec != std::errc() || ptr != buf + n) {
    not_a_number(text);
  }
  return negative ? -value : value;
}

void append_number_text(std::string& out, double value, char separator) {
  if (value == 0.0 || !std::isfinite(value)) {
    // -0 prints as 0. Non-finite values never reach a report; say what they are all the same.
    if (value == 0.0) {
      out += '0';
    } else {
      out += std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    }
    return;
  }
  // Round to 15 significant digits once; the notation is decided on the rounded value, so
  // 9.9999999999999999E-5 rounds up to 0.0001 and prints in fixed notation.
  char sci[32];
  auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
  // sci holds "-d.ddddddddddddddde[+-]xx"
  const char* p = sci;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  char digits[16];
  int count = 0;
  digits[count++] = *p++;
  if (*p == '.') ++p;
  while (*p != 'e') digits[count++] = *p++;
  ++p;  // 'e'
  const bool negative_exponent = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  int exponent = 0;
  std::from_chars(p, res.ptr, exponent);
  if (negative_exponent) exponent = -exponent;
  while (count > 1 && digits[count - 1] == '0') --count;  // trailing zeros dropped

  if (negative) out += '-';
  if (exponent >= -4 && exponent < 15) {
    // fixed notation, e.g. 0.0001, 141, 999999999999999
    if (exponent < 0) {
      out += '0';
      out += separator;
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, static_cast<std::size_t>(count));
    } else {
      int integer_digits = exponent + 1;
      for (int k = 0; k < integer_digits; ++k) out += k < count ? digits[k] : '0';
      if (count > integer_digits) {
        out += separator;
        out.append(digits + integer_digits, static_cast<std::size_t>(count - integer_digits));
      }
    }
  } else {
    // exponent notation, e.g. 2.5E-7, 1E15
    out += digits[0];
    if (count > 1) {
      out += separator;
      out.append(digits + 1, static_cast<std::size_t>(count - 1));
    }
    out += 'E';
    char exp_text[8];
    auto er = std::to_chars(exp_text, exp_text + sizeof exp_text, exponent);
    out.append(exp_text, er.ptr);
  }
}

std::string number_to_text(double value, char separator) {
  std::string out;
  append_number_text(out, value, separator);
  return out;
}

}  // namespace vibspec
