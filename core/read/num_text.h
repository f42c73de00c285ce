#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vibspec {

// Reads a decimal number: blanks as trim() removes them, an optional sign, digits with at most one
// decimal separator (the locale's, or '.', since Gaussian always writes a point), an optional
// exponent.
// Throws ConversionError "'abc' is not a valid floating point value" otherwise.
double text_to_number(std::string_view text, char separator);

// text_to_number on the text of a control, the control named before the message:
// "Edit1: 'abc' is not a valid floating point value".
double named_number(std::string_view text, std::string_view name, char separator);

// The same texts and errors as text_to_number, read to the nearest long double: for a text that
// enters an extended expression, e.g. 0.7474292618359178 without its rounding to double.
long double text_to_long_double(std::string_view text, char separator);

// text_to_long_double on the text of a control, named as by named_number.
long double named_long_double(std::string_view text, std::string_view name, char separator);

// General format with 15 significant digits, trailing zeros dropped: fixed notation for 0 and
// magnitudes in [0.0001, 1E15), e.g. 0.8 or 141; exponent notation otherwise, e.g. 2.5E-7.
std::string number_to_text(double value, char separator);

// Appends number_to_text(value, separator) to out without allocating a new string.
void append_number_text(std::string& out, double value, char separator);

// Room that write_number_text needs, e.g. -1.23456789012345E-308 takes 22 characters.
inline constexpr std::size_t kMaxNumberText = 32;

// Writes the characters of number_to_text(value, separator) to out, which has room for
// kMaxNumberText characters, and returns the end. Every other way of writing a number goes
// through it; it allocates nothing, for the millions of samples of a report.
char* write_number_text(char* out, double value, char separator);

}  // namespace vibspec
