/*
 * Draws a plot onto a raster QImage through one QPainter that is opened only when first needed.
 * Segments from line_to collect in lines_ and go to the painter together in flush_lines. Every
 * other drawing call, pen change and width change flushes first, so drawing order is kept. end()
 * flushes and closes the painter; image(), resize, assignment and the destructor call it, so the
 * image handed out holds every pending line. begin_area swaps a copy of a rectangle in as the
 * image being drawn on, and end_area pastes it back.
 */
#include "render/image_surface.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QPen>

#include <algorithm>
#include <cmath>

#include "render/painter_text.h"

namespace vibspec {
namespace {

QColor to_qcolor(Rgb c) { return QColor(c.r, c.g, c.b); }

// A width-1 pen with QPen's default square cap, used for outlines, text and every line that is not
// drawn wide.
QPen one_pixel_pen(Rgb c) {
  QPen pen(to_qcolor(c));
  pen.setWidth(1);
  return pen;
}

// Enough lines per batch to make the per-call cost vanish, few enough to stay in the cache.
constexpr std::size_t kBatch = 1024;

}  // namespace

ImageSurface::ImageSurface(int width, int height, QColor background)
    : background_(background), font_(plot_font(1.0)) {
  resize(width, height);
}

// Copies through other.image(), which flushes other's pending lines and closes its painter first,
// so the copy starts with no painter of its own.
ImageSurface::ImageSurface(const ImageSurface& other)
    : PlotSurface(other),
      image_(other.image()),
      background_(other.background_),
      pen_(other.pen_),
      brush_(other.brush_),
      x_(other.x_),
      y_(other.y_),
      font_(other.font_),
      trace_width_(other.trace_width_),
      blank_(other.blank_) {}

ImageSurface& ImageSurface::operator=(const ImageSurface& other) {
  if (this == &other) return *this;
  // The old painter is bound to the old image, so it must be closed before image_ is replaced.
  end();
  image_ = other.image();
  background_ = other.background_;
  pen_ = other.pen_;
  brush_ = other.brush_;
  x_ = other.x_;
  y_ = other.y_;
  font_ = other.font_;
  trace_width_ = other.trace_width_;
  blank_ = other.blank_;
  return *this;
}

ImageSurface::~ImageSurface() { end(); }

// end() first, so no painter is left bound to the image being replaced; an open area is dropped,
// not pasted back.
void ImageSurface::resize(int width, int height) {
  end();
  in_area_ = false;
  // Negative sizes clamp to 0 and give a null image, on which rectangle, line_to and text do
  // nothing but clear blank_.
  image_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  image_.fill(background_);
  blank_ = true;
}

// painter_ and lines_ are mutable, so the const image() can finish the drawing.
void ImageSurface::end() const {
  flush_lines();
  painter_.reset();
}

const QImage& ImageSurface::image() const {
  end();
  return image_;
}

QPainter& ImageSurface::painter() const {
  // Antialiasing stays off, so a batch of lines sets the same pixels as separate drawLine calls.
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
  }
  return *painter_;
}

// All pending lines share pen_ and lines_wide_, because set_pen and line_to flush whenever either
// changes.
void ImageSurface::flush_lines() const {
  if (lines_.empty()) return;
  QPainter& p = painter();
  if (lines_wide_) {
    p.setPen(QPen(to_qcolor(pen_), trace_width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  } else {
    p.setPen(one_pixel_pen(pen_));
  }
  p.drawLines(lines_.data(), static_cast<int>(lines_.size()));
  lines_.clear();
}

void ImageSurface::set_trace_width(double pixels) {
  flush_lines();
  // Rounded and capped at 100: 2.6 gives 3 and 150 gives 100; any value not above 1, NaN included,
  // gives 1.
  trace_width_ = pixels > 1 ? static_cast<int>(std::lround(std::min(pixels, 100.0))) : 1;
}

void ImageSurface::marks(bool on) { marks_ = on; }

void ImageSurface::set_pen(Rgb colour) {
  if (colour == pen_) return;
  flush_lines();
  pen_ = colour;
}

void ImageSurface::rectangle(int x1, int y1, int x2, int y2) {
  blank_ = false;
  if (image_.isNull()) return;
  flush_lines();
  // Filled with the brush and outlined with the pen, corners in either order, as a canvas does.
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int right = std::max(x1, x2);
  const int bottom = std::max(y1, y2);
  // A QRect made from two points includes both of them, so the corners (2,3) and (10,7) fill x
  // 2..9 and y 3..6, which is 8 by 4 pixels.
  const QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
  QPainter& p = painter();
  p.fillRect(rect, to_qcolor(brush_));
  p.setPen(one_pixel_pen(pen_));
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect);
}

void ImageSurface::move_to(int x, int y) {
  x_ = x;
  y_ = y;
}

void ImageSurface::line_to(int x, int y) {
  blank_ = false;
  if (!image_.isNull()) {
    // Only a trace's colour outside the marks is drawn wide: with width 3, a red line is wide, but
    // a grey, black or white one stays 1 pixel.
    const bool wide =
        trace_width_ > 1 && !marks_ && pen_ != kGrey && pen_ != kBlack && pen_ != kWhite;
    // A change between wide and narrow flushes, so each batch is drawn with a single pen.
    if (wide != lines_wide_) {
      flush_lines();
      lines_wide_ = wide;
    }
    lines_.emplace_back(x_, y_, x, y);
    // Caps the pending buffer at kBatch lines.
    if (lines_.size() >= kBatch) flush_lines();
  }
  // The position moves even on a null image, so the next line starts from the right point.
  x_ = x;
  y_ = y;
}

}  // namespace vibspec

namespace vibspec {

void ImageSurface::text(int x, int y, std::string_view utf8, Align h, Align v, bool upright) {
  blank_ = false;
  if (image_.isNull()) return;
  // Flushed first, so the text lies over the lines that were given before it.
  flush_lines();
  QPainter& p = painter();
  p.setPen(one_pixel_pen(pen_));
  draw_plot_text(p, font_, x, y, utf8, h, v, upright);
}

int ImageSurface::text_width(std::string_view utf8) const { return plot_text_width(font_, utf8); }

int ImageSurface::text_height() const { return plot_text_height(font_); }

void ImageSurface::set_text_scale(double scale) { font_ = plot_font(scale); }

void ImageSurface::begin_area(int x, int y, int w, int h, bool mirrored) {
  if (in_area_) end_area();
  // Closes the painter bound to image_ before image_ is swapped for the area.
  end();
  area_ = QRect(x, y, std::max(w, 0), std::max(h, 0));
  area_mirrored_ = mirrored;
  QImage area = image_.copy(area_);
  // Mirrored horizontally, so column c of the area becomes column w - 1 - c.
  if (mirrored) area = area.mirrored(true, false);
  whole_ = std::move(image_);
  image_ = std::move(area);
  in_area_ = true;
}

void ImageSurface::end_area() {
  if (!in_area_) return;
  end();
  in_area_ = false;
  QImage area = std::move(image_);
  // Mirrored again, which puts the columns back in their places in the picture.
  if (area_mirrored_) area = area.mirrored(true, false);
  image_ = std::move(whole_);
  whole_ = QImage();
  QPainter p(&image_);
  // Source mode replaces the pixels under the area with the area's pixels instead of blending with
  // them.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(area_.topLeft(), area);
}

}  // namespace vibspec
