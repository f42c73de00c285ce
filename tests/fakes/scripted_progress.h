#pragma once

#include <vector>

#include "core/ports.h"

namespace vibspec::testing {

// Hears every share of the work reported; says Cancel at the given call (counted from 1), never
// when cancel_at is 0 or less.
class ScriptedProgress : public Progress {
 public:
  explicit ScriptedProgress(int cancel_at = -1) : cancel_at_(cancel_at) {}
  bool advance(double fraction) override {
    fractions.push_back(fraction);
    return static_cast<int>(fractions.size()) != cancel_at_;
  }
  std::vector<double> fractions;

 private:
  int cancel_at_;
};

}  // namespace vibspec::testing
