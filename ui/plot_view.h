#pragma once

#include <QtWidgets/QWidget>

#include "render/image_surface.h"

namespace vibspec::ui {

// A plot surface on a window. The commands draw into its image; painting the widget only shows
// that image, so a plot survives being covered and uncovered. When the box follows its window's
// size, every resize starts a new blank image of the new size.
class PlotView : public QWidget {
  Q_OBJECT

 public:
  PlotView(QSize size, bool follow_size, QWidget* parent);

  ImageSurface& surface() { return surface_; }
  const ImageSurface& surface() const { return surface_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  ImageSurface surface_;
  bool follow_size_;
};

}  // namespace vibspec::ui
