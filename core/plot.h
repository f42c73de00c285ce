#pragma once

#include <cstdint>

#include "core/ports.h"
#include "core/workspace.h"

namespace vibspec {

// Data-to-pixel mapping of one surface.
struct PlotMap {
  std::int32_t gwidth = 0;
  std::int32_t gheight = 0;
  double gxmin = 0, gxmax = 0, gymin = 0, gymax = 0;
};

std::int32_t fx(const PlotMap& map, double x);
std::int32_t fy(const PlotMap& map, double y);

// Paints the whole surface white. Never fails. Returns the mapping used (the surface's size).
PlotMap clear_plot(PlotSurface& surface, const Spectra& spectra);

// Clears the surface and draws the blue trace (clipped to (gxmin, gxmax) when clipping is on),
// then the green and red traces when nspec is 2. Refuses with FloatError to draw samples over
// an empty plot range.
PlotMap draw_plot(PlotSurface& surface, const Spectra& spectra, std::int32_t nspec,
                  bool clipping);

}  // namespace vibspec
