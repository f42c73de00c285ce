// Text to number never crashes and throws only ConversionError; a number written with 15
// significant digits reads back to a number that writes the same text; the fast formatter writes
// what the plain to_chars formatter writes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/read/num_text.h"
#include "support/reference_number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (char separator : {'.', ','}) {
    try {
      const double v = vibspec::text_to_number(text, separator);
      if (!std::isfinite(v)) std::abort();
      const std::string written = vibspec::number_to_text(v, separator);
      if (written != vibspec::testing::reference_number_text(v, separator)) std::abort();
      const double back = vibspec::text_to_number(written, separator);
      if (vibspec::number_to_text(back, separator) != written) std::abort();
    } catch (const vibspec::ConversionError&) {
    }
  }
  if (size >= sizeof(double)) {
    double v;
    std::memcpy(&v, data, sizeof v);
    for (char separator : {'.', ','}) {
      if (vibspec::number_to_text(v, separator) !=
          vibspec::testing::reference_number_text(v, separator)) {
        std::abort();
      }
    }
    if (std::isfinite(v)) {
      const std::string written = vibspec::number_to_text(v, '.');
      const double back = vibspec::text_to_number(written, '.');
      if (vibspec::number_to_text(back, '.') != written) std::abort();
      // 15 significant digits hold the value to within half a unit of the 15th digit.
      if (v != 0 && std::fabs(back - v) > std::fabs(v) * 1e-14) std::abort();
    }
  }
  return 0;
}
