/*
 * Writes a plot as SVG through a QPainter on a QSvgGenerator that writes into an in-memory buffer.
 * Consecutive line_to calls gather points in path_, which becomes one polyline when the run
 * breaks: a pen change, a move to another point, a rectangle, text, an area boundary or finish.
 * begin_area translates, clips and can mirror the painter inside save and restore, so coordinates
 * in an area start at 0. finish ends the painter once; later calls return the same bytes, and
 * drawing calls after it return early or only gather points.
 */
#include "render/svg_surface.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QPen>

#include <algorithm>

#include "render/painter_text.h"

namespace vibspec {
namespace {

QColor to_qcolor(Rgb c) { return QColor(c.r, c.g, c.b); }

// Pixel (3,4) maps to (3.5,4.5), so a 1-wide line covers whole pixels instead of straddling two.
QPointF centre(int x, int y) { return QPointF(x + 0.5, y + 0.5); }

QPen line_pen(Rgb c) {
  QPen pen(to_qcolor(c));
  pen.setWidthF(1.0);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

}  // namespace

SvgSurface::SvgSurface(int width, int height, double text_scale)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), font_(plot_font(text_scale)) {
  // The buffer is opened and attached before the painter starts on the generator.
  buffer_.open(QIODevice::WriteOnly);
  generator_.setOutputDevice(&buffer_);
  generator_.setSize(QSize(width_, height_));
  generator_.setViewBox(QRect(0, 0, width_, height_));
  generator_.setTitle(QStringLiteral("vibspec plot"));
  painter_ = std::make_unique<QPainter>(&generator_);
  painter_->setRenderHint(QPainter::Antialiasing, false);
}

// Ends the painter even when finish() was never called.
SvgSurface::~SvgSurface() { finish(); }

QByteArray SvgSurface::finish() {
  if (painter_) {
    // An open area is closed first, so its saved painter state is restored before the painter
    // ends.
    if (in_area_) end_area();
    flush_path();
    painter_->end();
    painter_.reset();
  }
  return buffer_.data();
}

void SvgSurface::flush_path() {
  // A path of fewer than two points has no segment and is dropped.
  if (path_.size() >= 2 && painter_) {
    painter_->setPen(line_pen(pen_));
    painter_->setBrush(Qt::NoBrush);
    painter_->drawPolyline(path_);
  }
  path_.clear();
}

void SvgSurface::set_pen(Rgb colour) {
  if (colour == pen_) return;
  flush_path();
  pen_ = colour;
}

void SvgSurface::rectangle(int x1, int y1, int x2, int y2) {
  if (!painter_) return;
  flush_path();
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int w = std::max(x1, x2) - left;
  const int h = std::max(y1, y2) - top;
  // A rectangle with zero width or height draws nothing.
  if (w <= 0 || h <= 0) return;
  painter_->fillRect(QRectF(left, top, w, h), to_qcolor(brush_));
  painter_->setPen(line_pen(pen_));
  painter_->setBrush(Qt::NoBrush);
  // The outline runs half a pixel inside: corners (0,0) and (10,5) give a 9 by 4 outline from
  // (0.5,0.5), whose stroke covers pixels 0..9 and 0..4.
  painter_->drawRect(QRectF(left + 0.5, top + 0.5, w - 1, h - 1));
}

void SvgSurface::move_to(int x, int y) {
  // A move to the current point keeps the path open, so the next line continues the same polyline.
  if (x == x_ && y == y_) return;
  flush_path();
  x_ = x;
  y_ = y;
}

void SvgSurface::line_to(int x, int y) {
  // A run's first segment starts from the current position.
  if (path_.isEmpty()) path_.append(centre(x_, y_));
  path_.append(centre(x, y));
  x_ = x;
  y_ = y;
}

void SvgSurface::text(int x, int y, std::string_view utf8, Align h, Align v, bool upright) {
  if (!painter_) return;
  flush_path();
  painter_->setPen(QPen(to_qcolor(pen_)));
  draw_plot_text(*painter_, font_, x, y, utf8, h, v, upright);
}

int SvgSurface::text_width(std::string_view utf8) const { return plot_text_width(font_, utf8); }

int SvgSurface::text_height() const { return plot_text_height(font_); }

void SvgSurface::begin_area(int x, int y, int w, int h, bool mirrored) {
  if (!painter_) return;
  if (in_area_) end_area();
  flush_path();
  painter_->save();
  painter_->translate(x, y);
  // The clip is set after the translation, so it covers exactly the area.
  painter_->setClipRect(QRect(0, 0, w, h));
  // Pixel column c lands on column w - 1 - c: its centre c + 0.5 goes to w - (c + 0.5).
  if (mirrored) {
    painter_->translate(w, 0);
    painter_->scale(-1, 1);
  }
  in_area_ = true;
  area_w_ = w;
  area_h_ = h;
}

void SvgSurface::end_area() {
  if (!in_area_ || !painter_) return;
  flush_path();
  // Restore undoes the translation, the mirroring and the clip.
  painter_->restore();
  in_area_ = false;
}

}  // namespace vibspec
