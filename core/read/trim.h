#pragma once

#include <string_view>

namespace vibspec {

// Removes every character of code U+0020 or lower (space, tab, CR, LF and the other control
// characters) from both ends. Every text the program reads is trimmed this way: lines of an
// output, tokens, typed numbers and spin control values.
constexpr std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  return text.substr(begin, end - begin);
}

}  // namespace vibspec
