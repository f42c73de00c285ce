#include "core/picture/peak_labels.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vibspec {
namespace {

// Texts wider or taller than this are taken as this: the sums below stay inside an int.
constexpr int kMostTextSize = 1 << 24;

// The first sample k in [i, end) with y[k] * scale above bar (a NaN never is), or end.
std::size_t next_above(const double* y, std::size_t i, std::size_t end, double scale, double bar) {
#if defined(__SSE2__)
  const __m128d factor = _mm_set1_pd(scale);
  const __m128d level = _mm_set1_pd(bar);
  for (; i + 4 <= end; i += 4) {
    const __m128d a = _mm_cmpgt_pd(_mm_mul_pd(_mm_loadu_pd(y + i), factor), level);
    const __m128d b = _mm_cmpgt_pd(_mm_mul_pd(_mm_loadu_pd(y + i + 2), factor), level);
    if (_mm_movemask_pd(_mm_or_pd(a, b)) != 0) break;
  }
#endif
  for (; i < end; ++i) {
    if (y[i] * scale > bar) return i;
  }
  return end;
}

}  // namespace

std::vector<Peak> strongest_maxima(const std::vector<double>& x, const std::vector<double>& y,
                                   double scale, double lo, double hi, int count) {
  return trace_heights(x, y, scale, lo, hi, count).peaks;
}

TraceHeights trace_heights(const std::vector<double>& x, const std::vector<double>& y, double scale,
                           double lo, double hi, int count) {
  TraceHeights heights;
  std::vector<Peak>& peaks = heights.peaks;
  const std::size_t n = std::min(x.size(), y.size());
  const double* ys = y.data();
  // Neither the highest value nor a maximum counts unless above zero, and the abscissa is looked
  // at only for a value above the highest so far: a scan of ten million samples reads little
  // more than the ordinates, most of them in next_above's vector steps.
  double highest = 0;
  auto rise = [&](std::size_t i, double value) {
    if (value > highest && x[i] >= lo && x[i] <= hi) highest = value;
  };
  if (count <= 0 || n < 3) {
    for (std::size_t i = next_above(ys, 0, n, scale, 0); i < n;
         i = next_above(ys, i + 1, n, scale, highest)) {
      rise(i, ys[i] * scale);
    }
    heights.highest = highest;
    return heights;
  }
  const auto keep = static_cast<std::size_t>(count);
  // Highest first; of equal maxima the one further left.
  const auto higher = [](const Peak& a, const Peak& b) {
    return a.y > b.y || (a.y == b.y && a.sample < b.sample);
  };
  rise(0, ys[0] * scale);
  // A noisy trace has a maximum every few samples. Only a maximum above the count-th highest
  // found so far can still be one of the count highest (one as high lies further right and
  // loses the tie), so the candidates are cut back to the count highest now and then, and the
  // scan of millions of samples mostly compares each with that bar. The bar is the value of a
  // maximum in the range, so a sample not above it is not above the highest value either.
  double bar = 0;
  for (std::size_t i = next_above(ys, 1, n - 1, scale, bar); i < n - 1;
       i = next_above(ys, i + 1, n - 1, scale, bar)) {
    const double value = ys[i] * scale;
    rise(i, value);
    if (!(ys[i] > ys[i - 1] && ys[i] >= ys[i + 1])) continue;
    if (!(x[i] >= lo && x[i] <= hi)) continue;
    if (!std::isfinite(value)) continue;
    // The vertex of the parabola through the three samples, at most half a step off the sample.
    double at = x[i];
    const double curvature = ys[i - 1] - 2 * ys[i] + ys[i + 1];
    if (curvature < 0) {
      const double shift = std::clamp(0.5 * (ys[i - 1] - ys[i + 1]) / curvature, -0.5, 0.5);
      const double moved = x[i] + shift * 0.5 * (x[i + 1] - x[i - 1]);
      if (std::isfinite(moved)) at = moved;
    }
    peaks.push_back({i, at, value});
    if (peaks.size() >= 4 * keep + 64) {
      std::partial_sort(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(keep),
                        peaks.end(), higher);
      peaks.resize(keep);
      bar = peaks.back().y;
    }
  }
  rise(n - 1, ys[n - 1] * scale);
  heights.highest = highest;
  const auto kept = std::min(peaks.size(), keep);
  std::partial_sort(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(kept), peaks.end(),
                    higher);
  peaks.resize(kept);
  return heights;
}

