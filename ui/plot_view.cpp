#include "ui/plot_view.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>

namespace vibspec::ui {

PlotView::PlotView(QSize size, bool follow_size, QWidget* parent)
    : QWidget(parent),
      surface_(
          size.width(), size.height(),
          parent ? parent->palette().color(QPalette::Window) : palette().color(QPalette::Window)),
      follow_size_(follow_size) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  resize(size);
}

void PlotView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  painter.drawImage(QPoint(0, 0), surface_.image());
}

void PlotView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (follow_size_ && event->size() != surface_.image().size()) {
    surface_.resize(event->size().width(), event->size().height());
  }
}

}  // namespace vibspec::ui
