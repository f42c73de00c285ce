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

// The layout of a picture where it is not the default, e.g. "layout: stacked, difference left
// out"; empty for the default.
std::string layout_about(const PictureLayout& layout);

}  // namespace vibspec
