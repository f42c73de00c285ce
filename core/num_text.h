#pragma once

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

}  // namespace vibspec
