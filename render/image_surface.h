#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>

#include "core/ports.h"

namespace vibspec {

// A plot surface that draws into an image: a 1-pixel solid pen, no antialiasing, lines between
// integer pixel positions. The image keeps its picture until something draws on it again.
class ImageSurface : public PlotSurface {
 public:
  ImageSurface(int width, int height, QColor background);

  // A new blank image of the given size, filled with the background colour.
  void resize(int width, int height);
  const QImage& image() const { return image_; }

  int width() const override { return image_.width(); }
  int height() const override { return image_.height(); }
  void set_pen(Rgb colour) override { pen_ = colour; }
  void set_brush(Rgb colour) override { brush_ = colour; }
  void rectangle(int x1, int y1, int x2, int y2) override;
  void move_to(int x, int y) override;
  void line_to(int x, int y) override;

 private:
  QImage image_;
  QColor background_;
  Rgb pen_{};
  Rgb brush_{};
  int x_ = 0;
  int y_ = 0;
};

}  // namespace vibspec
