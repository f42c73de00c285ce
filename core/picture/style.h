#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/controls.h"
#include "core/workspace.h"

namespace vibspec {

// The size a saved picture is drawn at: the window's own, or width x height in millimetres or
// pixels at dpi. Text and lines keep their size on paper: they grow with dpi / 96.
struct PictureSize {
  bool window = true;
  double width = 180;
  double height = 110;
  bool millimetres = true;
  int dpi = 300;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

inline constexpr int kMostPicturePixels = 20000;

// The pixels of a length in millimetres at dpi, to the nearest: 180 mm at 300 dpi is 2125.98,
// 2126 pixels.
std::int64_t pixels_from_mm(double mm, int dpi);

// How a picture was made, for its metadata: the lines of provenance() and the frequency scale
// factors, and the measured spectrum's file where one is shown, e.g. "frequency scale factors:
// 0.9614, 1", "measured: film.jdx".
std::vector<std::string> picture_about(const Workspace& ws, const Controls& controls,
                                       const std::string& version);

}  // namespace vibspec
