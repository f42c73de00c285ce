#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/picture/clip.h"
#include "core/picture/overlay.h"
#include "core/ports.h"
#include "core/spectrum/spectra.h"

namespace vibspec {

// The colours of spectrum 1, spectrum 2, the difference and the measured trace.
struct TraceColours {
  Rgb spectrum1 = kBlue;
  Rgb spectrum2 = kGreen;
  Rgb difference = kRed;
  Rgb measured = kMeasuredColour;
  friend bool operator==(const TraceColours&, const TraceColours&) = default;
};

// One trace of a vector picture: the pieces of its line inside the plot frame.
struct VectorTrace {
  Rgb colour{};
  std::vector<std::vector<RealPoint>> pieces;
};

// Where the traces of a vector picture go: the plot frame's interior in the picture's units
// (x, y its top-left corner), and how many columns the thinning keeps apart across its width.
struct VectorArea {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool mirrored = false;  // wavenumbers falling from left to right
  std::int64_t columns = 0;
};

// The traces that TracePlan draws (spectrum 1, then spectrum 2 and the difference when nspec is
// 2 and the layout keeps it, then the measured trace of the overlay; stacked, each in its band)
// as polylines in real coordinates, clipped to the
// area by geometry. Where the abscissae are monotonic, each run of samples in one of the area's
// columns keeps only its first, lowest, highest and last sample, so a spectrum of millions of
// samples gives a few points per column; otherwise every sample is kept. Nothing for an empty
// or non-finite plot range.
// The first lowest and the first highest of y[begin..end] (end included): the samples a scan
// keeps that takes a sample only when it is strictly below the lowest or above the highest so
// far. A NaN is never taken; a run that starts with one keeps its first sample for both.
void run_extremes(const double* y, std::size_t begin, std::size_t end, std::size_t& lo,
                  std::size_t& hi);

std::vector<VectorTrace> vector_traces(const Spectra& spectra, std::int32_t nspec,
                                       const std::optional<Overlay>& overlay,
                                       const VectorArea& area, const TraceColours& colours = {});

}  // namespace vibspec
