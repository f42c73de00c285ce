#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vibspec {

// Splits one line at ASCII spaces into tokens and returns how many (at least 1; a blank line
// gives one empty token). A boundary is a space whose left neighbour is no space; token i runs
// from the previous boundary up to the next one. Tokens are trimmed of every character up to
// U+0020, and leading full-width spaces (U+3000, bytes E3 80 80) are dropped from every token but
// the first. A tab never separates tokens by itself. Lines of any length are split completely.
//
// The tokens are views into line, tokens[0] the first; tokens is cleared first.
std::int32_t split_tokens(std::string_view line, std::vector<std::string_view>& tokens);

}  // namespace vibspec
