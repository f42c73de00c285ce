// The peak labels and the sticks over fuzzed spectra, surfaces, fonts and crowded peaks: the
// placement keeps every label inside its frame, off the legend and off every other label, and
// takes a bounded time; the framed picture with sticks and labels, the nearest mode's read-out
// and the rounded sums never crash or overflow.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/picture/axes.h"
#include "core/picture/mode_readout.h"
#include "core/picture/peak_labels.h"
#include "core/picture/sticks.h"
#include "support/recording_surface.h"

namespace {

// Measures text as char_width bytes-wide per byte of UTF-8 and counts every text call, so
// check_picture can bound how many texts one picture draws.
class FuzzSurface : public vibspec::testing::RecordingSurface {
 public:
  FuzzSurface(int w, int h, int char_width, int text_height)
      : RecordingSurface(w, h), char_width_(char_width), text_height_(text_height) {}
  void text(int, int, std::string_view, vibspec::Align, vibspec::Align, bool) override { ++texts; }
  // The product is taken in unsigned arithmetic, so a large width times a long string wraps
  // instead of overflowing a signed int; cast back, the width may come out negative.
  int text_width(std::string_view utf8) const override {
    return static_cast<int>(static_cast<unsigned>(char_width_) *
                            static_cast<unsigned>(utf8.size()));
  }
  int text_height() const override { return text_height_; }
  int texts = 0;

 private:
  int char_width_;
  int text_height_;
};

// Half the time a value in [-small/10, small], e.g. small 2000 gives -200..2000, mostly plausible
// sizes with a few negatives; otherwise any int, INT_MIN and INT_MAX included.
int some_int(FuzzedDataProvider& in, int small) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange(-small / 10, small)
                          : in.ConsumeIntegral<int>();
}

// Three shapes of value: any double the provider makes, an int16 scaled by a power of ten from
// 1e-30 to 1e30, or a whole number from -100 to 5000.
double some_double(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
      return in.ConsumeFloatingPoint<double>();
    case 1:
      return in.ConsumeIntegral<std::int16_t>() *
             std::pow(10.0, in.ConsumeIntegralInRange(-30, 30));
    default:
      return in.ConsumeIntegralInRange(-100, 5000);
  }
}

// A placement passes when it gives one result per request, each placed box keeps its requested
// size, lies inside the frame, misses every obstacle and misses every box placed before it; a
// request left unplaced is allowed.
void check_placement(FuzzedDataProvider& in) {
  const vibspec::Box frame{some_int(in, 2000), some_int(in, 2000), some_int(in, 3000),
                           some_int(in, 3000)};
  std::vector<vibspec::Box> obstacles;
  for (int k = in.ConsumeIntegralInRange(0, 3); k > 0; --k) {
    obstacles.push_back(
        {some_int(in, 2000), some_int(in, 2000), some_int(in, 500), some_int(in, 500)});
  }
  std::vector<vibspec::LabelRequest> requests;
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 300);
  // One shared width and height that most requests reuse, so many labels of equal size compete for
  // the same space.
  const int width = some_int(in, 80), height = some_int(in, 30);
  for (std::size_t k = 0; k < count; ++k) {
    // Crowded: most peaks within a few pixels of the one before.
    const int column =
        k > 0 && in.ConsumeBool()
            ? static_cast<int>(std::clamp<std::int64_t>(
                  std::int64_t{requests.back().column} + in.ConsumeIntegralInRange(-3, 3),
                  INT32_MIN, INT32_MAX))
            : some_int(in, 3000);
    requests.push_back({column, some_int(in, 3000), in.ConsumeBool() ? width : some_int(in, 80),
                        in.ConsumeBool() ? height : some_int(in, 30)});
  }
  const auto placed = vibspec::place_labels(requests, frame, obstacles, some_int(in, 10));
  // Results pair with requests by index, so their counts must match.
  if (placed.size() != requests.size()) std::abort();
  std::vector<vibspec::Box> boxes;
  for (std::size_t k = 0; k < placed.size(); ++k) {
    if (!placed[k]) continue;
    const vibspec::Box& b = *placed[k];
    if (b.w != requests[k].w || b.h != requests[k].h) std::abort();
    if (b.x < frame.x || b.y < frame.y) std::abort();
    // The edges are summed in 64 bits, so a box or frame near INT_MAX cannot overflow the check
    // itself.
    if (std::int64_t{b.x} + b.w > std::int64_t{frame.x} + frame.w) std::abort();
    if (std::int64_t{b.y} + b.h > std::int64_t{frame.y} + frame.h) std::abort();
    for (const vibspec::Box& o : obstacles) {
      if (vibspec::boxes_overlap(b, o)) std::abort();
    }
    // Each box is checked against all earlier placed ones, so every pair of placed boxes is tested
    // once.
    for (const vibspec::Box& o : boxes) {
      if (vibspec::boxes_overlap(b, o)) std::abort();
    }
    boxes.push_back(b);
  }
}

