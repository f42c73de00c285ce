/*
 * Draws a plot on a fresh SvgSurface, then copies the bytes that finish() returns into the file;
 * finish() closes the painter first, so the document is complete before it is written.
 */
#include "render/svg_file.h"

#include <QtCore/QByteArray>

#include <cstddef>
#include <string_view>

#include "core/save/atomic_file.h"
#include "render/svg_surface.h"

namespace vibspec {

void write_svg(int width, int height, double text_scale,
               const std::function<void(PlotSurface&)>& draw, AtomicFile& file) {
  SvgSurface svg(width, height, text_scale);
  draw(svg);
  const QByteArray bytes = svg.finish();
  file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace vibspec
