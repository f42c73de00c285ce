/*
 * Checks pixel for pixel that the batched ImageSurface draws a plot exactly as a reference surface
 * that opens a new QPainter for every line, and that DrawMode::kFast sets the same pixels as
 * DrawMode::kEverySegment. Fixed sets of synthetic spectra, built from Lorentzian bands, cover
 * reversed, typed, tiny and non-monotonic ranges and values that are huge, infinite or NaN, each
 * drawn at 1x1 and two larger sizes, clipped and unclipped. Seeded random small plots add edge
 * cases. Two further tests cover trace widths and the copy and resize behaviour of ImageSurface.
 */
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/picture/plot.h"
#include "render/image_surface.h"

namespace vibspec {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// Both surfaces start from this colour, so pixels that no drawing touches compare equal.
const QColor kBackground(240, 240, 240);

// The reference picture: a fresh painter for every call, one QPainter::drawLine per line, as the
// first image surface did it.
class ReferenceSurface : public PlotSurface {
 public:
  // RGB32 gives 4-byte pixels, which differing_pixels reads as 32-bit words.
  ReferenceSurface(int w, int h) : image_(w, h, QImage::Format_RGB32) { image_.fill(kBackground); }
  const QImage& image() const { return image_; }
  int width() const override { return image_.width(); }
  int height() const override { return image_.height(); }
  void set_pen(Rgb c) override { pen_ = QColor(c.r, c.g, c.b); }
  void set_brush(Rgb c) override { brush_ = QColor(c.r, c.g, c.b); }
  void rectangle(int x1, int y1, int x2, int y2) override {
    // The far corner is max minus 1, so rectangle(0, 0, 40, 30) covers columns 0 to 39 and rows 0
    // to 29, whatever the order of the corners.
    const QRect rect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                     QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    // A new painter for each call is the behaviour that the batched ImageSurface must reproduce
    // pixel for pixel.
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect, brush_);
    p.setPen(QPen(pen_, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
  }
  void move_to(int x, int y) override { at_ = QPoint(x, y); }
  // Draws from the last point set by move_to or line_to and then moves there, so consecutive calls
  // form a polyline.
  void line_to(int x, int y) override {
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(pen_, 1));
    p.drawLine(at_.x(), at_.y(), x, y);
    at_ = QPoint(x, y);
  }

 private:
  QImage image_;
  QColor pen_, brush_;
  QPoint at_;
};

// Returns -1 for images of different sizes, so an EXPECT_EQ against 0 fails on a size mismatch
// too. Rows are read as 32-bit words, so both images need 4-byte pixels.
long differing_pixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  long n = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) n += ra[x] != rb[x];
  }
  return n;
}

// Counts pixels that are not pure white; the grey background counts, so a blank 4x3 image gives
// 12.
long coloured_pixels(const QImage& a) {
  long n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != qRgb(255, 255, 255);
  }
  return n;
}

// ---- Data ----------------------------------------------------------------------------------

double band(double x, double centre, double width, double height) {
  // Lorentzian band with the full height at the centre and half of it one width away: band(812,
  // 800, 12, 1.0) gives 1 / (1 + 1) = 0.5.
  const double d = (x - centre) / width;
  return height / (1 + d * d);
}

// The name goes into SCOPED_TRACE, so a failure reports which data set it came from.
struct Data {
  std::string name;
  Spectra spectra;
};

// Three traces over n + 1 samples from x0 to x1, plot range as an import leaves it.
Spectra synthetic(std::size_t n, double x0, double x1, double noise, unsigned seed) {
  // A fixed seed per set makes every run draw the same noise.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> jitter(-noise, noise);
  Spectra s;
  s.x_calc.resize(n + 1);
  s.y_calc.resize(n + 1);
  s.y2_calc.resize(n + 1);
  s.y3_calc.resize(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    // Point i lies at x0 + (x1 - x0)·i/n, so both ends are sampled; for n = 3000 from 400 to 3600
    // the step is 3200/3000 ≈ 1.067.
    const double x = x0 + (x1 - x0) * static_cast<double>(i) / static_cast<double>(n);
    s.x_calc[i] = x;
    s.y_calc[i] = band(x, 800, 12, 1.0) + band(x, 1600, 6, 0.7) + band(x, 1612, 4, 0.9) +
                  band(x, 3050, 20, 0.4) + jitter(rng);
    s.y2_calc[i] =
        band(x, 805, 12, 0.8) + band(x, 1600, 6, 0.9) + band(x, 3040, 20, 0.5) + jitter(rng);
    s.y3_calc[i] = s.y_calc[i] - s.y2_calc[i];
  }
  // The plot range extends 100 past the samples on each side, so the traces end inside the
  // picture.
  s.gxmin = std::min(x0, x1) - 100;
  s.gxmax = std::max(x0, x1) + 100;
  s.gymin = -1.0;
  s.gymax = 2.0;
  return s;
}

