#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/controls.h"
#include "core/picture/layout.h"
#include "core/picture/vector_trace.h"
#include "core/ports.h"
#include "core/workspace.h"

namespace vibspec {

// The size a saved picture is drawn at: the window's own, or width x height in millimetres or
// pixels at dpi. Text and lines keep their size on paper: they grow with dpi / 96.
struct PictureSize {
  bool window = true;
  double width = 180;
  double height = 110;
  bool millimetres = true;
  int dpi = 300;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

inline constexpr int kMostPicturePixels = 20000;

// The pixels of a length in millimetres at dpi, to the nearest: 180 mm at 300 dpi is 2125.98,
// 2126 pixels.
std::int64_t pixels_from_mm(double mm, int dpi);

// How the traces and the text of a picture look. The defaults are the pictures as they always
// were: blue, green and red hairlines, 11-pixel text.
struct PictureStyle {
  double line_width = 1;   // of the traces in SVG and PDF, in pixels at 96 dpi
  bool okabe_ito = false;  // the colour-blind-safe palette of Okabe and Ito
  double font_size = 11;   // in pixels at 96 dpi
  friend bool operator==(const PictureStyle&, const PictureStyle&) = default;
};

// The trace colours of a style: blue, green, red and dark orange, or Okabe–Ito's blue
// (0, 114, 178), bluish green (0, 158, 115), vermillion (213, 94, 0) and orange (230, 159, 0).
TraceColours trace_colours(const PictureStyle& style);

// Reads a style file: "key = value" lines, '#' starting a comment, blank lines ignored; keys
// line-width (0.1..20), palette (classic or okabe-ito) and font-size (4..72). Throws IoError
// naming the file, the line and what is wrong.
PictureStyle read_style_file(const std::string& path);

// Passes every call on to target, the trace colours of the classic palette replaced by those of
// colours: the traces and the legend's samples change colour, nothing else.
class RecolourSurface : public PlotSurface {
 public:
  RecolourSurface(PlotSurface& target, const TraceColours& colours)
      : target_(target), colours_(colours) {}
  int width() const override { return target_.width(); }
  int height() const override { return target_.height(); }
  void set_pen(Rgb colour) override;
  void set_brush(Rgb colour) override { target_.set_brush(colour); }
  void rectangle(int x1, int y1, int x2, int y2) override { target_.rectangle(x1, y1, x2, y2); }
  void move_to(int x, int y) override { target_.move_to(x, y); }
  void line_to(int x, int y) override { target_.line_to(x, y); }
  void text(int x, int y, std::string_view utf8, Align h, Align v, bool upright) override {
    target_.text(x, y, utf8, h, v, upright);
  }
  int text_width(std::string_view utf8) const override { return target_.text_width(utf8); }
  int text_height() const override { return target_.text_height(); }
  void begin_area(int x, int y, int w, int h, bool mirrored) override {
    target_.begin_area(x, y, w, h, mirrored);
  }
  void end_area() override { target_.end_area(); }
  void marks(bool on) override { target_.marks(on); }
  bool draws_traces() const override { return target_.draws_traces(); }

 private:
  PlotSurface& target_;
  TraceColours colours_;
};

// How a picture was made, for its metadata: the lines of provenance() and of synthesis_about()
// (the frequency scale factors always; the Raman laser and the imaginary modes left out where
// they apply), the measured spectrum's file where one is shown and the layout where it is not the
// default, e.g. "frequency scale factors: 0.9614, 1", "measured: film.jdx", "layout: stacked".
std::vector<std::string> picture_about(const Workspace& ws, const Controls& controls,
                                       const std::string& version,
                                       const PictureLayout& layout = {});

}  // namespace vibspec
