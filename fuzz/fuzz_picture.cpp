// The picture over fuzzed plot ranges, samples, surface sizes, text metrics and directions: the
// layout, the ticks, the legend, the traces, the read-out and the zoom either refuse the range
// with a FloatError or draw a bounded number of calls; never a crash, a hang or undefined
// behaviour (an int overflow, a double converted to an int it does not fit).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/picture/axes.h"
#include "core/picture/overlay.h"
#include "core/picture/plot.h"
#include "core/picture/readout.h"
#include "support/recording_surface.h"

namespace {

using vibspec::Align;

// Measures text as the input says, records it, and checks that areas are opened and closed in
// pairs.
class FuzzSurface : public vibspec::testing::RecordingSurface {
 public:
  FuzzSurface(int w, int h, int char_width, int text_height)
      : RecordingSurface(w, h), char_width_(char_width), text_height_(text_height) {}
  void text(int x, int y, std::string_view utf8, Align, Align, bool) override {
    calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::string(utf8));
    ++texts;
  }
  int text_width(std::string_view utf8) const override {
    // Wraps like a careless measurement would; the layout must take any int.
    return static_cast<int>(static_cast<unsigned>(char_width_) *
                            static_cast<unsigned>(utf8.size()));
  }
  int text_height() const override { return text_height_; }
  void begin_area(int, int, int, int, bool) override {
    if (in_area) std::abort();
    in_area = true;
  }
  void end_area() override {
    if (!in_area) std::abort();
    in_area = false;
  }

  int texts = 0;
  bool in_area = false;

 private:
  int char_width_;
  int text_height_;
};

// A double as a plot range or a sample can come: any bit pattern, a neighbour a few ulps from
// the one before, or a round number of any size.
double some_double(FuzzedDataProvider& in, double before) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
    case 1: {
      double v = before;
      const int steps = in.ConsumeIntegralInRange(-8, 8);
      for (int i = 0; i < std::abs(steps); ++i) {
        v = std::nextafter(v, steps > 0 ? INFINITY : -INFINITY);
      }
      return v;
    }
    case 2:
      return in.ConsumeIntegral<std::int16_t>() *
             std::pow(10.0, in.ConsumeIntegralInRange(-330, 310));
    default:
      return in.ConsumeIntegralInRange(-5000, 5000);
  }
}

int some_size(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 3000) : in.ConsumeIntegral<int>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int w = some_size(in);
  const int h = some_size(in);
  const int char_width = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 20) : some_size(in);
  const int text_height = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 40) : some_size(in);
  const vibspec::PlotStyle style{in.ConsumeBool(), in.ConsumeBool()};
  const std::int32_t nspec = in.ConsumeIntegralInRange(0, 2);
  const bool clipping = in.ConsumeBool();
  const char separator = in.ConsumeBool() ? '.' : ',';

  vibspec::Spectra s;
  s.gxmin = some_double(in, 0);
  s.gxmax = some_double(in, s.gxmin);
  s.gymin = some_double(in, 0);
  s.gymax = some_double(in, s.gymin);
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 64);
  if (in.ConsumeBool()) {
    // A sample grid as the synthesis lays it out: first + i * step.
    const double first = some_double(in, s.gxmin);
    const double step = some_double(in, 0);
    for (std::size_t i = 0; i < count; ++i) s.x_calc.push_back(first + step * double(i));
  } else {
    double x = s.gxmin;
    for (std::size_t i = 0; i < count; ++i) s.x_calc.push_back(x = some_double(in, x));
  }
  for (auto* y : {&s.y_calc, &s.y2_calc, &s.y3_calc}) {
    double v = s.gymin;
    const std::size_t n = in.ConsumeBool() ? count : in.ConsumeIntegralInRange<std::size_t>(0, 64);
    for (std::size_t i = 0; i < n; ++i) y->push_back(v = some_double(in, v));
  }

  // A measured trace over it (or none), as a line or as sticks, and a normalisation.
  vibspec::MeasuredTrace measured;
  measured.label = "measured";
  measured.sticks = in.ConsumeBool();
  const std::size_t measured_count = in.ConsumeIntegralInRange<std::size_t>(0, 64);
  double mx = s.gxmax;
  double my = 0;
  for (std::size_t i = 0; i < measured_count; ++i) {
    measured.x.push_back(mx = some_double(in, mx));
    measured.y.push_back(my = some_double(in, my));
  }
  const auto normalisation = static_cast<vibspec::Normalisation>(in.ConsumeIntegralInRange(0, 2));
  const auto overlay =
      vibspec::plan_overlay(s, nspec, measured_count > 0 ? &measured : nullptr, normalisation);

  FuzzSurface surface(w, h, char_width, text_height);
  const vibspec::PlotLabels labels{"IR intensity (broadened, scaled)", "a.out", "b.out",
                                   "(1.0000 \xC3\x97 S1 + -1.0000 \xC3\x97 S2) \xC3\x97 80/100",
                                   separator};
  const vibspec::PlotArea area = vibspec::plot_area(surface, s, style, separator, overlay);
  if (area.x < 0 || area.y < 0 || area.w < 0 || area.h < 0) std::abort();
  if (std::int64_t{area.x} + area.w > std::max(w, 0)) std::abort();
  if (std::int64_t{area.y} + area.h > std::max(h, 0)) std::abort();
  try {
    vibspec::draw_picture(surface, s, nspec, clipping, style, labels, overlay);
    // Ten ticks on each axis at most, two titles and four legend entries.
    if (surface.texts > 26 || surface.in_area) std::abort();
    // A move and up to four lines per column run and trace, beside the frame and its ticks.
    if (surface.calls.size() > 4 * 6 * (std::max(count, measured_count) + 2) + 200) std::abort();
  } catch (const vibspec::FloatError&) {
    if (!surface.calls.empty()) std::abort();  // refused before drawing anything
  }

  for (int k = 0; k < 4 && in.remaining_bytes() > 0; ++k) {
    const int px1 = in.ConsumeBool() ? area.x + in.ConsumeIntegralInRange(-2, 2) * area.w / 2
                                     : in.ConsumeIntegral<int>();
    const int px2 = in.ConsumeIntegral<int>();
    const auto sample = vibspec::sample_at(s, area, px1);
    if (sample) {
      if (*sample >= s.x_calc.size()) std::abort();
      (void)vibspec::readout_text(s, nspec, *sample, separator);
    }
    (void)vibspec::wavenumber_at(s, area, px1);
    (void)vibspec::zoom_range(s, area, px1, px2, separator);
  }
  return 0;
}