std::vector<Data> data_sets(std::size_t n) {
  std::vector<Data> sets;
  sets.push_back({"smooth", synthetic(n, 400, 3600, 0, 1)});
  sets.push_back({"noisy", synthetic(n, 400, 3600, 0.05, 2)});
  // 151 samples across up to 1047 columns, so most columns get no sample of their own.
  sets.push_back({"sparse, fewer samples than columns", synthetic(150, 400, 3600, 0.05, 3)});

  Data typed{"typed range inside the samples", synthetic(n, 400, 3600, 0.05, 4)};
  typed.spectra.gxmin = 1590;
  typed.spectra.gxmax = 1630;
  typed.spectra.gymin = 0.2;
  typed.spectra.gymax = 1.1;
  sets.push_back(typed);

  Data reversed{"reversed ranges", synthetic(n, 400, 3600, 0.05, 5)};
  // Swapping makes each minimum larger than its maximum.
  std::swap(reversed.spectra.gxmin, reversed.spectra.gxmax);
  std::swap(reversed.spectra.gymin, reversed.spectra.gymax);
  sets.push_back(reversed);

  // x0 > x1 gives falling abscissae.
  Data descending{"descending samples, typed range", synthetic(n, 3600, 400, 0.05, 6)};
  descending.spectra.gxmin = 700;
  descending.spectra.gxmax = 1700;
  sets.push_back(descending);

  Data far{"values far outside, infinities and NaN", synthetic(n, 400, 3600, 0.05, 7)};
  // Every n/60-th sample of the first trace is pushed to ±1e12, far outside the y range.
  for (std::size_t i = 0; i < n; i += n / 60) far.spectra.y_calc[i] = (i % 2 ? 1e12 : -1e12);
  // For n = 3000 the indices are 3, 253, 503 and so on, set to infinities.
  for (std::size_t i = 3; i < n; i += n / 12) far.spectra.y2_calc[i] = (i % 2 ? kInf : -kInf);
  // NaN at every n/8-th index from 5, and at the first-but-one and last samples.
  for (std::size_t i = 5; i < n; i += n / 8) far.spectra.y3_calc[i] = kNan;
  far.spectra.y3_calc[1] = kNan;
  far.spectra.y3_calc[n] = kNan;
  sets.push_back(far);

  Data narrow{"plot range far narrower than the sample spacing", synthetic(n, 400, 3600, 0.05, 8)};
  narrow.spectra.gxmin = 1600;
  // A range 0.01 wide, about a hundredth of the sample spacing at n = 3000, so at most one sample
  // falls inside it.
  narrow.spectra.gxmax = 1600.01;
  narrow.spectra.gymin = 0.3;
  narrow.spectra.gymax = 0.9;
  sets.push_back(narrow);

  // A reversed y range of ±1.02e14 near the upper end of x.
  Data middle{"y range +-1.02e14: the middle rows", synthetic(n, 400, 3600, 0.05, 9)};
  middle.spectra.gxmin = 3590;
  middle.spectra.gxmax = 3599;
  middle.spectra.gymin = 1.02e14;
  middle.spectra.gymax = -1.02e14;
  sets.push_back(middle);

  Data jittered{"non-monotonic samples", synthetic(n, 400, 3600, 0.05, 10)};
  // One adjacent pair of abscissae swapped, so x steps backward exactly once.
  std::swap(jittered.spectra.x_calc[n / 2], jittered.spectra.x_calc[n / 2 + 1]);
  sets.push_back(jittered);

  Data column{"every sample in one column", synthetic(n, 400, 3600, 0.05, 11)};
  // Every sample in the same column.
  std::fill(column.spectra.x_calc.begin(), column.spectra.x_calc.end(), 2000.0);
  sets.push_back(column);
  return sets;
}

struct Size {
  int w, h;
};
// 1x1 is the smallest picture; the other two are ordinary window sizes.
constexpr Size kSizes[] = {{1, 1}, {697, 297}, {1047, 585}};

