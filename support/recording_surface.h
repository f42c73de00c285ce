/*
 * Stands in for a plot surface in tests: each pen, brush, rectangle, move and line call it
 * receives is appended to calls as one text line, so a test can compare a drawing with expected
 * strings. Its width and height are the ones given at construction until resize changes them.
 */
#pragma once

#include <string>
#include <vector>

#include "core/ports.h"

namespace vibspec::testing {

// Records every call as text, e.g. "pen 0,0,255", "rect 0,297,697,0", "move 3,4", "line 5,6".
class RecordingSurface : public PlotSurface {
 public:
  RecordingSurface(int w, int h) : w_(w), h_(h) {}
  int width() const override { return w_; }
  int height() const override { return h_; }
  void set_pen(Rgb c) override { calls.push_back("pen " + rgb(c)); }
  void set_brush(Rgb c) override { calls.push_back("brush " + rgb(c)); }
  void rectangle(int x1, int y1, int x2, int y2) override {
    calls.push_back("rect " + std::to_string(x1) + "," + std::to_string(y1) + "," +
                    std::to_string(x2) + "," + std::to_string(y2));
  }
  void move_to(int x, int y) override { calls.push_back("move " + xy(x, y)); }
  void line_to(int x, int y) override { calls.push_back("line " + xy(x, y)); }
  // Changes the size that width and height report from then on; lines already in calls stay as
  // they were.
  void resize(int w, int h) {
    w_ = w;
    h_ = h;
  }

  std::vector<std::string> calls;

 private:
  static std::string xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  static std::string rgb(Rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
  }
  int w_;
  int h_;
};

}  // namespace vibspec::testing
