#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vibspec {

// Reads a decimal number: optional blanks, optional sign, digits with at most one decimal
// separator (the locale's, or '.', since Gaussian always writes a point), an optional exponent.
// Throws ConversionError "'abc' is not a valid floating point value" otherwise.
double text_to_number(std::string_view text, char separator);

// General format with 15 significant digits, trailing zeros dropped: fixed notation for 0 and
// magnitudes in [0.0001, 1E15), e.g. 0.8 or 141; exponent notation otherwise, e.g. 2.5E-7.
std::string number_to_text(double value, char separator);

// Appends number_to_text(value, separator) to out without allocating a new string.
void append_number_text(std::string& out, double value, char separator);

// Room that write_number_text needs, e.g. -1.23456789012345E-308 takes 22 characters.
inline constexpr std::size_t kMaxNumberText = 32;

// Writes the same characters as number_to_text(value, separator) to out, which has room for
// kMaxNumberText characters, and returns the end. Several times faster: meant for writing
// millions of samples.
char* write_number_text(char* out, double value, char separator);

}  // namespace vibspec