std::string label(const Data& data, Size size, bool clipping) {
  return data.name + ", " + std::to_string(size.w) + "x" + std::to_string(size.h) +
         (clipping ? ", clipped" : ", unclipped");
}

// The batched painter of the image surface sets the pixels of one painter per line.
TEST(ImageSurfacePixels, SameAsOnePainterPerLine) {
  for (const Size size : kSizes) {
    for (const Data& data : data_sets(3000)) {
      for (bool clipping : {false, true}) {
        SCOPED_TRACE(label(data, size, clipping));
        ReferenceSurface reference(size.w, size.h);
        ImageSurface surface(size.w, size.h, kBackground);
        // Both surfaces receive the same calls, so any pixel difference comes from the way the
        // surface paints.
        draw_plot(reference, data.spectra, 2, clipping, DrawMode::kEverySegment);
        draw_plot(surface, data.spectra, 2, clipping, DrawMode::kEverySegment);
        EXPECT_EQ(differing_pixels(surface.image(), reference.image()), 0);
      }
    }
  }
}

TEST(ImageSurfacePixels, ImageIsFinishedAndResizeBlanksIt) {
  ImageSurface surface(10, 5, kBackground);
  surface.set_pen(kRed);
  surface.move_to(0, 2);
  surface.line_to(9, 2);
  EXPECT_EQ(surface.image().pixel(5, 2), qRgb(255, 0, 0));
  // The copy must keep the red line drawn so far but not gain the line drawn afterwards.
  const ImageSurface copy = surface;  // a copy keeps the picture; drawing on goes on apart
  surface.line_to(9, 4);
  EXPECT_EQ(surface.image().pixel(9, 4), qRgb(255, 0, 0));
  EXPECT_EQ(copy.image().pixel(9, 4), kBackground.rgb());
  surface.resize(4, 3);
  EXPECT_EQ(surface.width(), 4);
  EXPECT_EQ(surface.height(), 3);
  // 4 x 3 = 12 pixels, all background grey and none white.
  EXPECT_EQ(coloured_pixels(surface.image()), 12);  // all background
}

// A wider trace width widens the lines in the traces' colours only (in the plot area, over an
// unframed plot, the legend's samples); the zero line's grey, the frame's and ticks' black and
// the marks (sticks) stay 1 pixel; a width of 1 draws as before.
TEST(ImageSurfacePixels, TraceWidthWidensTheTracesOnly) {
  // The rows of column 10 in the colour, after a horizontal line at row 10 drawn as given.
  auto rows_drawn = [](double width, auto&& draw) {
    // A white fill makes every pixel that is not white in column 10 part of the line drawn
    // afterwards.
    ImageSurface surface(40, 30, kBackground);
    surface.set_trace_width(width);
    surface.set_pen(kWhite);
    surface.set_brush(kWhite);
    surface.rectangle(0, 0, 40, 30);
    draw(surface);
    int rows = 0;
    // A horizontal line drawn with width w covers w rows of column 10, so the row count is the
    // drawn width.
    for (int y = 0; y < 30; ++y) rows += surface.image().pixel(10, y) != qRgb(255, 255, 255);
    return rows;
  };
  auto line = [](PlotSurface& s, Rgb pen) {
    s.set_pen(pen);
    s.move_to(0, 10);
    s.line_to(39, 10);
  };
  struct Case {
    const char* what;
    double width;
    int rows;
    std::function<void(ImageSurface&)> draw;
  };
  const Case cases[] = {
      {"an unframed trace", 3, 3, [&](ImageSurface& s) { line(s, kBlue); }},
      {"width 1 as before", 1, 1, [&](ImageSurface& s) { line(s, kBlue); }},
      {"width rounded", 2.4, 2, [&](ImageSurface& s) { line(s, kGreen); }},
      {"a trace in the area", 3, 3,
       [&](ImageSurface& s) {
         s.begin_area(0, 0, 40, 30, false);
         line(s, kRed);
         s.end_area();
       }},
      {"the zero line", 3, 1,
       [&](ImageSurface& s) {
         s.begin_area(0, 0, 40, 30, false);
         line(s, kGrey);
         s.end_area();
       }},
      {"a stick", 3, 1,
       [&](ImageSurface& s) {
         s.begin_area(0, 0, 40, 30, false);
         s.marks(true);
         line(s, kBlue);
         s.marks(false);
         s.end_area();
       }},
      {"a tick", 3, 1, [&](ImageSurface& s) { line(s, kBlack); }},
      {"a legend sample after the area", 3, 3,
       [&](ImageSurface& s) {
         // The area is begun and ended before the line is drawn, so the line comes after the area,
         // as a legend sample does.
         s.begin_area(0, 20, 40, 10, false);
         s.end_area();
         line(s, kBlue);
       }},
  };
  // The case's name is printed with any failure.
  for (const Case& c : cases) EXPECT_EQ(rows_drawn(c.width, c.draw), c.rows) << c.what;
}

