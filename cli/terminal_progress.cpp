/*
 * Draws a throttled percentage line on standard error and erases it with a carriage return and
 * clear-to-end-of-line.
 */
#include "cli/terminal_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vibspec {

bool TerminalProgress::advance(double fraction) {
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) {
    return true;
  }
  last_ = now;
  // A NaN or infinite fraction shows 0%, and 1.5 clamps to 100%.
  const double share = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  std::fprintf(stderr, "\rvibspec-cli: working... %3d%%", static_cast<int>(share * 100));
  std::fflush(stderr);
  shown_ = true;
  return true;
}

void TerminalProgress::clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace vibspec
