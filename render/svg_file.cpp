#include "render/svg_file.h"

#include <QtCore/QByteArray>

#include <cstddef>
#include <string_view>

#include "core/atomic_file.h"
#include "render/svg_surface.h"

namespace vibspec {

void write_svg_file(const std::string& path, int width, int height, double text_scale,
                    const std::function<void(PlotSurface&)>& draw) {
  SvgSurface svg(width, height, text_scale);
  draw(svg);
  const QByteArray bytes = svg.finish();
  AtomicFile file(path);
  file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  file.commit();
}

}  // namespace vibspec
