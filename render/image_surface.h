#pragma once

#include <QtCore/QLine>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>
#include <vector>

#include "core/ports.h"

namespace vibspec {

// A plot surface that draws into an image: a 1-pixel solid pen, no antialiasing, lines between
// integer pixel positions (QPainter::drawLine with its square cap). The image keeps its picture
// until something draws on it again.
//
// One painter stays open while drawing goes on and lines are handed to it in batches; each line
// still sets exactly the pixels QPainter::drawLine sets for it. image() finishes the drawing.
class ImageSurface : public PlotSurface {
 public:
  ImageSurface(int width, int height, QColor background);
  ImageSurface(const ImageSurface& other);
  ImageSurface& operator=(const ImageSurface& other);
  ~ImageSurface() override;

  // A new blank image of the given size, filled with the background colour.
  void resize(int width, int height);
  // Draws what is still pending and closes the painter.
  void end() const;
  // The finished picture.
  const QImage& image() const;

  int width() const override { return image_.width(); }
  int height() const override { return image_.height(); }
  void set_pen(Rgb colour) override;
  void set_brush(Rgb colour) override { brush_ = colour; }
  void rectangle(int x1, int y1, int x2, int y2) override;
  void move_to(int x, int y) override;
  void line_to(int x, int y) override;

 private:
  QPainter& painter() const;
  void flush_lines() const;

  mutable QImage image_;
  mutable std::unique_ptr<QPainter> painter_;
  mutable std::vector<QLine> lines_;  // drawn with pen_, not yet handed to the painter
  QColor background_;
  Rgb pen_{};
  Rgb brush_{};
  int x_ = 0;
  int y_ = 0;
};

}  // namespace vibspec
