#pragma once

#include <chrono>

#include "core/ports.h"

namespace vibspec {

// A progress line on standard error while long work runs at a terminal: it appears after a
// second, changes a few times a second and is wiped before any message and at the end.
class TerminalProgress : public Progress {
 public:
  ~TerminalProgress() override { clear(); }
  bool advance(double fraction) override;
  void clear();

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
  bool shown_ = false;
};

}  // namespace vibspec
