/*
 * Turns the factor and percentage texts into the difference legend: each is parsed with the
 * separator, and when all three are finite numbers the factors become signed terms and the
 * percentage a leading factor; otherwise the texts fill a fixed pattern as typed.
 */
#include "core/picture/legend_text.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "core/errors.h"
#include "core/read/num_text.h"

namespace vibspec {
namespace {

constexpr const char* kMinus = "\xE2\x88\x92";  // U+2212
constexpr const char* kTimes = " \xC3\x97 ";    // U+00D7

// An infinite or NaN value counts as no number, just like text that raises ConversionError.
std::optional<double> number(const std::string& text, char separator) {
  try {
    const double v = text_to_number(text, separator);
    if (std::isfinite(v)) return v;
  } catch (const ConversionError&) {
  }
  return std::nullopt;
}

// The shortest text that reads back as v, e.g. 0.8, 1.25, 1e-05; no sign.
std::string magnitude(double v, char separator) {
  char buffer[32];
  // Without a format, to_chars writes the shortest text that reads back exactly.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v));
  std::string text(buffer, result.ptr);
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

// "1.2 S1", "S1"; the sign is the caller's.
std::string term(double factor, const char* name, char separator) {
  // A factor of 1 or -1 leaves only the name, e.g. -1 gives "S1"; the minus comes from the caller.
  return std::fabs(factor) == 1 ? name : magnitude(factor, separator) + " " + name;
}

}  // namespace

std::string difference_text(const std::string& edit1, const std::string& edit2,
                            const std::string& scaling, char separator) {
  const std::optional<double> a = number(edit1, separator);
  const std::optional<double> b = number(edit2, separator);
  const std::optional<double> percent = number(scaling, separator);
  if (!a || !b || !percent) {
    return "(" + edit1 + kTimes + "S1 + " + edit2 + kTimes + "S2)" + kTimes + scaling + "/100";
  }
  std::string sum;
  if (*a != 0) sum = (*a < 0 ? kMinus : "") + term(*a, "S1", separator);
  if (*b != 0) {
    if (sum.empty()) {
      sum = (*b < 0 ? kMinus : "") + term(*b, "S2", separator);
    } else {
      sum +=
          std::string(*b < 0 ? " " + std::string(kMinus) + " " : " + ") + term(*b, "S2", separator);
    }
  }
  // Both factors zero give "0".
  if (sum.empty()) sum = "0";
  const double scale = *percent / 100;
  if (scale == 1) return sum;
  // Only a sum of two terms is bracketed: 1, -1 at 80 gives "0.8 × (S1 − S2)", while 1, 0 gives
  // "0.8 × S1".
  const bool one_term = *a == 0 || *b == 0;
  const std::string scaled = one_term ? sum : "(" + sum + ")";
  return (scale < 0 ? kMinus : "") + magnitude(scale, separator) + kTimes + scaled;
}

}  // namespace vibspec
