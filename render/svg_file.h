#pragma once

#include <functional>
#include <string>

#include "core/ports.h"

namespace vibspec {

class AtomicFile;

// Draws with draw on an SVG surface of width x height pixels (text at text_scale) and writes the
// document into file, not committed, so that a command writing several files can put them in
// place together.
void write_svg(int width, int height, double text_scale,
               const std::function<void(PlotSurface&)>& draw, AtomicFile& file);

// Draws with draw on an SVG surface of width x height pixels (text at text_scale) and writes the
// document next to path, renaming it over path only when complete. Throws IoError naming the
// path; an existing file then stays as it was.
void write_svg_file(const std::string& path, int width, int height, double text_scale,
                    const std::function<void(PlotSurface&)>& draw);

}  // namespace vibspec
