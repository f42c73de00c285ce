/*
 * Turns the mode sticks of each drawn spectrum into vertical pixel lines and draws them. Sticks
 * are scaled so the tallest one inside the plot's x range reaches the highest value of its trace
 * there. plan_sticks works out every line first (and takes precomputed heights when the caller has
 * them); draw_sticks then only moves and draws.
 */
#include "core/picture/sticks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vibspec {

double stick_factor(const std::vector<double>& x, const std::vector<double>& y, double curve_scale,
                    const std::vector<ModeStick>& sticks, double lo, double hi) {
  return stick_factor(trace_heights(x, y, curve_scale, lo, hi, 0).highest, sticks, lo, hi);
}

double stick_factor(double highest, const std::vector<ModeStick>& sticks, double lo, double hi) {
  double tallest = 0;
  for (const ModeStick& s : sticks) {
    if (s.frequency >= lo && s.frequency <= hi) tallest = std::max(tallest, s.intensity);
  }
  // Zero means "draw no sticks": no stick in range with positive intensity, a trace with no
  // positive height, or a non-finite value.
  if (!(highest > 0) || !(tallest > 0) || !std::isfinite(highest) || !std::isfinite(tallest)) {
    return 0;
  }
  // For example, a trace peak of 12 and a tallest stick of 4 give 3, so that stick ends at the
  // peak.
  const double factor = highest / tallest;
  return std::isfinite(factor) ? factor : 0;
}

std::vector<StickLine> plan_sticks(const Spectra& spectra, std::int32_t nspec,
                                   const std::optional<Overlay>& overlay, const PlotMap& map) {
  if (nspec < 1) return {};
  return plan_sticks(spectra, nspec, overlay, map,
                     spectra_heights(spectra, nspec, overlay, map, 0));
}

std::vector<StickLine> plan_sticks(const Spectra& spectra, std::int32_t nspec,
                                   const std::optional<Overlay>& overlay, const PlotMap& map,
                                   const std::array<TraceHeights, 2>& heights) {
  std::vector<StickLine> lines;
  if (nspec < 1) return lines;
  // Ordered so that a reversed range (gxmin above gxmax) still filters sticks correctly.
  const double lo = std::min(map.gxmin, map.gxmax);
  const double hi = std::max(map.gxmin, map.gxmax);
  struct Source {
    const std::vector<ModeStick>* sticks;
    Rgb colour;
  };
  const Source sources[] = {{&spectra.sticks1, kBlue}, {&spectra.sticks2, kGreen}};
  // Only the blue sticks unless nspec is exactly 2.
  for (std::size_t t = 0; t < (nspec == 2 ? 2u : 1u); ++t) {
    const Source& src = sources[t];
    const double factor = stick_factor(heights[t].highest, *src.sticks, lo, hi);
    if (factor == 0) continue;
    // Stacked, the sticks stand on their spectrum's own zero, in its band.
    const PlotMap own = trace_map(map, overlay, t);
    const std::int32_t base = fy(own, 0.0);
    for (const ModeStick& s : *src.sticks) {
      if (!(s.frequency >= lo && s.frequency <= hi)) continue;
      // Each line keeps one column and runs from the zero line to the scaled intensity.
      lines.push_back({fx(own, s.frequency), base, fy(own, s.intensity * factor), src.colour});
    }
  }
  return lines;
}

void draw_sticks(PlotSurface& surface, const std::vector<StickLine>& sticks) {
  // The marks(true) and marks(false) calls enclose all stick drawing.
  surface.marks(true);
  for (const StickLine& s : sticks) {
    surface.set_pen(s.colour);
    surface.move_to(s.column, s.base);
    surface.line_to(s.column, s.top);
  }
  surface.marks(false);
}

}  // namespace vibspec
