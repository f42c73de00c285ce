#include "core/picture/style.h"

#include <cmath>

#include "core/read/num_text.h"
#include "core/save/provenance.h"

namespace vibspec {

std::int64_t pixels_from_mm(double mm, int dpi) {
  const double pixels = std::round(mm / 25.4 * dpi);
  if (!(pixels >= 0)) return 0;
  return pixels > 1e9 ? std::int64_t{1000000000} : static_cast<std::int64_t>(pixels);
}

std::vector<std::string> picture_about(const Workspace& ws, const Controls& controls,
                                       const std::string& version) {
  std::vector<std::string> lines = provenance(ws, controls, version);
  lines.push_back("frequency scale factors: " + number_to_text(ws.frequency_scale[0], '.') + ", " +
                  number_to_text(ws.frequency_scale[1], '.'));
  if (ws.measured) lines.push_back("measured: " + base_name(ws.measured->path));
  return lines;
}

}  // namespace vibspec
