#pragma once

#include <optional>
#include <string>

#include "core/controls.h"
#include "core/spectrum/spectra.h"
#include "core/text_grid.h"

namespace vibspec {

// What a chemist should know about a table or a spectrum that is not an error: said after the
// command, without stopping it.

// The imaginary modes of a frequency table (printed as negative frequencies by a transition-state
// calculation), e.g. "ts.out: 1 imaginary mode (-1234.5 cm-1); it is drawn as a band at negative
// wavenumber; ' followed by how_to_leave_out. None when the table has none. left_out: they were
// left out of the spectrum.
std::optional<std::string> imaginary_modes_note(const std::string& path, const TextGrid& table,
                                                bool left_out, const std::string& how_to_leave_out,
                                                char separator);

// A band width below the spacing of the sample grid: the samples then miss the band's top, and
// the heights of the bands depend on where the samples fall. None when every width in use is at
// least one spacing.
std::optional<std::string> sampling_note(const Spectra& spectra, const Controls& controls,
                                         char separator);

}  // namespace vibspec
