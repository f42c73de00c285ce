#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace vibspec {

namespace trim_detail {

// How many of the eight bytes at p, from the first, are U+0020 or lower (0 to 8). A byte is above
// 0x20 when its top bit is set or its low seven bits plus 0x5F reach 0x80; the low bits are added
// apart from the top ones, so no carry passes from one byte to the next.
inline int leading_blanks_of_eight(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  const std::uint64_t above =
      (((word & 0x7F7F7F7F7F7F7F7Fu) + 0x5F5F5F5F5F5F5F5Fu) | word) & 0x8080808080808080u;
  return above == 0 ? 8 : std::countr_zero(above) / 8;
}

}  // namespace trim_detail

// Removes every character of code U+0020 or lower (space, tab, CR, LF and the other control
// characters) from both ends. Every text the program reads is trimmed this way: lines of an
// output, tokens, typed numbers and spin control values. The lines of an output are indented
// by up to a few dozen blanks, which are passed eight at a time.
constexpr std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
    while (end - begin >= 8) {
      const int blanks = trim_detail::leading_blanks_of_eight(text.data() + begin);
      begin += static_cast<std::size_t>(blanks);
      if (blanks < 8) break;
    }
  }
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  return text.substr(begin, end - begin);
}

}  // namespace vibspec