TEST(PlotPixels, FastDrawingSetsTheSamePixelsAsEverySegment) {
  // 60000 samples put about 57 samples in each column at width 1047.
  const std::vector<Data> sets = data_sets(60000);
  for (const Size size : kSizes) {
    for (const Data& data : sets) {
      for (bool clipping : {false, true}) {
        SCOPED_TRACE(label(data, size, clipping));
        ImageSurface every(size.w, size.h, kBackground);
        ImageSurface fast(size.w, size.h, kBackground);
        draw_plot(every, data.spectra, 2, clipping, DrawMode::kEverySegment);
        draw_plot(fast, data.spectra, 2, clipping, DrawMode::kFast);
        EXPECT_EQ(differing_pixels(fast.image(), every.image()), 0);
        // The 1x1 picture is exempt from the check that something was drawn.
        if (size.w > 1) {
          EXPECT_GT(coloured_pixels(every.image()), 0);
        }
      }
    }
  }
}

// Small random plots against the one-painter-per-line reference: runs of equal columns, repeated
// values, samples just outside and far outside every edge, reversed and tiny ranges.
TEST(PlotPixels, FastDrawingMatchesTheReferenceOnRandomSmallPlots) {
  // A fixed seed makes every round repeatable; its number goes into the trace.
  std::mt19937 rng(20240521);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 1500; ++round) {
    const Size size{integer(1, 40), integer(1, 30)};
    const std::size_t n = static_cast<std::size_t>(integer(1, 400));
    Spectra s;
    double x = uniform(-10, 10);
    // Steps are scaled between 1e-3 and 10, from very dense to sparse sampling.
    const double step_scale = std::pow(10.0, uniform(-3, 1));
    for (std::size_t i = 0; i < n; ++i) {
      s.x_calc.push_back(x);
      // About one in four samples keeps the previous x, which gives runs of equal abscissae.
      if (integer(0, 3) != 0) x += step_scale * uniform(0, 1);  // some repeated abscissae
    }
    if (integer(0, 1) == 1) std::reverse(s.x_calc.begin(), s.x_calc.end());
    for (auto* y : {&s.y_calc, &s.y2_calc, &s.y3_calc}) {
      const double amplitude = std::pow(10.0, uniform(-2, 3));
      for (std::size_t i = 0; i < n; ++i) {
        // About one value in 61 each is NaN, +infinity or -1e200; the rest are uniform within
        // ±amplitude.
        const int kind = integer(0, 60);
        y->push_back(kind == 0   ? kNan
                     : kind == 1 ? kInf
                     : kind == 2 ? -1e200
                                 : uniform(-1, 1) * amplitude);
      }
    }
    const double x_lo = s.x_calc.front() < s.x_calc.back() ? s.x_calc.front() : s.x_calc.back();
    const double x_hi = std::max(s.x_calc.front(), s.x_calc.back()) + 1e-3;
    // gxmin starts anywhere from 2 below the samples to just past their top, so samples can lie
    // outside every edge.
    s.gxmin = uniform(x_lo - 2, x_hi);
    // The x span is at least 0.01 and is reversed in one case in five.
    s.gxmax = s.gxmin + uniform(0.01, x_hi - x_lo + 4) * (integer(0, 4) == 0 ? -1 : 1);
    s.gymin = uniform(-1, 0);
    // gymin lies in [-1, 0); gymax is negative one time in five, which reverses the y range.
    s.gymax = uniform(0.01, 1) * (integer(0, 4) == 0 ? -1 : 1);
    const bool clipping = integer(0, 1) == 1;
    SCOPED_TRACE("round " + std::to_string(round));
    ReferenceSurface reference(size.w, size.h);
    ImageSurface fast(size.w, size.h, kBackground);
    draw_plot(reference, s, 2, clipping, DrawMode::kEverySegment);
    draw_plot(fast, s, 2, clipping, DrawMode::kFast);
    // ASSERT stops at the first round that differs, so its trace is the one reported.
    ASSERT_EQ(differing_pixels(fast.image(), reference.image()), 0);
  }
}

}  // namespace
}  // namespace vibspec
