#pragma once

#include <string>

namespace vibspec {

// Replaces CR, LF and TAB by spaces, so that a file name written into a line of text cannot
// break the line or its fields.
std::string one_line(std::string text);

}  // namespace vibspec
