#pragma once

#include <QtCore/QByteArray>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPolygonF>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/picture/overlay.h"
#include "core/picture/vector_trace.h"
#include "core/ports.h"
#include "core/spectrum/spectra.h"

namespace vibspec {

class AtomicFile;

// What the traces of a vector picture are drawn from: the same spectra and overlay as the
// drawing that the picture's draw function makes.
struct VectorTraceSource {
  const Spectra* spectra = nullptr;
  std::int32_t nspec = 0;
  std::optional<Overlay> overlay;
  TraceColours colours;
  double line_width = 1;  // of the traces, in the picture's units
};

// A vector picture: its size in its own units (pixels at dpi), its physical size from dpi, the
// text's scale, and the lines that record how it was made.
struct VectorPicture {
  int width = 0;
  int height = 0;
  int dpi = 96;
  // The physical size asked for in millimetres, where it was; else width and height at dpi.
  double width_mm = 0;
  double height_mm = 0;
  double text_scale = 1;
  std::string title = "vibspec plot";
  std::string creator;             // the program and its version
  std::vector<std::string> about;  // "name: value" lines
};

// A plot surface on a painter of a vector device (SVG or PDF). Frame, ticks, text and legend
// are drawn as the integer calls give them, lines through pixel centres. The traces are not
// taken from the integer calls: inside the plot area (begin_area .. end_area), and on an
// unframed plot over the whole surface, lines other than the grey zero line are left out, and
// in their place the traces of the source are drawn as polylines in real coordinates, thinned
// per column of the area and clipped to it by geometry (vector devices do not all honour clip
// rectangles).
class VectorSurface : public PlotSurface {
 public:
  VectorSurface(QPainter& painter, int width, int height, double text_scale,
                const VectorTraceSource& source);
  ~VectorSurface() override = default;
  VectorSurface(const VectorSurface&) = delete;
  VectorSurface& operator=(const VectorSurface&) = delete;

  // Ends the drawing: what is pending, and the traces of an unframed plot.
  void finish();

  int width() const override { return in_area_ ? area_w_ : width_; }
  int height() const override { return in_area_ ? area_h_ : height_; }
  void set_pen(Rgb colour) override;
  void set_brush(Rgb colour) override { brush_ = colour; }
  void rectangle(int x1, int y1, int x2, int y2) override;
  void move_to(int x, int y) override;
  void line_to(int x, int y) override;
  void text(int x, int y, std::string_view utf8, Align h, Align v, bool upright) override;
  int text_width(std::string_view utf8) const override;
  int text_height() const override;
  void begin_area(int x, int y, int w, int h, bool mirrored) override;
  void end_area() override;
  void marks(bool on) override;
  bool draws_traces() const override { return true; }

 private:
  void flush_path();
  bool drawn(Rgb pen) const;
  void draw_traces(const VectorArea& area);

  QPainter& painter_;
  int width_;
  int height_;
  double line_scale_;
  VectorTraceSource source_;
  QFont font_;
  QPolygonF path_;
  Rgb pen_{};
  Rgb brush_{};
  int x_ = 0;
  int y_ = 0;
  bool in_area_ = false;
  bool marks_ = false;  // between marks(true) and marks(false)
  bool area_seen_ = false;
  bool finished_ = false;
  int area_x_ = 0, area_y_ = 0, area_w_ = 0, area_h_ = 0;
  bool area_mirrored_ = false;
};

// The picture drawn with draw as an SVG document: width and height in millimetres from dpi,
// the view box in the picture's units, the title and the about lines in <title>, <desc> and
// <metadata>.
QByteArray svg_document(const VectorPicture& picture, const VectorTraceSource& source,
                        const std::function<void(PlotSurface&)>& draw);

// The same drawing as a one-page PDF of the picture's physical size, title and creator in its
// document information and the about lines in its XMP metadata.
QByteArray pdf_document(const VectorPicture& picture, const VectorTraceSource& source,
                        const std::function<void(PlotSurface&)>& draw);

enum class VectorFormat { kSvg, kPdf };

// One of the documents above written into file (not committed).
void write_vector_picture(VectorFormat format, const VectorPicture& picture,
                          const VectorTraceSource& source,
                          const std::function<void(PlotSurface&)>& draw, AtomicFile& file);

}  // namespace vibspec
