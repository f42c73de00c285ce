#include "render/vector_picture.h"

#include <QtCore/QBuffer>
#include <QtCore/QMarginsF>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPageSize>
#include <QtGui/QPdfWriter>
#include <QtGui/QPen>
#include <QtSvg/QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/errors.h"
#include "core/save/atomic_file.h"
#include "core/save/one_line.h"
#include "render/painter_text.h"

namespace vibspec {
namespace {

constexpr const char* kTitleMark = "vibspec-title";
constexpr const char* kDescriptionMark = "vibspec-description";

QColor to_qcolor(Rgb c) { return QColor(c.r, c.g, c.b); }

QPointF centre(int x, int y) { return QPointF(x + 0.5, y + 0.5); }

QPen line_pen(Rgb c, double width) {
  QPen pen(to_qcolor(c));
  pen.setWidthF(width);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// Round joins and ends stay within half the line's width of the points, so a clipped trace
// reaches no further past the frame than that; a mitre at a sharp turn could.
QPen trace_pen(Rgb c, double width) {
  QPen pen(to_qcolor(c));
  pen.setWidthF(width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

QString to_qstring(const std::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Dublin Core in RDF, as SVG's <metadata> and PDF's XMP both carry it.
std::string rdf_description(const VectorPicture& picture) {
  return "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<rdf:Description rdf:about=\"\">"
         "<dc:title>" +
         xml_text(picture.title) + "</dc:title><dc:creator>" + xml_text(picture.creator) +
         "</dc:creator><dc:description>" + xml_text(joined(picture.about)) +
         "</dc:description></rdf:Description></rdf:RDF>";
}

double physical_mm(int units, int dpi, double asked) {
  return asked > 0 ? asked : units * 25.4 / std::max(dpi, 1);
}

// A size in millimetres as SVG writes it, e.g. 180 or 277.019.
QByteArray mm_text(double mm) { return QByteArray::number(mm, 'g', 6) + "mm"; }

// Qt's generator computes the size from the pixels and the resolution; the size asked for in
// millimetres replaces it exactly.
void set_svg_size(QByteArray& bytes, double width_mm, double height_mm) {
  for (const auto& [attribute, mm] : {std::pair{QByteArray("<svg width=\""), width_mm},
                                      std::pair{QByteArray(" height=\""), height_mm}}) {
    const qsizetype start = bytes.indexOf(attribute);
    if (start < 0 || !(mm > 0)) continue;
    const qsizetype from = start + attribute.size();
    const qsizetype end = bytes.indexOf('"', from);
    if (end >= 0) bytes.replace(from, end - from, mm_text(mm));
  }
}

}  // namespace

VectorSurface::VectorSurface(QPainter& painter, int width, int height, double text_scale,
                             const VectorTraceSource& source)
    : painter_(painter),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      line_scale_(text_scale > 0 ? text_scale : 1.0),
      source_(source),
      font_(plot_font(text_scale)) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
}

void VectorSurface::finish() {
  if (finished_) return;
  if (in_area_) end_area();
  flush_path();
  finished_ = true;
  // An unframed plot: its traces over the whole surface.
  if (!area_seen_) draw_traces({0, 0, double(width_), double(height_), false, width_});
}

void VectorSurface::marks(bool on) {
  flush_path();
  marks_ = on;
}

bool VectorSurface::drawn(Rgb pen) const {
  // Inside the area only the zero line and the marks (sticks); before any area, on an unframed
  // plot, no line but the marks.
  if (marks_) return true;
  if (in_area_) return pen == kGrey;
  return area_seen_;
}

void VectorSurface::flush_path() {
  if (path_.size() >= 2) {
    painter_.setPen(line_pen(pen_, line_scale_));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPolyline(path_);
  }
  path_.clear();
}

void VectorSurface::set_pen(Rgb colour) {
  if (colour == pen_) return;
  flush_path();
  pen_ = colour;
}

void VectorSurface::rectangle(int x1, int y1, int x2, int y2) {
  flush_path();
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int w = std::max(x1, x2) - left;
  const int h = std::max(y1, y2) - top;
  if (w <= 0 || h <= 0) return;
  painter_.fillRect(QRectF(left, top, w, h), to_qcolor(brush_));
  // On pixels an outline in the fill's colour adds nothing; drawn wider than a pixel here it
  // would cover the frame around a cleared plot area.
  if (pen_ == brush_) return;
  painter_.setPen(line_pen(pen_, line_scale_));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(QRectF(left + 0.5, top + 0.5, w - 1, h - 1));
}

void VectorSurface::move_to(int x, int y) {
  if (x == x_ && y == y_) return;
  flush_path();
  x_ = x;
  y_ = y;
}

void VectorSurface::line_to(int x, int y) {
  if (drawn(pen_)) {
    if (path_.isEmpty()) path_.append(centre(x_, y_));
    path_.append(centre(x, y));
  }
  x_ = x;
  y_ = y;
}

void VectorSurface::text(int x, int y, std::string_view utf8, Align h, Align v, bool upright) {
  flush_path();
  painter_.setPen(QPen(to_qcolor(pen_)));
  // A file name in the legend may hold control characters, which no XML document may hold.
  draw_plot_text(painter_, font_, x, y, xml_characters(utf8), h, v, upright);
}

int VectorSurface::text_width(std::string_view utf8) const {
  return plot_text_width(font_, xml_characters(utf8));
}

int VectorSurface::text_height() const { return plot_text_height(font_); }

void VectorSurface::begin_area(int x, int y, int w, int h, bool mirrored) {
  if (in_area_) end_area();
  flush_path();
  painter_.save();
  painter_.translate(x, y);
  // Pixel column c lands on column w - 1 - c: its centre c + 0.5 goes to w - (c + 0.5).
  if (mirrored) {
    painter_.translate(w, 0);
    painter_.scale(-1, 1);
  }
  in_area_ = true;
  area_seen_ = true;
  area_x_ = x;
  area_y_ = y;
  area_w_ = w;
  area_h_ = h;
  area_mirrored_ = mirrored;
}

void VectorSurface::end_area() {
  if (!in_area_) return;
  flush_path();
  painter_.restore();
  in_area_ = false;
  draw_traces({double(area_x_), double(area_y_), double(area_w_), double(area_h_), area_mirrored_,
               area_w_});
}

void VectorSurface::draw_traces(const VectorArea& area) {
  if (source_.spectra == nullptr) return;
  const std::vector<VectorTrace> traces =
      vector_traces(*source_.spectra, source_.nspec, source_.overlay, area, source_.colours);
  painter_.setBrush(Qt::NoBrush);
  for (const VectorTrace& trace : traces) {
    painter_.setPen(trace_pen(trace.colour, source_.line_width));
    for (const std::vector<RealPoint>& piece : trace.pieces) {
      QPolygonF line;
      line.reserve(qsizetype(piece.size()));
      for (const RealPoint& p : piece) line.append(QPointF(p.x, p.y));
      painter_.drawPolyline(line);
    }
  }
}

QByteArray svg_document(const VectorPicture& picture, const VectorTraceSource& source,
                        const std::function<void(PlotSurface&)>& draw) {
  const int w = std::max(picture.width, 0);
  const int h = std::max(picture.height, 0);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(w, h));
    generator.setViewBox(QRect(0, 0, w, h));
    generator.setResolution(std::max(picture.dpi, 1));
    // Qt writes the title and the description as they are given: a file name such as
    // "a<b>&c.out" would make the document ill-formed. They are written below instead, where
    // Qt writes these words.
    generator.setTitle(QString::fromLatin1(kTitleMark));
    generator.setDescription(QString::fromLatin1(kDescriptionMark));
    QPainter painter(&generator);
    VectorSurface surface(painter, w, h, picture.text_scale, source);
    draw(surface);
    surface.finish();
    painter.end();
  }
  QByteArray bytes = buffer.data();
  set_svg_size(bytes, picture.width_mm, picture.height_mm);
  // Qt's generator writes no <metadata>: it goes after the description.
  const std::string head = "<title>" + xml_text(picture.title) + "</title>\n<desc>" +
                           xml_text(joined(picture.about)) + "</desc>\n<metadata>" +
                           rdf_description(picture) + "</metadata>";
  const QByteArray marks =
      QByteArray("<title>") + kTitleMark + "</title>\n<desc>" + kDescriptionMark + "</desc>";
  const qsizetype at = bytes.indexOf(marks);
  if (at >= 0) bytes.replace(at, marks.size(), QByteArray::fromStdString(head));
  return bytes;
}

QByteArray pdf_document(const VectorPicture& picture, const VectorTraceSource& source,
                        const std::function<void(PlotSurface&)>& draw) {
  const int w = std::max(picture.width, 1);
  const int h = std::max(picture.height, 1);
  const int dpi = std::max(picture.dpi, 1);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setCreator(to_qstring(picture.creator));
    writer.setTitle(to_qstring(picture.title));
    writer.setDocumentXmpMetadata(
        QByteArray::fromStdString("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                                  "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">" +
                                  rdf_description(picture) + "</x:xmpmeta><?xpacket end=\"w\"?>"));
    writer.setResolution(dpi);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(
        QSizeF(physical_mm(w, dpi, picture.width_mm), physical_mm(h, dpi, picture.height_mm)),
        QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    QPainter painter;
    if (!painter.begin(&writer)) throw IoError("cannot start the PDF picture");
    // The page in the picture's units, whatever rounding the page size took.
    painter.scale(writer.width() / double(w), writer.height() / double(h));
    VectorSurface surface(painter, w, h, picture.text_scale, source);
    draw(surface);
    surface.finish();
    painter.end();
  }
  return buffer.data();
}

void write_vector_picture(VectorFormat format, const VectorPicture& picture,
                          const VectorTraceSource& source,
                          const std::function<void(PlotSurface&)>& draw, AtomicFile& file) {
  const QByteArray bytes = format == VectorFormat::kSvg ? svg_document(picture, source, draw)
                                                        : pdf_document(picture, source, draw);
  file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace vibspec
