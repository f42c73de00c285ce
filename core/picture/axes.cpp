#include "core/picture/axes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "core/errors.h"
#include "core/picture/legend_text.h"
#include "core/read/table_origin.h"

namespace vibspec {
namespace {

// The largest tick index, 10^15: a label of up to 15 significant digits, which every double holds.
constexpr double kMostTickIndex = 1e15;
// The smallest subnormal double has 1074 binary and so at most 1074 decimal places.
constexpr int kMostDecimals = 1074;

// No text is measured taller or wider than this, and no surface larger than kPixelLimit, so the
// sums of the layout stay far inside an int whatever a surface reports.
constexpr int kMostTextSize = 1 << 24;

int surface_width(const PlotSurface& surface) {
  return std::clamp(surface.width(), 0, kPixelLimit);
}
int surface_height(const PlotSurface& surface) {
  return std::clamp(surface.height(), 0, kPixelLimit);
}
int text_width(const PlotSurface& surface, std::string_view text) {
  return std::clamp(surface.text_width(text), 0, kMostTextSize);
}
int text_height(const PlotSurface& surface) {
  return std::clamp(surface.text_height(), 1, kMostTextSize);
}

// The axis titles.
constexpr std::string_view kXTitle = "Wavenumber (cm-1)";

// Passes every call on to the surface and draws the grey zero lines (one per stacked band, rows
// < 0 for none) and the sticks right after the plot area is cleared, so the traces are drawn
// over them.
class ZeroLineSurface : public PlotSurface {
 public:
  ZeroLineSurface(PlotSurface& target, const std::vector<std::int32_t>& rows,
                  const std::vector<StickLine>* sticks = nullptr)
      : target_(target), rows_(rows), sticks_(sticks) {}
  int width() const override { return target_.width(); }
  int height() const override { return target_.height(); }
  void set_pen(Rgb colour) override { target_.set_pen(colour); }
  void set_brush(Rgb colour) override { target_.set_brush(colour); }
  void rectangle(int x1, int y1, int x2, int y2) override {
    target_.rectangle(x1, y1, x2, y2);
    if (done_) return;
    done_ = true;
    for (const std::int32_t row : rows_) {
      if (row < 0 || row >= target_.height()) continue;
      target_.set_pen(kGrey);
      target_.move_to(0, row);
      target_.line_to(surface_width(target_) - 1, row);
    }
    if (sticks_ != nullptr) draw_sticks(target_, *sticks_);
  }
  void move_to(int x, int y) override { target_.move_to(x, y); }
  void line_to(int x, int y) override { target_.line_to(x, y); }
  bool draws_traces() const override { return target_.draws_traces(); }

