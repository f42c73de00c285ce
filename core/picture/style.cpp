#include "core/picture/style.h"

#include <cmath>

namespace vibspec {

std::int64_t pixels_from_mm(double mm, int dpi) {
  const double pixels = std::round(mm / 25.4 * dpi);
  if (!(pixels >= 0)) return 0;
  return pixels > 1e9 ? std::int64_t{1000000000} : static_cast<std::int64_t>(pixels);
}

}  // namespace vibspec
