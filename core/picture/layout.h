#pragma once

namespace vibspec {

// How the traces of a framed picture share its height. The defaults are the pictures as they
// always were: every trace over the whole height, the weighted difference among them.
struct PictureLayout {
  // Each trace in a band of its own, one above the other: spectrum 1 on top, then spectrum 2,
  // the difference and, lowest, the measured spectrum; each band scaled to its own trace.
  bool stacked = false;
  // The weighted difference (the red trace) and its legend entry are drawn.
  bool difference = true;
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

}  // namespace vibspec
