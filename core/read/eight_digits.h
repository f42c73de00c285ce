#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vibspec {

// Eight characters at p as one 64-bit word: true when all are ASCII digits, and then their value
// in *value ("12345678" gives 12345678). Reads the eight bytes at once and combines the digits
// in pairs, fours and eights with three multiplications, which is several times faster than a
// loop over the digits for the long integers of spectrum files.
inline bool eight_digits(const char* p, std::uint64_t* value) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native != std::endian::little) return false;
  // Each byte from '0' (0x30) to '9' (0x39): its high half is 3, and adding 6 keeps it 3.
  if ((word & 0xF0F0F0F0F0F0F0F0u) != 0x3030303030303030u ||
      ((word + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) != 0x3030303030303030u) {
    return false;
  }
  word -= 0x3030303030303030u;
  word = word * 10 + (word >> 8);  // pairs: each even byte holds 10 * a + b
  word = (((word & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
          (((word >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
         32;
  *value = word;
  return true;
}

}  // namespace vibspec
