#pragma once

#include <QtCore/QLine>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QFont>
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
  // True while nothing has been drawn since the image was made or last resized.
  bool blank() const { return blank_; }

  int width() const override { return image_.width(); }
  int height() const override { return image_.height(); }
  void set_pen(Rgb colour) override;
  void set_brush(Rgb colour) override { brush_ = colour; }
  void rectangle(int x1, int y1, int x2, int y2) override;
  void move_to(int x, int y) override;
  void line_to(int x, int y) override;

  void text(int x, int y, std::string_view utf8, Align h, Align v, bool upright) override;
  int text_width(std::string_view utf8) const override;
  int text_height() const override;
  // The area is drawn on an image of its own, so the traces in it come out exactly as on a
  // surface of the area's size.
  void begin_area(int x, int y, int w, int h, bool mirrored) override;
  void end_area() override;

  // Text grows with the screen's pixel density: 1.5 draws it half as large again.
  void set_text_scale(double scale);
  // The traces' lines drawn this many pixels wide (rounded; 1, the default, draws them as every
  // other line), with round ends so that their segments join: a picture at 300 dpi keeps the
  // weight of its lines on paper. The traces' lines are those in a trace's colour (any but
  // black, white and the zero line's grey) outside the marks, the legend's samples with them;
  // the frame, the ticks, the zero line and the sticks stay 1 pixel wide.
  void set_trace_width(double pixels);
  void marks(bool on) override;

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
  QFont font_;
  // While an area is open: the whole picture, and where the area goes in it.
  QImage whole_;
  QRect area_;
  bool area_mirrored_ = false;
  bool in_area_ = false;
  bool marks_ = false;
  int trace_width_ = 1;
  mutable bool lines_wide_ = false;  // the pending lines are traces' lines, trace_width_ wide
  bool blank_ = true;
};

}  // namespace vibspec
