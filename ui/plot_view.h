#pragma once

#include <QtWidgets/QWidget>

#include <optional>

#include "render/image_surface.h"

namespace vibspec::ui {

// A plot surface on a window. The commands draw into its image; painting the widget only shows
// that image, so a plot survives being covered and uncovered. When the box follows its window's
// size, every resize starts a new blank image of the new size.
//
// The image has the screen's device pixels: on a screen scaled by 1.5 a box of 100 x 100 draws
// on 150 x 150 pixels. Positions in the signals are device pixels of the image.
//
// The mouse: moving reports the pixel under it; dragging with the left button shows a band
// and, released at least 3 pixels from where it started, reports the band's ends; Escape
// cancels a drag; the right button offers "Full range".
class PlotView : public QWidget {
  Q_OBJECT

 public:
  PlotView(QSize size, bool follow_size, QWidget* parent);

  ImageSurface& surface() { return surface_; }
  const ImageSurface& surface() const { return surface_; }
  // The image pixels per widget pixel.
  double pixelRatio() const { return ratio_; }
  // The image pixel under a widget position.
  QPoint toImage(QPointF position) const;
  bool dragging() const { return drag_from_.has_value(); }

 signals:
  void hovered(QPoint pixel, QPoint global_position);
  void dragged(int from_column, int to_column);
  void fullRangeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Starts a new blank image when the size or the screen's density changed.
  void fitSurface();
  void cancelDrag();

  ImageSurface surface_;
  bool follow_size_;
  double ratio_ = 1.0;
  std::optional<int> drag_from_;  // image column where the left button went down
  int drag_to_ = 0;
};

}  // namespace vibspec::ui
