#pragma once

// Wavenumber labels over the strongest maxima of the computed spectra, and where they go.
//
// Placement, greedy: the labels are taken strongest first (the highest peak as drawn, whichever
// spectrum it belongs to). Each starts centred over its peak, its bottom a gap above the peak's
// top pixel, shifted sideways just enough to stay inside the frame. While it overlaps a label
// already placed or an obstacle (the legend), it moves up to just above the boxes it overlaps.
// Where it would leave the frame at the top (a peak near the top of the range), it goes beside
// the peak instead, right of it and else left of it, level with the peak's top, and moves down
// to just below the boxes it overlaps;
// a label that finds no place, or is wider than the frame, is dropped. So no two labels
// overlap, none covers the legend, none leaves the frame, and a stronger peak never loses its
// label to a weaker one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/picture/overlay.h"
#include "core/picture/plot.h"
#include "core/ports.h"
#include "core/spectrum/spectra.h"

namespace vibspec {

// Labels per spectrum unless chosen otherwise, and the most that can be chosen.
inline constexpr int kDefaultPeakLabels = 10;
inline constexpr int kMostPeakLabels = 100;

// A local maximum of a sampled curve.
struct Peak {
  std::size_t sample = 0;  // the highest sample
  double x = 0;            // the maximum of the parabola through it and its neighbours, cm-1
  double y = 0;            // the sample's value as drawn (times the trace's factor)
};

// The count highest local maxima of y over x with x in [lo, hi], highest first: samples above
// their left neighbour and not below their right one (the first sample of a flat top), with a
// positive value; the ends of the curve are no maxima.
std::vector<Peak> strongest_maxima(const std::vector<double>& x, const std::vector<double>& y,
                                   double scale, double lo, double hi, int count);

// What the sticks and the labels of one spectrum need from its samples, found in one pass over
// them: the highest value (y times scale) with x in [lo, hi], 0 when none is above zero, and the
// count strongest maxima there as strongest_maxima gives them.
struct TraceHeights {
  double highest = 0;
  std::vector<Peak> peaks;
};
TraceHeights trace_heights(const std::vector<double>& x, const std::vector<double>& y, double scale,
                           double lo, double hi, int count);

// The heights of spectrum 1 and, with two spectra, spectrum 2 over the x range of map, each
// times its overlay factor, with the count strongest maxima of each.
std::array<TraceHeights, 2> spectra_heights(const Spectra& spectra, std::int32_t nspec,
                                            const std::optional<Overlay>& overlay,
                                            const PlotMap& map, int count);

// The mode that makes a band: the strongest stick between the points where the curve falls
// below half the peak's height on either side; nullptr when no stick lies there.
const ModeStick* band_mode(const std::vector<double>& x, const std::vector<double>& y,
                           const Peak& peak, const std::vector<ModeStick>& sticks);

// A rectangle of pixels: left, top, width, height.
struct Box {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// Whether two boxes share a pixel.
bool boxes_overlap(const Box& a, const Box& b);

// A label to place, strongest first: the peak's column and top row, the text's size.
struct LabelRequest {
  int column = 0;
  int row = 0;
  int w = 0;
  int h = 0;
};

// The boxes of the placed labels, one per request, nullopt for a dropped one (see above). gap:
// pixels between a peak and its label. Takes at most one move per box already taken per label.
std::vector<std::optional<Box>> place_labels(const std::vector<LabelRequest>& requests,
                                             const Box& frame, const std::vector<Box>& obstacles,
                                             int gap);

// A placed label as drawn.
struct PeakLabel {
  Box box;
  std::string text;
  Rgb colour;
};

// The labels of the count strongest maxima of each shown computed spectrum (not the difference)
// in the plot area, clear of the obstacles, e.g. "1632" or "1632 BU" with the symmetry of the
// band's mode where the output printed one. map: the traces' mapping onto the plot area, which
// is frame on the surface; mirrored: its columns shown in reverse order.
std::vector<PeakLabel> plan_peak_labels(const PlotSurface& surface, const Spectra& spectra,
                                        std::int32_t nspec, const std::optional<Overlay>& overlay,
                                        const PlotMap& map, const Box& area, bool mirrored,
                                        const std::vector<Box>& obstacles,
                                        const std::array<std::vector<std::string>, 2>& symmetry,
                                        int count);
// The same from heights found before (spectra_heights with at least count maxima).
std::vector<PeakLabel> plan_peak_labels(const PlotSurface& surface, const Spectra& spectra,
                                        std::int32_t nspec, const std::optional<Overlay>& overlay,
                                        const PlotMap& map, const Box& area, bool mirrored,
                                        const std::vector<Box>& obstacles,
                                        const std::array<std::vector<std::string>, 2>& symmetry,
                                        int count, const std::array<TraceHeights, 2>& heights);

void draw_peak_labels(PlotSurface& surface, const std::vector<PeakLabel>& labels);

}  // namespace vibspec
