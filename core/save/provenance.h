#pragma once

// How the spectra in the workspace were made, for the files that carry them to other programs
// (exported data, picture metadata): one "name: value" text per line.

#include <string>
#include <vector>

#include "core/controls.h"
#include "core/picture/layout.h"
#include "core/workspace.h"

namespace vibspec {

// "program: vibspec 0.1.0", "spectrum 1: a.out" (the file's name without its folder), "kind: IR",
// "shape: Lorentzian, FWHM 10 cm-1", "points: 20000", "difference: (1.0000 x S1 + -1.0000 x S2) x
// 80/100", "range: 400 to 4000 cm-1". Plain ASCII, for JCAMP-DX. version: e.g. "0.1.0".
// The file's name without its folder.
std::string base_name(const std::string& path);

std::vector<std::string> provenance(const Workspace& ws, const Controls& controls,
                                    const std::string& version);

// How the modes became bands where the user chose, one "name: value" a line:
//   "frequency scale factors: 0.96, 1" (of spectrum 1 and 2), when always_scales or a factor is
//   not 1;
//   "Raman intensities: laser 532 nm (18796.99 cm-1), 298.15 K", when Raman activities were
//   converted to intensities (the laser's wavenumber to 0.01 cm-1);
//   "imaginary modes: left out", when they were.
// The pictures always say the factors; the exports only what differs from a plain spectrum, so
// that a default export stays as it always was.
std::vector<std::string> synthesis_about(const Workspace& ws, bool always_scales);

// The layout of a picture where it is not the default, e.g. "layout: stacked, difference left
// out"; empty for the default.
std::string layout_about(const PictureLayout& layout);

}  // namespace vibspec
