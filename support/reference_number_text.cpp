#include "support/reference_number_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace vibspec::testing {

std::string reference_number_text(double value, char separator) {
  std::string out;
  if (value == 0.0 || !std::isfinite(value)) {
    // -0 prints as 0. Non-finite values never reach a report; say what they are all the same.
    if (value == 0.0) return "0";
    return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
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
      const int integer_digits = exponent + 1;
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
  return out;
}

}  // namespace vibspec::testing