// Builds a sample grid, two stick lists and curves from them, then draws the picture with sticks
// and peak labels and probes the mode read-out at fuzzed pixels.
void check_picture(FuzzedDataProvider& in) {
  const int w = in.ConsumeIntegralInRange(0, 2000), h = in.ConsumeIntegralInRange(0, 1500);
  FuzzSurface surface(w, h, in.ConsumeIntegralInRange(0, 30), in.ConsumeIntegralInRange(0, 60));
  vibspec::PlotStyle style;
  style.axes = in.ConsumeBool();
  style.high_to_low = in.ConsumeBool();
  style.sticks = in.ConsumeBool();
  style.peak_labels = in.ConsumeIntegralInRange(0, vibspec::kMostPeakLabels);
  const std::int32_t nspec = in.ConsumeIntegralInRange(0, 2);

  vibspec::Spectra s;
  const std::size_t samples = in.ConsumeIntegralInRange<std::size_t>(0, 2000);
  const double first = some_double(in), step = some_double(in);
  // Step may be zero, negative or huge, so the grid need not ascend or even be distinct.
  for (std::size_t i = 0; i < samples; ++i) s.x_calc.push_back(first + step * double(i));
  for (auto* sticks : {&s.sticks1, &s.sticks2}) {
    for (int k = in.ConsumeIntegralInRange(0, 200); k > 0; --k) {
      sticks->push_back({in.ConsumeIntegralInRange(-1, 300), some_double(in), some_double(in)});
    }
  }
  // Each curve a sum of narrow bands at the sticks, so that its maxima crowd where they do.
  const double width = std::abs(some_double(in)) + 1e-3;
  // Each curve is paired with its own stick list; sticks2 feed y2_calc.
  for (auto [y, sticks] : {std::pair{&s.y_calc, &s.sticks1}, std::pair{&s.y2_calc, &s.sticks2}}) {
    // Zeroed first, so a curve with no sticks is a flat line of the grid's length.
    y->assign(s.x_calc.size(), 0.0);
    for (const vibspec::ModeStick& m : *sticks) {
      for (std::size_t i = 0; i < s.x_calc.size(); ++i) {
        const double d = (s.x_calc[i] - m.frequency) / width;
        (*y)[i] += m.intensity / (1 + d * d);
      }
    }
  }
  s.y3_calc = s.y_calc;
  s.gxmin = some_double(in);
  s.gxmax = some_double(in);
  s.gymin = some_double(in);
  s.gymax = some_double(in);
  vibspec::PlotLabels labels{"IR intensity", "a.out", "b.out", "difference", '.'};
  for (auto& symmetry : labels.symmetry) {
    for (int k = in.ConsumeIntegralInRange(0, 300); k > 0; --k) {
      symmetry.push_back(in.ConsumeRandomLengthString(8));
    }
  }
  // A FloatError is an accepted refusal of the range; any other exception leaves the fuzzer and is
  // reported as a crash.
  try {
    vibspec::draw_picture(surface, s, nspec, true, style, labels);
    // Twenty-odd texts of the frame besides the labels.
    if (surface.texts > 30 + 2 * style.peak_labels) std::abort();
  } catch (const vibspec::FloatError&) {
  }
  // Computed even after a refusal, so the read-out functions also meet areas of ranges the picture
  // refused.
  const vibspec::PlotArea area = vibspec::plot_area(surface, s, style, '.');
  for (int k = 0; k < 3 && in.remaining_bytes() > 0; ++k) {
    const int px = in.ConsumeIntegral<int>();
    if (const auto hit = vibspec::mode_near(s, nspec, area, px)) {
      vibspec::TextGrid table(3);
      (void)vibspec::mode_text(*hit, table, labels.symmetry[0], 0.97, 0, false, ',');
    }
    // The last index is size - 1, which only exists for a non-empty grid.
    if (!s.x_calc.empty()) {
      (void)vibspec::readout_text_to_pixel(s, nspec, s.x_calc.size() - 1, area, '.');
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses one check per input; the rest of the bytes feed only that check.
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    check_placement(in);
  } else {
    check_picture(in);
  }
  return 0;
}
