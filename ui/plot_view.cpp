/*
 * Keeps an image surface in device pixels, sized to the widget times the screen's pixel ratio, and
 * paints it scaled back to the widget's logical size. Mouse positions pass through toImage, so the
 * columns and pixels in the signals are image pixels. A left-button press sets the drag state,
 * moves update it, and release, Escape or cancelDrag clear it; cancelDrag also releases the
 * keyboard grabbed on press.
 */
#include "ui/plot_view.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QMenu>

#include <cmath>
#include <cstdlib>

namespace vibspec::ui {
namespace {

// A drag shorter than this many widget pixels is a click.
constexpr int kMinDrag = 3;

}  // namespace

PlotView::PlotView(QSize size, bool follow_size, QWidget* parent)
    : QWidget(parent),
      surface_(
          size.width(), size.height(),
          parent ? parent->palette().color(QPalette::Window) : palette().color(QPalette::Window)),
      follow_size_(follow_size) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  resize(size);
  fitSurface();
}

QPoint PlotView::toImage(QPointF position) const {
  return QPoint(static_cast<int>(std::floor(position.x() * ratio_)),
                static_cast<int>(std::floor(position.y() * ratio_)));
}

// The ratio is read first because both the text scale and the wanted size depend on it; a 101 x 50
// widget at 1.5 wants 152 x 75 pixels (151.5 rounded by lround).
void PlotView::fitSurface() {
  ratio_ = devicePixelRatioF();
  surface_.set_text_scale(ratio_);
  const QSize logical = size();
  const QSize wanted(static_cast<int>(std::lround(logical.width() * ratio_)),
                     static_cast<int>(std::lround(logical.height() * ratio_)));
  if (wanted != surface_.image().size()) surface_.resize(wanted.width(), wanted.height());
}

void PlotView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  const QImage& image = surface_.image();
  // At ratio 1 the image is drawn unscaled; otherwise it goes into a rect of the image size
  // divided by the ratio, so the device pixels map back onto the logical area.
  if (ratio_ == 1.0) {
    painter.drawImage(QPoint(0, 0), image);
  } else {
    painter.drawImage(QRectF(0, 0, image.width() / ratio_, image.height() / ratio_), image);
  }
  if (drag_from_) {
    // The band's ends are image columns, divided back to widget units for painting; the band spans
    // the full height and is half-transparent.
    const double a = *drag_from_ / ratio_;
    const double b = drag_to_ / ratio_;
    painter.fillRect(QRectF(std::min(a, b), 0, std::abs(b - a), height()), QColor(0, 120, 215, 60));
  }
}

void PlotView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (follow_size_) fitSurface();
}

void PlotView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window may have landed on a screen of another density.
  if (devicePixelRatioF() != ratio_) fitSurface();
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pixel = toImage(event->position());
  if (drag_from_) {
    drag_to_ = pixel.x();
    update();
  }
  emit hovered(pixel, event->globalPosition().toPoint());
}

void PlotView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // The band starts with zero width; the keyboard is grabbed so that Escape reaches this widget,
  // which takes no focus.
  drag_from_ = toImage(event->position()).x();
  drag_to_ = *drag_from_;
  grabKeyboard();
  update();
}

void PlotView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !drag_from_) return QWidget::mouseReleaseEvent(event);
  const int from = *drag_from_;
  const int to = toImage(event->position()).x();
  cancelDrag();
  // The threshold is in image pixels and scales with the ratio: at 2.0 a drag needs 6 image
  // columns, the same 3 widget pixels.
  if (std::abs(to - from) >= kMinDrag * ratio_) emit dragged(from, to);
}

void PlotView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && drag_from_) {
    cancelDrag();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PlotView::cancelDrag() {
  drag_from_.reset();
  releaseKeyboard();
  update();
}

void PlotView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* full = menu.addAction(QStringLiteral("Full range"));
  full->setObjectName(QStringLiteral("FullRange"));
  connect(full, &QAction::triggered, this, &PlotView::fullRangeRequested);
  menu.exec(event->globalPos());
}

}  // namespace vibspec::ui