std::array<TraceHeights, 2> spectra_heights(const Spectra& spectra, std::int32_t nspec,
                                            const std::optional<Overlay>& overlay,
                                            const PlotMap& map, int count) {
  std::array<TraceHeights, 2> heights;
  const double lo = std::min(map.gxmin, map.gxmax);
  const double hi = std::max(map.gxmin, map.gxmax);
  const std::array<const std::vector<double>*, 2> curves{&spectra.y_calc, &spectra.y2_calc};
  for (std::size_t t = 0; t < (nspec == 2 ? 2u : 1u) && nspec > 0; ++t) {
    heights[t] =
        trace_heights(spectra.x_calc, *curves[t], overlay ? overlay->scale[t] : 1.0, lo, hi, count);
  }
  return heights;
}

const ModeStick* band_mode(const std::vector<double>& x, const std::vector<double>& y,
                           const Peak& peak, const std::vector<ModeStick>& sticks) {
  const std::size_t n = std::min(x.size(), y.size());
  if (peak.sample >= n) return nullptr;
  const double half = y[peak.sample] / 2;
  std::size_t left = peak.sample, right = peak.sample;
  while (left > 0 && y[left - 1] >= half) --left;
  while (right + 1 < n && y[right + 1] >= half) ++right;
  const double lo = std::min(x[left], x[right]);
  const double hi = std::max(x[left], x[right]);
  const ModeStick* best = nullptr;
  for (const ModeStick& s : sticks) {
    if (s.frequency >= lo && s.frequency <= hi &&
        (best == nullptr || s.intensity > best->intensity))
      best = &s;
  }
  return best;
}

bool boxes_overlap(const Box& a, const Box& b) {
  return std::int64_t{a.x} < std::int64_t{b.x} + b.w &&
         std::int64_t{b.x} < std::int64_t{a.x} + a.w &&
         std::int64_t{a.y} < std::int64_t{b.y} + b.h && std::int64_t{b.y} < std::int64_t{a.y} + a.h;
}

std::vector<std::optional<Box>> place_labels(const std::vector<LabelRequest>& requests,
                                             const Box& frame, const std::vector<Box>& obstacles,
                                             int gap) {
  std::vector<std::optional<Box>> placed(requests.size());
  std::vector<Box> taken = obstacles;
  // A frame reaching past the largest int ends there: every box stays a box of ints.
  const std::int64_t frame_right = std::min<std::int64_t>(std::int64_t{frame.x} + frame.w, INT_MAX);
  const std::int64_t frame_bottom =
      std::min<std::int64_t>(std::int64_t{frame.y} + frame.h, INT_MAX);
  // Each move clears at least one box for good (it ends wholly beyond it), so a label moves at
  // most once per box taken: no loop over pixels, whatever the frame's size.
  auto settle = [&](Box box, bool upwards) -> std::optional<Box> {
    for (;;) {
      if (box.y < frame.y || std::int64_t{box.y} + box.h > frame_bottom) return std::nullopt;
      std::int64_t next = upwards ? INT64_MAX : INT64_MIN;
      bool blocked = false;
      for (const Box& other : taken) {
        if (!boxes_overlap(box, other)) continue;
        blocked = true;
        next = upwards ? std::min(next, std::int64_t{other.y} - box.h)
                       : std::max(next, std::int64_t{other.y} + other.h);
      }
      if (!blocked) return box;
      if (next < frame.y || next + box.h > frame_bottom) return std::nullopt;
      box.y = static_cast<int>(next);
    }
  };
  for (std::size_t k = 0; k < requests.size(); ++k) {
    const LabelRequest& r = requests[k];
    if (r.w <= 0 || r.h <= 0 || r.w > frame_right - frame.x || r.h > frame_bottom - frame.y) {
      continue;
    }
    const std::int64_t left =
        std::clamp<std::int64_t>(std::int64_t{r.column} - r.w / 2, frame.x, frame_right - r.w);
    // The peak's row may lie anywhere (a peak beyond the y range): the label starts inside.
    const std::int64_t top = std::clamp<std::int64_t>(
        std::int64_t{r.row} - gap - r.h, std::int64_t{frame.y} - 1, frame_bottom - r.h);
    std::optional<Box> box =
        settle(Box{static_cast<int>(left), static_cast<int>(top), r.w, r.h}, true);
    // No room above (a peak near the frame's top): beside the peak, right then left, level with
    // the peak's top, moving down.
    const std::int64_t side_top =
        std::clamp<std::int64_t>(std::int64_t{r.row} - r.h / 2, frame.y, frame_bottom - r.h);
    for (const std::int64_t side_left :
         {std::int64_t{r.column} + gap + 1, std::int64_t{r.column} - gap - r.w}) {
      if (box) break;
      if (side_left < frame.x || side_left + r.w > frame_right) continue;
      box = settle(Box{static_cast<int>(side_left), static_cast<int>(side_top), r.w, r.h}, false);
    }
    if (box) {
      placed[k] = box;
      taken.push_back(*box);
    }
  }
  return placed;
}

