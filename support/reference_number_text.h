#pragma once

#include <string>

namespace vibspec::testing {

// The plain way to write a number as the program does: std::to_chars rounds to 15 significant
// digits, then the notation is chosen on the rounded value. The fast formatter in core/num_text
// is checked against it character for character.
std::string reference_number_text(double value, char separator);

}  // namespace vibspec::testing
