#include "core/picture/style.h"

#include <cmath>
#include <utility>

#include "core/errors.h"
#include "core/read/line_reader.h"
#include "core/read/num_text.h"
#include "core/save/provenance.h"

namespace vibspec {

std::int64_t pixels_from_mm(double mm, int dpi) {
  const double pixels = std::round(mm / 25.4 * dpi);
  if (!(pixels >= 0)) return 0;
  return pixels > 1e9 ? std::int64_t{1000000000} : static_cast<std::int64_t>(pixels);
}

TraceColours trace_colours(const PictureStyle& style) {
  if (!style.okabe_ito) return {};
  return {Rgb{0, 114, 178}, Rgb{0, 158, 115}, Rgb{213, 94, 0}, Rgb{230, 159, 0}};
}

namespace {

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

PictureStyle read_style_file(const std::string& path) {
  // Read as the outputs are: a FIFO, a device or a directory is refused before anything blocks,
  // and a line without end (a binary file, /dev/zero) ends the read with an error, not with all
  // the memory. The first read buffer is small, as a style file is.
  LineReader in(path, std::size_t{1} << 12, nullptr, "style file");
  PictureStyle style;
  std::string_view line;
  while (in.next(line)) {
    const std::string where = path + ":" + std::to_string(in.line_number()) + ": ";
    const std::string text = trimmed(std::string(line.substr(0, line.find('#'))));
    if (text.empty()) continue;
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
      // A line of some other file may be long: the message quotes its start.
      constexpr std::size_t kQuoted = 60;
      const std::string quoted =
          text.size() > kQuoted ? text.substr(0, kQuoted) + "\xE2\x80\xA6" : text;
      throw IoError(where + "'" + quoted + "' is not key = value");
    }
    const std::string key = trimmed(text.substr(0, equals));
    const std::string value = trimmed(text.substr(equals + 1));
    auto number_in = [&](double lo, double hi) {
      double v = 0;
      try {
        v = text_to_number(value, '.');
      } catch (const ConversionError&) {
        throw IoError(where + key + " '" + value + "' is not a number");
      }
      if (!(v >= lo && v <= hi)) {
        throw IoError(where + key + " is from " + number_to_text(lo, '.') + " to " +
                      number_to_text(hi, '.') + ", not " + value);
      }
      return v;
    };
    if (key == "line-width") {
      style.line_width = number_in(0.1, 20);
    } else if (key == "font-size") {
      style.font_size = number_in(4, 72);
    } else if (key == "palette") {
      if (value != "classic" && value != "okabe-ito") {
        throw IoError(where + "palette is classic or okabe-ito, not '" + value + "'");
      }
      style.okabe_ito = value == "okabe-ito";
    } else {
      throw IoError(where + "unknown key '" + key + "' (line-width, palette, font-size)");
    }
  }
  return style;
}

void RecolourSurface::set_pen(Rgb colour) {
  const TraceColours classic;
  if (colour == classic.spectrum1)
    colour = colours_.spectrum1;
  else if (colour == classic.spectrum2)
    colour = colours_.spectrum2;
  else if (colour == classic.difference)
    colour = colours_.difference;
  else if (colour == classic.measured)
    colour = colours_.measured;
  target_.set_pen(colour);
}

std::vector<std::string> picture_about(const Workspace& ws, const Controls& controls,
                                       const std::string& version, const PictureLayout& layout) {
  std::vector<std::string> lines = provenance(ws, controls, version);
  for (std::string& line : synthesis_about(ws, true)) lines.push_back(std::move(line));
  if (ws.measured) lines.push_back("measured: " + base_name(ws.measured->path));
  // One spectrum has no difference to leave out.
  PictureLayout shown = layout;
  if (ws.nspec < 2) shown.difference = true;
  if (const std::string text = layout_about(shown); !text.empty()) lines.push_back(text);
  return lines;
}

}  // namespace vibspec
