#pragma once

// The modes of the computed spectra as sticks under their broadened curves.
//
// A stick's height: the sticks of one spectrum share one factor, chosen so that its tallest
// stick in the shown range reaches the highest point of its curve there (as drawn, after any
// normalisation). The sticks thus show where each mode lies and how strong it is against the
// other modes of its spectrum; their heights are not read off the y axis, whose title says so.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/picture/overlay.h"
#include "core/picture/peak_labels.h"
#include "core/picture/plot.h"
#include "core/ports.h"
#include "core/spectrum/spectra.h"

namespace vibspec {

// What the y axis title adds when sticks are drawn.
inline constexpr std::string_view kSticksNote = "; sticks: modes, tallest at its curve's peak";

// One stick as drawn: a vertical line in a column of the plot area from the zero row to top.
struct StickLine {
  std::int32_t column = 0;
  std::int32_t base = 0;
  std::int32_t top = 0;
  Rgb colour;
};

// The factor of one spectrum's sticks: its curve's highest point between lo and hi (the samples
// times curve_scale) over the largest stick intensity there. 0 (no sticks) when either is not
// above zero or not finite.
double stick_factor(const std::vector<double>& x, const std::vector<double>& y, double curve_scale,
                    const std::vector<ModeStick>& sticks, double lo, double hi);
// The same from the curve's highest point there, found before.
double stick_factor(double highest, const std::vector<ModeStick>& sticks, double lo, double hi);

// The sticks of spectrum 1 (blue) and, with two spectra, spectrum 2 (green) inside the x range of
// map, mapped with it (stacked, with the band's mapping of their spectrum); none for the
// difference. overlay: the traces' factors and bands, as drawn.
std::vector<StickLine> plan_sticks(const Spectra& spectra, std::int32_t nspec,
                                   const std::optional<Overlay>& overlay, const PlotMap& map);
// The same from the curves' heights over map's range, found before (spectra_heights).
std::vector<StickLine> plan_sticks(const Spectra& spectra, std::int32_t nspec,
                                   const std::optional<Overlay>& overlay, const PlotMap& map,
                                   const std::array<TraceHeights, 2>& heights);

void draw_sticks(PlotSurface& surface, const std::vector<StickLine>& sticks);

}  // namespace vibspec