 private:
  PlotSurface& target_;
  const std::vector<std::int32_t>& rows_;
  const std::vector<StickLine>* sticks_;
  bool done_ = false;
};

struct Layout {
  bool framed = false;
  PlotArea area;
  Ticks x_ticks;
  Ticks y_ticks;
  int th = 0;    // text height
  int tick = 0;  // tick length
  int gap = 0;
};

// The plot range of a picture: the spectra's, with the overlay's y range where there is one. Only
// the ranges are copied, never the samples.
Spectra picture_range(const Spectra& s, const std::optional<Overlay>& overlay) {
  Spectra r;
  r.dxmin = s.dxmin;
  r.dxmax = s.dxmax;
  r.dymin = s.dymin;
  r.dymax = s.dymax;
  r.gxmin = s.gxmin;
  r.gxmax = s.gxmax;
  r.gymin = overlay ? overlay->gymin : s.gymin;
  r.gymax = overlay ? overlay->gymax : s.gymax;
  return r;
}

bool stacked(const std::optional<Overlay>& overlay) { return overlay && overlay->layout.stacked; }

PlotMap area_map(const PlotArea& area, const Spectra& s) {
  return PlotMap{area.w, area.h, s.gxmin, s.gxmax, s.gymin, s.gymax};
}

int widest(const PlotSurface& surface, const Ticks& ticks, char separator) {
  int w = 0;
  for (double v : ticks.values) {
    w = std::max(w, text_width(surface, tick_text(v, ticks.step, separator)));
  }
  return w;
}

// The densest round ticks, at most ten, whose neighbours stand at least min_spacing(ticks)
// pixels apart over a length of pixels.
template <class MinSpacing>
Ticks spaced_ticks(double lo, double hi, int pixels, MinSpacing min_spacing) {
  const double span = std::abs(hi - lo);
  for (int n = 10; n >= 1; --n) {
    Ticks t = round_ticks(lo, hi, n);
    if (t.values.size() < 2) return t;
    const double spacing = t.step * pixels / span;
    if (spacing >= min_spacing(t)) return t;
  }
  return {};
}

// Stacked bands share no y scale: their y axis has no numbers (y_numbers false).
Layout layout(const PlotSurface& surface, const Spectra& s, const PlotStyle& style, char separator,
              bool y_numbers) {
  Layout l;
  const int width = surface_width(surface);
  const int height = surface_height(surface);
  l.area = {0, 0, width, height, false};
  if (!style.axes) return l;
  const int th = text_height(surface);
  l.th = th;
  l.tick = std::max(2, th / 3);
  l.gap = std::max(2, th / 3);
  const int top = th;
  const int bottom = l.tick + l.gap + th + l.gap + th + l.gap;
  const int ph = height - top - bottom;
  if (ph < 2 * th) return l;
  if (y_numbers) {
    l.y_ticks = spaced_ticks(s.gymin, s.gymax, ph, [&](const Ticks&) { return th + l.gap; });
  }
  const int left = l.gap + th + l.gap + widest(surface, l.y_ticks, separator) + l.gap + l.tick;
  int right = 2 * th;
  auto x_ticks_for = [&](int pw) {
    return spaced_ticks(s.gxmin, s.gxmax, pw,
                        [&](const Ticks& t) { return widest(surface, t, separator) + th; });
  };
  int pw = width - left - right;
  if (pw < 2 * th) return l;
  l.x_ticks = x_ticks_for(pw);
  // The outermost values stand centred under the frame's ends: make room for half of them.
  const int half_label = (widest(surface, l.x_ticks, separator) + 1) / 2;
  if (half_label + 2 > right) {
    right = half_label + 2;
    pw = width - left - right;
    if (pw < 2 * th) return l;
    l.x_ticks = x_ticks_for(pw);
  }
  l.framed = true;
  l.area = {left, top, pw, ph, style.high_to_low};
  return l;
}

// Display column of a data column inside the area.
int shown_column(const PlotArea& area, std::int32_t column) {
  return area.mirrored ? area.w - 1 - column : column;
}

// The sticks and the labels read the same samples: one pass over each spectrum finds what both
// need (nothing when neither is drawn).
std::array<TraceHeights, 2> marks_heights(const Spectra& spectra, std::int32_t nspec,
                                          const std::optional<Overlay>& overlay, const PlotMap& map,
                                          const PlotStyle& style) {
  if (nspec < 1 || spectra.x_calc.empty() || (!style.sticks && style.peak_labels <= 0)) return {};
  return spectra_heights(spectra, nspec, overlay, map, style.peak_labels);
}

}  // namespace

Ticks round_ticks(double lo, double hi, int max_count) {
  Ticks t;
  if (lo > hi) std::swap(lo, hi);
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || max_count < 1) return t;
  const double span = hi - lo;
  // A range of a few subnormals, or wider than the doubles reach, has no round step to label.
  if (!std::isfinite(span) || span < std::numeric_limits<double>::min()) return t;
  // Start a power below the step that would give max_count ticks, and go up.
  int k = static_cast<int>(std::clamp(std::floor(std::log10(span / max_count)), -330.0, 310.0)) - 1;
  // Ticks that land within a billionth of a step beyond an end still count as inside.
  constexpr double kSlack = 1e-9;
  for (; k <= std::numeric_limits<double>::max_exponent10; ++k) {
    for (int mantissa : {1, 2, 5}) {
      const double step = mantissa * std::pow(10.0, k);
      if (!(step >= std::numeric_limits<double>::min()) || !std::isfinite(step)) continue;
      const double first = std::ceil(lo / step - kSlack);
      const double last = std::floor(hi / step + kSlack);
      if (last - first + 1 > max_count) continue;
      // A range narrow for where it lies (1e20 .. 1e20 + 65536, a spectrum flat to a few ulps)
      // needs more digits per label than a double holds: its ticks would not be whole multiples
      // of the step, nor even distinct. Such a range gets no ticks.
      if (!(std::max(std::abs(first), std::abs(last)) <= kMostTickIndex)) return t;
      t.step = step;
      const auto count = static_cast<std::int64_t>(last - first) + 1;
      for (std::int64_t i = 0; i < count; ++i)
        t.values.push_back((first + static_cast<double>(i)) * step);
      return t;
    }
  }
  return t;
}

