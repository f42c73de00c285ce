#include "render/image_surface.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>

namespace vibspec {
namespace {

QColor to_qcolor(Rgb c) { return QColor(c.r, c.g, c.b); }

}  // namespace

ImageSurface::ImageSurface(int width, int height, QColor background)
    : background_(background) {
  resize(width, height);
}

void ImageSurface::resize(int width, int height) {
  image_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  image_.fill(background_);
}

void ImageSurface::rectangle(int x1, int y1, int x2, int y2) {
  if (image_.isNull()) return;
  // Filled with the brush and outlined with the pen, corners in either order, as a canvas does.
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int right = std::max(x1, x2);
  const int bottom = std::max(y1, y2);
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), to_qcolor(brush_));
  QPen pen(to_qcolor(pen_));
  pen.setWidth(1);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void ImageSurface::move_to(int x, int y) {
  x_ = x;
  y_ = y;
}

void ImageSurface::line_to(int x, int y) {
  if (!image_.isNull()) {
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(to_qcolor(pen_));
    pen.setWidth(1);
    painter.setPen(pen);
    painter.drawLine(x_, y_, x, y);
  }
  x_ = x;
  y_ = y;
}

}  // namespace vibspec
