// TEMPORARY: stands in for the synthesis, and plot code until they land on main.
#include "core/errors.h"
#include "core/plot.h"
#include "core/synthesis.h"

namespace vibspec {

void synthesize(const SynthesisInput&, const Controls&, Spectra&, SynthesisTexts&, Progress*) {
  throw AppError("synthesis not available yet");
}
PlotMap clear_plot(PlotSurface& surface, const Spectra&) {
  surface.set_pen(kWhite);
  surface.set_brush(kWhite);
  surface.rectangle(0, surface.height(), surface.width(), 0);
  return PlotMap{surface.width(), surface.height()};
}
PlotMap draw_plot(PlotSurface& surface, const Spectra& s, std::int32_t, bool) {
  return clear_plot(surface, s);
}

}  // namespace vibspec
