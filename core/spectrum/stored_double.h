#pragma once

#include <cmath>

#include "core/errors.h"

namespace vibspec {

// The smallest extended magnitude that rounds to infinity as a double: every value stored from an
// extended expression is checked against it.
inline constexpr long double kDoubleOverflow = 0x1.fffffffffffff8p1023L;

// Whether v, an extended result, has no double to be stored in.
inline bool beyond_double(long double v) { return std::fabs(v) >= kDoubleOverflow; }

// v stored as a double; an overflow raises FloatError(message) instead of giving infinity.
inline double stored(long double v, const char* message) {
  if (beyond_double(v)) throw FloatError(message);
  return static_cast<double>(v);
}

}  // namespace vibspec