std::string tick_text(double value, double step, char separator) {
  // A step of zero, a subnormal or an endless one: as many decimals as the double can show.
  const double exponent = step > 0 && std::isfinite(step) ? std::floor(std::log10(step) + 1e-9) : 0;
  const int decimals = static_cast<int>(std::clamp(-exponent, 0.0, double{kMostDecimals}));
  // Whole multiples of the step: a tick a rounding error off zero is zero.
  if (std::abs(value) < step * 1e-6) value = 0;
  // The largest double has 309 digits before the point.
  std::string text(312 + static_cast<std::size_t>(decimals), '\0');
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                    std::chars_format::fixed, decimals);
  text.resize(static_cast<std::size_t>(result.ptr - text.data()));
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  if (text.find_first_not_of("-0.,") == std::string::npos && text.front() == '-') text.erase(0, 1);
  return text;
}

PlotArea plot_area(const PlotSurface& surface, const Spectra& spectra, const PlotStyle& style,
                   char separator, const std::optional<Overlay>& overlay) {
  return layout(surface, picture_range(spectra, overlay), style, separator, !stacked(overlay)).area;
}

std::string formula_text(const std::string& edit1, const std::string& edit2,
                         const std::string& scaling) {
  return "(" + edit1 + " \xC3\x97 S1 + " + edit2 + " \xC3\x97 S2) \xC3\x97 " + scaling + "/100";
}

std::string y_title(std::int32_t kind) {
  return kind == kRaman ? "Raman activity (broadened, scaled)" : "IR intensity (broadened, scaled)";
}

