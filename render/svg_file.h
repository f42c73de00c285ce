#pragma once

#include <functional>

#include "core/ports.h"

namespace vibspec {

class AtomicFile;

// Draws with draw on an SVG surface of width x height pixels (text at text_scale) and writes the
// document into file, not committed, so that a command writing several files can put them in
// place together.
void write_svg(int width, int height, double text_scale,
               const std::function<void(PlotSurface&)>& draw, AtomicFile& file);

}  // namespace vibspec
