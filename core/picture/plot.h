#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/picture/overlay.h"
#include "core/ports.h"
#include "core/spectrum/spectra.h"

namespace vibspec {

// Data-to-pixel mapping of one surface.
struct PlotMap {
  std::int32_t gwidth = 0;
  std::int32_t gheight = 0;
  double gxmin = 0, gxmax = 0, gymin = 0, gymax = 0;
};

// Mapped positions are clamped to +-kPixelLimit: far beyond any surface, so the surface cuts the
// line off, and small enough that no drawing code can overflow.
inline constexpr std::int32_t kPixelLimit = std::int32_t{1} << 28;

// round(gwidth * (x - gxmin) / (gxmax - gxmin)) in extended precision, ties to even. An undefined
// quotient (0/0, 0 * inf, NaN) counts as 0.
std::int32_t fx(const PlotMap& map, double x);
// gheight - round(gheight * (y - gymin) / (gymax - gymin)): larger values lie higher.
std::int32_t fy(const PlotMap& map, double y);

// How the traces reach the surface. Both give the same picture on a surface that clips at its
// edges and draws a line between integer positions as a 1-pixel line including its end pixels.
enum class DrawMode {
  // One line per pair of neighbouring samples.
  kEverySegment,
  // Per pixel column only the first, last, lowest and highest sample of a run of samples; the
  // samples far beyond the left or right edge are passed over with a move. Falls back to
  // kEverySegment when the abscissae are not monotonic.
  kFast,
};

// Refuses with FloatError a plot range that is empty (Xmin equal to Xmax, or a flat y range) or
// not finite: no trace can be drawn over it.
void check_plot_range(const Spectra& spectra, char separator = '.');

// Paints the whole surface white, also when the plot range is empty. Never fails. Returns the
// mapping used (the surface's size and the plot range).
PlotMap clear_plot(PlotSurface& surface, const Spectra& spectra);

// Samples two or more columns beyond an edge share one key; see plot.cpp.
struct ColumnRun {
  std::size_t begin;
  std::int64_t key;
};

// The traces of one surface worked out before the surface is touched: the plot range is checked
// and the column runs are found here, so that drawing them fails no more. A command plans the
// pictures of both surfaces first and draws them only when both plans stand.
class TracePlan {
 public:
  TracePlan() = default;
  // For a surface (or a plot area) of width x height pixels. Refuses with FloatError to draw
  // samples over an empty plot range. spectra must outlive the plan, unchanged. An overlay
  // scales the traces, sets the y range and adds the measured trace.
  TracePlan(std::int32_t width, std::int32_t height, const Spectra& spectra, std::int32_t nspec,
            bool clipping, DrawMode mode = DrawMode::kFast,
            const std::optional<Overlay>& overlay = std::nullopt);
  // Clears the surface and draws the blue trace (clipped to (gxmin, gxmax) when clipping is on),
  // then the green and red traces when nspec is 2 (the red one unless the overlay's layout
  // leaves it out), then the measured trace of the overlay, each stacked one in its band. With
  // no samples stored it only clears.
  // Allocates nothing. Returns the mapping used.
  PlotMap draw(PlotSurface& surface) const;

 private:
  void draw_measured(PlotSurface& surface) const;

  const Spectra* spectra_ = nullptr;
  PlotMap map_;
  std::int32_t nspec_ = 0;
  bool clipping_ = false;
  bool fast_ = false;
  std::vector<ColumnRun> runs_;
  std::optional<Overlay> overlay_;
  bool measured_fast_ = false;
  std::vector<ColumnRun> measured_runs_;
};

// The mapping of trace t (see Overlay) for its values times its factor: map itself, or stacked,
// map over the range of the trace's band.
PlotMap trace_map(const PlotMap& map, const std::optional<Overlay>& overlay, std::size_t t);

// TracePlan for the surface's size, drawn at once.
PlotMap draw_plot(PlotSurface& surface, const Spectra& spectra, std::int32_t nspec, bool clipping,
                  DrawMode mode = DrawMode::kFast);

}  // namespace vibspec
