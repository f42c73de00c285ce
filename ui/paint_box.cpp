/*
 * Shows a retained image surface: painting fills the damaged area with the window colour, then
 * draws the image at the top left. With follow_size set, a resize to a size unlike the image's
 * resizes the surface too.
 */
#include "ui/paint_box.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>

namespace vibspec::ui {

PaintBox::PaintBox(QSize size, bool follow_size, QWidget* parent)
    : QWidget(parent),
      surface_(
          size.width(), size.height(),
          parent ? parent->palette().color(QPalette::Window) : palette().color(QPalette::Window)),
      follow_size_(follow_size) {
  // paintEvent itself covers every damaged pixel, so Qt need not erase the area first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  resize(size);
}

void PaintBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  painter.drawImage(QPoint(0, 0), surface_.image());
}

void PaintBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (follow_size_ && event->size() != surface_.image().size()) {
    surface_.resize(event->size().width(), event->size().height());
  }
}

}  // namespace vibspec::ui