std::string file_label(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

PlotLabels plot_labels(const std::string& file1, const std::string& file2, std::int32_t kind,
                       const Controls& controls, char separator) {
  return PlotLabels{
      y_title(kind), file_label(file1), file_label(file2),
      difference_text(controls.Edit1, controls.Edit2, controls.SpinEdit2.text, separator),
      separator};
}

PicturePlan::PicturePlan(const PlotSurface& surface, const Spectra& spectra, std::int32_t nspec,
                         bool clipping, const PlotStyle& style, const PlotLabels& labels,
                         const std::optional<Overlay>& overlay) {
  // Without a frame the traces fill the surface; sticks and labels follow them there.
  auto unframed = [&] {
    traces_ = TracePlan(surface.width(), surface.height(), spectra, nspec, clipping,
                        DrawMode::kFast, overlay);
    if (spectra.x_calc.empty()) return;
    const Spectra range = picture_range(spectra, overlay);
    const PlotMap map{surface.width(), surface.height(), range.gxmin,
                      range.gxmax,     range.gymin,      range.gymax};
    const std::array<TraceHeights, 2> heights = marks_heights(spectra, nspec, overlay, map, style);
    if (style.sticks) sticks_ = plan_sticks(spectra, nspec, overlay, map, heights);
    peak_labels_ = plan_peak_labels(surface, spectra, nspec, overlay, map,
                                    Box{0, 0, surface_width(surface), surface_height(surface)},
                                    false, {}, labels.symmetry, style.peak_labels, heights);
  };
  if (!style.axes) {
    unframed();
    return;
  }
  if (!spectra.x_calc.empty()) check_plot_range(spectra, labels.separator);
  const Spectra range = picture_range(spectra, overlay);
  const Layout l = layout(surface, range, style, labels.separator, !stacked(overlay));
  if (!l.framed) {
    unframed();
    return;
  }
  framed_ = true;
  const PlotArea& a = l.area;
  area_ = a;
  height_ = surface_height(surface);
  th_ = l.th;
  tick_ = l.tick;
  gap_ = l.gap;
  traces_ = TracePlan(a.w, a.h, spectra, nspec, clipping, DrawMode::kFast, overlay);
  const PlotMap map = area_map(a, range);
  auto zero_inside = [](double lo, double hi) {
    return std::min(lo, hi) < 0 && std::max(lo, hi) > 0;
  };
  if (!stacked(overlay)) {
    if (zero_inside(range.gymin, range.gymax)) zero_rows_.push_back(fy(map, 0.0));
  } else {
    // Each band its own zero line, where its range holds zero.
    for (const std::size_t t : drawn_traces(overlay, nspec)) {
      const PlotMap own = trace_map(map, overlay, t);
      if (zero_inside(own.gymin, own.gymax)) zero_rows_.push_back(fy(own, 0.0));
    }
  }
  const char sep = labels.separator;
  for (double v : l.x_ticks.values) {
    x_labels_.push_back({a.x + shown_column(a, fx(map, v)), tick_text(v, l.x_ticks.step, sep)});
  }
  for (double v : l.y_ticks.values) {
    y_labels_.push_back({a.y + fy(map, v), tick_text(v, l.y_ticks.step, sep)});
  }
  // Normalised traces are no longer in the unit of the computed intensities.
  const std::string normalised = overlay ? normalised_title(overlay->normalisation) : "";
  y_title_ = normalised.empty() ? labels.y_title : normalised;
  // A note joins the title only where the axis has room for it: cut off at the frame's top it
  // would read as nonsense (a print-size picture, large text on a short axis).
  auto add_note = [&](std::string_view note) {
    std::string noted = y_title_ + std::string(note);
    if (text_width(surface, noted) <= a.h) y_title_ = std::move(noted);
  };
  if (stacked(overlay)) add_note(kStackedNote);
  if (nspec < 1) return;
  const std::array<TraceHeights, 2> heights = marks_heights(spectra, nspec, overlay, map, style);
  if (style.sticks && !spectra.x_calc.empty()) {
    sticks_ = plan_sticks(spectra, nspec, overlay, map, heights);
    add_note(kSticksNote);
  }

  // The legend goes into the first corner (top right, top left, bottom right, bottom left) whose
  // box leaves the strongest band of the drawn traces in sight.
  legend_.push_back({kBlue, labels.name1.empty() ? "Spectrum 1" : labels.name1});
  if (nspec == 2) {
    legend_.push_back({kGreen, labels.name2.empty() ? "Spectrum 2" : labels.name2});
    if (trace_drawn(overlay, nspec, kDifferenceTrace)) legend_.push_back({kRed, labels.formula});
  }
  const MeasuredTrace* measured = overlay ? overlay->measured : nullptr;
  if (measured != nullptr) legend_.push_back({kMeasuredColour, measured->label});
  const int th = l.th;
  pad_ = std::max(2, th / 2);
  sample_ = 2 * th;
  line_gap_ = th / 4;
  int text_w = 0;
  for (const LegendEntry& e : legend_) text_w = std::max(text_w, text_width(surface, e.text));
  const int n = static_cast<int>(legend_.size());
  const int bw = pad_ + sample_ + pad_ + text_w + pad_;
  const int bh = pad_ + n * th + (n - 1) * line_gap_ + pad_;

  // The strongest band: the sample farthest from zero among the drawn traces within the range.
  // Stacked, each trace has its own rows, and the legend also keeps clear of each trace's own
  // strongest band where a corner allows.
  const double xlo = std::min(spectra.gxmin, spectra.gxmax);
  const double xhi = std::max(spectra.gxmin, spectra.gxmax);
  struct Band {
    int col = 0, top = 0, bottom = 0;
  };
  std::optional<Band> strongest_band;
  std::vector<Band> own_bands;
  {
    struct Farthest {
      double size = -1;
      double x = 0, y = 0;
    };
    Farthest best;
    std::size_t best_trace = 0;
    auto strongest = [&](const std::vector<double>& xs, const std::vector<double>& y, double factor,
                         std::size_t trace) {
      Farthest own;
      const std::size_t count = std::min(y.size(), xs.size());
      for (std::size_t i = 0; i < count; ++i) {
        const double x = xs[i];
        if (!(x >= xlo && x <= xhi)) continue;
        // Without an overlay the factor is 1 and the values are the samples themselves.
        const double value = factor == 1 ? y[i] : y[i] * factor;
        const double v = std::abs(value);
        if (v > own.size) own = {v, x, value};
      }
      if (own.size > best.size) {
        best = own;
        best_trace = trace;
      }
      return own;
    };
    // A band as drawn: its column and the rows from zero to its peak, in the trace's own band.
    auto band_of = [&](double x, double y, std::size_t trace) {
      const PlotMap own = trace_map(map, overlay, trace);
      const int r0 = std::clamp(fy(own, 0.0), 0, a.h);
      const int r1 = std::clamp(fy(own, y), 0, a.h);
      return Band{shown_column(a, fx(map, x)), std::min(r0, r1), std::max(r0, r1)};
    };
    std::array<const std::vector<double>*, 3> traces{&spectra.y_calc, &spectra.y2_calc,
                                                     &spectra.y3_calc};
    for (std::size_t t = 0; t < (nspec == 2 ? 3u : 1u); ++t) {
      if (!trace_drawn(overlay, nspec, t)) continue;
      const Farthest own =
          strongest(spectra.x_calc, *traces[t], overlay ? overlay->scale[t] : 1.0, t);
      if (own.size >= 0 && stacked(overlay)) own_bands.push_back(band_of(own.x, own.y, t));
    }
    if (measured != nullptr) {
      const Farthest own =
          strongest(measured->x, measured->y, overlay->measured_scale, kMeasuredTrace);
      if (own.size >= 0 && stacked(overlay)) {
        own_bands.push_back(band_of(own.x, own.y, kMeasuredTrace));
      }
    }
    if (best.size >= 0) strongest_band = band_of(best.x, best.y, best_trace);
  }
  const int m = pad_;
  const std::array<std::array<int, 2>, 4> corners{
      {{a.w - m - bw, m}, {m, m}, {a.w - m - bw, a.h - m - bh}, {m, a.h - m - bh}}};
  auto hides = [&](const std::array<int, 2>& c, const Band& b) {
    return b.col >= c[0] - 1 && b.col <= c[0] + bw && b.bottom >= c[1] && b.top <= c[1] + bh;
  };
  // The first corner that leaves every trace's strongest band in sight (stacked), else the
  // first that leaves the strongest of all in sight, else the first.
  auto clear_of = [&](const std::vector<Band>& bands) {
    return std::find_if(corners.begin(), corners.end(), [&](const std::array<int, 2>& c) {
      return std::none_of(bands.begin(), bands.end(), [&](const Band& b) { return hides(c, b); });
    });
  };
  auto corner = own_bands.empty() ? corners.end() : clear_of(own_bands);
  if (corner == corners.end() && strongest_band) corner = clear_of({*strongest_band});
  const std::array<int, 2> at = corner == corners.end() ? corners[0] : *corner;
  legend_x_ = a.x + at[0];
  legend_y_ = a.y + at[1];
  legend_w_ = bw;
  legend_h_ = bh;
  if (!spectra.x_calc.empty()) {
    // The legend's box with its outline.
    const Box legend{legend_x_, legend_y_, legend_w_ + 1, legend_h_ + 1};
    peak_labels_ =
        plan_peak_labels(surface, spectra, nspec, overlay, map, Box{a.x, a.y, a.w, a.h}, a.mirrored,
                         {legend}, labels.symmetry, style.peak_labels, heights);
  }
}

PlotMap PicturePlan::draw(PlotSurface& surface) const {
  if (!framed_) {
    if (sticks_.empty() && peak_labels_.empty()) return traces_.draw(surface);
    ZeroLineSurface traces(surface, zero_rows_, &sticks_);
    const PlotMap drawn = traces_.draw(traces);
    draw_peak_labels(surface, peak_labels_);
    return drawn;
  }
  const PlotArea& a = area_;
  surface.set_pen(kWhite);
  surface.set_brush(kWhite);
  surface.rectangle(0, 0, surface.width(), surface.height());
  surface.set_pen(kBlack);
  surface.rectangle(a.x - 1, a.y - 1, a.x + a.w + 1, a.y + a.h + 1);

  surface.begin_area(a.x, a.y, a.w, a.h, a.mirrored);
  ZeroLineSurface traces(surface, zero_rows_, &sticks_);
  const PlotMap drawn = traces_.draw(traces);
  surface.end_area();
  draw_peak_labels(surface, peak_labels_);

  surface.set_pen(kBlack);
  const int bottom = a.y + a.h;  // the frame's bottom row
  for (const Label& x : x_labels_) {
    surface.move_to(x.at, bottom + 1);
    surface.line_to(x.at, bottom + tick_);
    surface.text(x.at, bottom + tick_ + gap_, x.text, Align::kCentre, Align::kStart);
  }
  for (const Label& y : y_labels_) {
    surface.move_to(a.x - 2, y.at);
    surface.line_to(a.x - 1 - tick_, y.at);
    surface.text(a.x - 1 - tick_ - gap_, y.at, y.text, Align::kEnd, Align::kCentre);
  }
  surface.text(a.x + a.w / 2, height_ - gap_, kXTitle, Align::kCentre, Align::kEnd);
  surface.text(gap_, a.y + a.h / 2, y_title_, Align::kCentre, Align::kStart, true);

  if (legend_.empty()) return drawn;
  const int x0 = legend_x_;
  const int y0 = legend_y_;
  surface.set_pen(kGrey);
  surface.set_brush(kWhite);
  surface.rectangle(x0, y0, x0 + legend_w_, y0 + legend_h_);
  for (std::size_t i = 0; i < legend_.size(); ++i) {
    const LegendEntry& e = legend_[i];
    const int cy = y0 + pad_ + static_cast<int>(i) * (th_ + line_gap_) + th_ / 2;
    surface.set_pen(e.colour);
    surface.move_to(x0 + pad_, cy);
    surface.line_to(x0 + pad_ + sample_, cy);
    surface.set_pen(kBlack);
    surface.text(x0 + pad_ + sample_ + pad_, cy, e.text, Align::kStart, Align::kCentre);
  }
  return drawn;
}

PlotMap draw_picture(PlotSurface& surface, const Spectra& spectra, std::int32_t nspec,
                     bool clipping, const PlotStyle& style, const PlotLabels& labels,
                     const std::optional<Overlay>& overlay) {
  return PicturePlan(surface, spectra, nspec, clipping, style, labels, overlay).draw(surface);
}

}  // namespace vibspec
