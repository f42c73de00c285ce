#pragma once

// The status bar's read-out near a band: which mode it is, and the summed values to the digits
// the picture resolves.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/picture/axes.h"
#include "core/picture/overlay.h"
#include "core/spectrum/spectra.h"
#include "core/text_grid.h"

namespace vibspec {

// How near, in pixel columns, the pointer must be to a stick or a curve's maximum.
inline constexpr int kNearPixels = 4;

// A mode of spectrum 1 (spectrum 0) or spectrum 2 (spectrum 1).
struct ModeHit {
  int spectrum = 0;
  ModeStick mode;
};

// The mode at pixel column px of the plot area: the nearest stick within kNearPixels columns
// (of modes with an intensity; the strongest of those in one column), else the band mode (see
// band_mode) of the nearest maximum of a computed curve within as many columns; nullopt when
// neither is near. only: the one spectrum (0 or 1) to look at, as where stacked bands put the
// pointer over one of them; both when absent.
std::optional<ModeHit> mode_near(const Spectra& spectra, std::int32_t nspec, const PlotArea& area,
                                 int px, std::optional<int> only = std::nullopt);

// What the read-out says of a mode, e.g. "S1 mode 12 BU: 1632.4 cm-1 (1698 x 0.9614), IR
// intensity 123.45 km/mol". table: the mode's table (its frequency as read, column 1);
// symmetry: its slot's labels (may be empty); scale: the slot's frequency scale factor.
std::string mode_text(const ModeHit& hit, const TextGrid& table,
                      const std::vector<std::string>& symmetry, double scale, std::int32_t kind,
                      bool raman_intensity, char separator);

// readout_text with each value to one digit finer than a pixel of the plot area: the wavenumber
// to a tenth of the x range per column (or to the sample spacing where that is finer), the
// values to a tenth of the y range per row, e.g.
// "1715.3 cm-1   S1 = 12.53" where the full text would have 15 digits. With an overlay: only
// the traces it draws (no difference where its layout leaves that out), and stacked, each value
// to a tenth of its own band's rows; always the trace's own value, never its place in a band.
std::string readout_text_to_pixel(const Spectra& spectra, std::int32_t nspec, std::size_t sample,
                                  const PlotArea& area, char separator,
                                  const std::optional<Overlay>& overlay = std::nullopt);

// value with the decimals of the power of ten at or below step, e.g. 12.3456 to 12.3 for a step
// of 0.25; as number_to_text for a step that is not positive and finite.
std::string value_to_step(double value, double step, char separator);

}  // namespace vibspec
