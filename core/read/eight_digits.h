#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vibspec {

// The value of eight digits held one a byte, 0..9, the first in the lowest byte: combines them in
// pairs, fours and eights with three multiplications.
inline std::uint64_t eight_digit_value(std::uint64_t word) {
  word = word * 10 + (word >> 8);  // pairs: each even byte holds 10 * a + b
  return (((word & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
          (((word >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
         32;
}

// Eight characters at p as one 64-bit word: true when all are ASCII digits, and then their value
// in *value ("12345678" gives 12345678). Reads the eight bytes at once, which is several times
// faster than a loop over the digits for the long integers of spectrum files.
inline bool eight_digits(const char* p, std::uint64_t* value) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native != std::endian::little) return false;
  // Each byte from '0' (0x30) to '9' (0x39): its high half is 3, and adding 6 keeps it 3.
  if ((word & 0xF0F0F0F0F0F0F0F0u) != 0x3030303030303030u ||
      ((word + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) != 0x3030303030303030u) {
    return false;
  }
  *value = eight_digit_value(word - 0x3030303030303030u);
  return true;
}

// The run of digits that starts at p, up to eight of them, read at once: returns how many there
// are (0 to 8) and sets *value to their value ("401.5" gives 3 and 401). p lies in [begin, end),
// and the eight bytes read lie there too: from p when eight are left, else the last eight of the
// text, so a number at the end of a line is read as fast. A text of fewer than eight bytes is
// read a digit at a time.
inline int leading_digits(const char* begin, const char* p, const char* end, std::uint64_t* value) {
  std::uint64_t word;
  if (std::endian::native != std::endian::little || end - begin < 8 || p == end) {
    int count = 0;
    std::uint64_t v = 0;
    for (; count < 8 && p + count < end && p[count] >= '0' && p[count] <= '9'; ++count) {
      v = v * 10 + static_cast<std::uint64_t>(p[count] - '0');
    }
    *value = v;
    return count;
  }
  if (end - p >= 8) {
    std::memcpy(&word, p, 8);
  } else {
    // The bytes before p drop out at the bottom; zeros, which are no digits, come in at the top.
    std::memcpy(&word, end - 8, 8);
    word >>= 8 * (8 - (end - p));
  }
  // A byte is a digit when its high half is 3 and stays 3 once 6 is added; a carry out of a byte
  // that is no digit can spoil only the bytes above it, which are not looked at.
  const std::uint64_t other =
      ((word & 0xF0F0F0F0F0F0F0F0u) ^ 0x3030303030303030u) |
      (((word + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) ^ 0x3030303030303030u);
  const int count = other == 0 ? 8 : std::countr_zero(other) / 8;
  if (count == 0) {
    *value = 0;
    return 0;
  }
  // Below the first byte that is no digit, subtracting '0' borrows nothing; shifting the digits
  // to the top makes them the last of eight, after zeros.
  *value = eight_digit_value((word - 0x3030303030303030u) << (8 * (8 - count)));
  return count;
}

// The digits from p on, read eight at a time with leading_digits, appended to whole (whole times
// ten to the number of digits, plus their value); returns the first character after them. Past
// 19 digits in all whole wraps around: callers count the digits and refuse or redo such numbers.
inline const char* append_digits(const char* begin, const char* p, const char* end,
                                 std::uint64_t& whole) {
  static constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                                   100000, 1000000, 10000000, 100000000};
  for (;;) {
    std::uint64_t run = 0;
    const int count = leading_digits(begin, p, end, &run);
    whole = whole * kPowersOfTen[count] + run;
    p += count;
    if (count < 8) return p;
  }
}

}  // namespace vibspec
