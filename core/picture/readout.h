#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/picture/axes.h"
#include "core/spectrum/spectra.h"

namespace vibspec {

// The wavenumber at pixel column px of a picture's plot area: the inverse of fx.
double wavenumber_at(const Spectra& spectra, const PlotArea& area, int px);

// The sample nearest to pixel column px; nullopt outside the plot area or without samples.
std::optional<std::size_t> sample_at(const Spectra& spectra, const PlotArea& area, int px);

// What the mouse points at, e.g. "1715 cm-1   S1 = 12.5   S2 = 3.25   difference = 7.4": the
// sample's wavenumber and the drawn traces' values there, as number texts.
std::string readout_text(const Spectra& spectra, std::int32_t nspec, std::size_t sample,
                         char separator);

// Xmin and Xmax for a drag from column px1 to px2: its ends as wavenumbers, low first, each
// rounded to the nearest point of the sample grid. nullopt when the drag covers fewer than 3
// columns or the plot has no range.
std::optional<std::pair<std::string, std::string>> zoom_range(const Spectra& spectra,
                                                              const PlotArea& area, int px1,
                                                              int px2, char separator);

}  // namespace vibspec
