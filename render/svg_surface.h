#pragma once

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPolygonF>
#include <QtSvg/QSvgGenerator>

#include <memory>

#include "core/ports.h"

namespace vibspec {

// A plot surface that writes an SVG picture of w x h pixels. Lines run between pixel centres
// with a width of one pixel; a run of joined lines in one colour becomes one polyline, so a
// trace drawn the fast way (a few points per pixel column) stays small however many samples it
// has.
class SvgSurface : public PlotSurface {
 public:
  SvgSurface(int width, int height, double text_scale = 1.0);
  ~SvgSurface() override;
  SvgSurface(const SvgSurface&) = delete;
  SvgSurface& operator=(const SvgSurface&) = delete;

  // Ends the drawing and returns the document.
  QByteArray finish();

  int width() const override { return in_area_ ? area_w_ : width_; }
  int height() const override { return in_area_ ? area_h_ : height_; }
  void set_pen(Rgb colour) override;
  void set_brush(Rgb colour) override { brush_ = colour; }
  void rectangle(int x1, int y1, int x2, int y2) override;
  void move_to(int x, int y) override;
  void line_to(int x, int y) override;
  void text(int x, int y, std::string_view utf8, Align h, Align v, bool upright) override;
  int text_width(std::string_view utf8) const override;
  int text_height() const override;
  void begin_area(int x, int y, int w, int h, bool mirrored) override;
  void end_area() override;

 private:
  void flush_path();

  int width_;
  int height_;
  QBuffer buffer_;
  QSvgGenerator generator_;
  std::unique_ptr<QPainter> painter_;
  QFont font_;
  QPolygonF path_;  // joined lines not yet written
  Rgb pen_{};
  Rgb brush_{};
  int x_ = 0;
  int y_ = 0;
  bool in_area_ = false;
  int area_w_ = 0;
  int area_h_ = 0;
};

}  // namespace vibspec
