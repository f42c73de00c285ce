#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vibspec {

// Splits one line at ASCII spaces into strcode[1..ncode] and returns ncode (at least 1; a blank
// line gives one empty token). Tokens are trimmed of every character up to U+0020, and leading
// full-width spaces (U+3000, bytes E3 80 80) are dropped from every token but the first. A tab
// never separates tokens by itself. strcode keeps at least 201 entries; entry 0 is never written
// and entries above ncode keep what earlier, longer lines left there. Lines of any length are
// split completely: the table grows.
std::int32_t decode(std::string_view line, std::vector<std::string>& strcode);

}  // namespace vibspec