std::vector<PeakLabel> plan_peak_labels(const PlotSurface& surface, const Spectra& spectra,
                                        std::int32_t nspec, const std::optional<Overlay>& overlay,
                                        const PlotMap& map, const Box& area, bool mirrored,
                                        const std::vector<Box>& obstacles,
                                        const std::array<std::vector<std::string>, 2>& symmetry,
                                        int count) {
  if (nspec < 1 || count <= 0 || area.w <= 0 || area.h <= 0) return {};
  return plan_peak_labels(surface, spectra, nspec, overlay, map, area, mirrored, obstacles,
                          symmetry, count, spectra_heights(spectra, nspec, overlay, map, count));
}

std::vector<PeakLabel> plan_peak_labels(const PlotSurface& surface, const Spectra& spectra,
                                        std::int32_t nspec, const std::optional<Overlay>& overlay,
                                        const PlotMap& map, const Box& area, bool mirrored,
                                        const std::vector<Box>& obstacles,
                                        const std::array<std::vector<std::string>, 2>& symmetry,
                                        int count, const std::array<TraceHeights, 2>& heights) {
  std::vector<PeakLabel> labels;
  if (nspec < 1 || count <= 0 || area.w <= 0 || area.h <= 0) return labels;
  const std::array<const std::vector<double>*, 2> curves{&spectra.y_calc, &spectra.y2_calc};
  const std::array<const std::vector<ModeStick>*, 2> sticks{&spectra.sticks1, &spectra.sticks2};
  const std::array<Rgb, 2> colours{kBlue, kGreen};
  struct Candidate {
    LabelRequest request;
    std::string text;
    Rgb colour;
  };
  std::vector<Candidate> candidates;
  const int th = std::clamp(surface.text_height(), 1, kMostTextSize);
  const int pad = 1;
  for (std::size_t t = 0; t < (nspec == 2 ? 2u : 1u); ++t) {
    const PlotMap own = trace_map(map, overlay, t);
    const std::vector<Peak>& peaks = heights[t].peaks;
    for (std::size_t k = 0; k < std::min(peaks.size(), static_cast<std::size_t>(count)); ++k) {
      const Peak& p = peaks[k];
      const double rounded = std::round(p.x);
      if (!(std::abs(rounded) < 1e15)) continue;
      std::string text = std::to_string(static_cast<long long>(rounded));
      if (const ModeStick* mode = band_mode(spectra.x_calc, *curves[t], p, *sticks[t])) {
        const auto row = static_cast<std::size_t>(mode->row);
        if (row < symmetry[t].size() && !symmetry[t][row].empty()) text += " " + symmetry[t][row];
      }
      const std::int32_t column = fx(map, p.x);
      const int shown = mirrored ? area.w - 1 - column : column;
      const int w = std::clamp(surface.text_width(text), 0, kMostTextSize) + 2 * pad;
      candidates.push_back({{static_cast<int>(std::clamp<std::int64_t>(std::int64_t{area.x} + shown,
                                                                       -kPixelLimit, kPixelLimit)),
                             static_cast<int>(std::clamp<std::int64_t>(
                                 std::int64_t{area.y} + fy(own, p.y), -kPixelLimit, kPixelLimit)),
                             w, th},
                            std::move(text),
                            colours[t]});
    }
  }
  // Strongest first: the highest top as drawn; ties keep spectrum 1 first.
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [](const Candidate& a, const Candidate& b) { return a.request.row < b.request.row; });
  std::vector<LabelRequest> requests;
  for (const Candidate& c : candidates) requests.push_back(c.request);
  const auto placed = place_labels(requests, area, obstacles, std::max(2, th / 4));
  for (std::size_t k = 0; k < placed.size(); ++k) {
    if (placed[k])
      labels.push_back({*placed[k], std::move(candidates[k].text), candidates[k].colour});
  }
  return labels;
}

void draw_peak_labels(PlotSurface& surface, const std::vector<PeakLabel>& labels) {
  for (const PeakLabel& l : labels) {
    surface.set_pen(l.colour);
    surface.text(l.box.x + l.box.w / 2, l.box.y, l.text, Align::kCentre, Align::kStart);
  }
}

}  // namespace vibspec
