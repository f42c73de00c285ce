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

namespace vibspec {
namespace {

// The axis titles.
constexpr std::string_view kXTitle = "Wavenumber (cm-1)";

// Passes every call on to the surface and draws the grey zero line right after the plot area
// is cleared, so the traces are drawn over it.
class ZeroLineSurface : public PlotSurface {
 public:
  ZeroLineSurface(PlotSurface& target, std::int32_t row) : target_(target), row_(row) {}
  int width() const override { return target_.width(); }
  int height() const override { return target_.height(); }
  void set_pen(Rgb colour) override { target_.set_pen(colour); }
  void set_brush(Rgb colour) override { target_.set_brush(colour); }
  void rectangle(int x1, int y1, int x2, int y2) override {
    target_.rectangle(x1, y1, x2, y2);
    if (done_ || row_ < 0 || row_ >= target_.height()) return;
    done_ = true;
    target_.set_pen(kGrey);
    target_.move_to(0, row_);
    target_.line_to(target_.width() - 1, row_);
  }
  void move_to(int x, int y) override { target_.move_to(x, y); }
  void line_to(int x, int y) override { target_.line_to(x, y); }

 private:
  PlotSurface& target_;
  std::int32_t row_;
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

PlotMap area_map(const PlotArea& area, const Spectra& s) {
  return PlotMap{area.w, area.h, s.gxmin, s.gxmax, s.gymin, s.gymax};
}

int widest(const PlotSurface& surface, const Ticks& ticks, char separator) {
  int w = 0;
  for (double v : ticks.values) {
    w = std::max(w, surface.text_width(tick_text(v, ticks.step, separator)));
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

Layout layout(const PlotSurface& surface, const Spectra& s, const PlotStyle& style,
              char separator) {
  Layout l;
  l.area = {0, 0, surface.width(), surface.height(), false};
  if (!style.axes) return l;
  const int th = std::max(1, surface.text_height());
  l.th = th;
  l.tick = std::max(2, th / 3);
  l.gap = std::max(2, th / 3);
  const int top = th;
  const int bottom = l.tick + l.gap + th + l.gap + th + l.gap;
  const int ph = surface.height() - top - bottom;
  if (ph < 2 * th) return l;
  l.y_ticks = spaced_ticks(s.gymin, s.gymax, ph, [&](const Ticks&) { return th + l.gap; });
  const int left = l.gap + th + l.gap + widest(surface, l.y_ticks, separator) + l.gap + l.tick;
  int right = 2 * th;
  auto x_ticks_for = [&](int pw) {
    return spaced_ticks(s.gxmin, s.gxmax, pw,
                        [&](const Ticks& t) { return widest(surface, t, separator) + th; });
  };
  int pw = surface.width() - left - right;
  if (pw < 2 * th) return l;
  l.x_ticks = x_ticks_for(pw);
  // The outermost values stand centred under the frame's ends: make room for half of them.
  const int half_label = (widest(surface, l.x_ticks, separator) + 1) / 2;
  if (half_label + 2 > right) {
    right = half_label + 2;
    pw = surface.width() - left - right;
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

struct Entry {
  Rgb colour;
  std::string text;
};

// Draws the legend in the first corner (top right, top left, bottom right, bottom left) whose
// box leaves the strongest band of the drawn traces in sight.
void draw_legend(PlotSurface& surface, const Layout& l, const Spectra& s, std::int32_t nspec,
                 const PlotLabels& labels) {
  if (nspec < 1) return;
  std::vector<Entry> entries{{kBlue, labels.name1.empty() ? "Spectrum 1" : labels.name1}};
  if (nspec == 2) {
    entries.push_back({kGreen, labels.name2.empty() ? "Spectrum 2" : labels.name2});
    entries.push_back({kRed, labels.formula});
  }
  const int th = l.th;
  const int pad = std::max(2, th / 2);
  const int sample = 2 * th;
  const int line_gap = th / 4;
  int text_w = 0;
  for (const Entry& e : entries) text_w = std::max(text_w, surface.text_width(e.text));
  const int n = static_cast<int>(entries.size());
  const int bw = pad + sample + pad + text_w + pad;
  const int bh = pad + n * th + (n - 1) * line_gap + pad;
  const PlotArea& a = l.area;

  // The strongest band: the sample farthest from zero among the drawn traces within the range.
  const PlotMap map = area_map(a, s);
  const double xlo = std::min(s.gxmin, s.gxmax);
  const double xhi = std::max(s.gxmin, s.gxmax);
  bool have_band = false;
  int band_col = 0, band_top = 0, band_bottom = 0;
  {
    double best = -1;
    double best_x = 0, best_y = 0;
    std::array<const std::vector<double>*, 3> traces{&s.y_calc, &s.y2_calc, &s.y3_calc};
    for (std::size_t t = 0; t < (nspec == 2 ? 3u : 1u); ++t) {
      const std::vector<double>& y = *traces[t];
      const std::size_t count = std::min(y.size(), s.x_calc.size());
      for (std::size_t i = 0; i < count; ++i) {
        const double x = s.x_calc[i];
        if (!(x >= xlo && x <= xhi)) continue;
        const double v = std::abs(y[i]);
        if (v > best) {
          best = v;
          best_x = x;
          best_y = y[i];
        }
      }
    }
    if (best >= 0) {
      have_band = true;
      band_col = shown_column(a, fx(map, best_x));
      const int r0 = std::clamp(fy(map, 0.0), 0, a.h);
      const int r1 = std::clamp(fy(map, best_y), 0, a.h);
      band_top = std::min(r0, r1);
      band_bottom = std::max(r0, r1);
    }
  }
  const int m = pad;
  const std::array<std::array<int, 2>, 4> corners{
      {{a.w - m - bw, m}, {m, m}, {a.w - m - bw, a.h - m - bh}, {m, a.h - m - bh}}};
  std::array<int, 2> at = corners[0];
  for (const auto& c : corners) {
    const bool hides = have_band && band_col >= c[0] - 1 && band_col <= c[0] + bw &&
                       band_bottom >= c[1] && band_top <= c[1] + bh;
    if (!hides) {
      at = c;
      break;
    }
  }
  const int x0 = a.x + at[0];
  const int y0 = a.y + at[1];
  surface.set_pen(kGrey);
  surface.set_brush(kWhite);
  surface.rectangle(x0, y0, x0 + bw, y0 + bh);
  for (int i = 0; i < n; ++i) {
    const Entry& e = entries[static_cast<std::size_t>(i)];
    const int cy = y0 + pad + i * (th + line_gap) + th / 2;
    surface.set_pen(e.colour);
    surface.move_to(x0 + pad, cy);
    surface.line_to(x0 + pad + sample, cy);
    surface.set_pen(kBlack);
    surface.text(x0 + pad + sample + pad, cy, e.text, Align::kStart, Align::kCentre);
  }
}

}  // namespace

Ticks round_ticks(double lo, double hi, int max_count) {
  Ticks t;
  if (lo > hi) std::swap(lo, hi);
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || max_count < 1) return t;
  const double span = hi - lo;
  if (!std::isfinite(span)) return t;
  int k = static_cast<int>(std::floor(std::log10(span / max_count))) - 1;
  // Ticks that land within a billionth of a step beyond an end still count as inside.
  constexpr double kSlack = 1e-9;
  for (;; ++k) {
    for (int mantissa : {1, 2, 5}) {
      const double step = mantissa * std::pow(10.0, k);
      const double first = std::ceil(lo / step - kSlack);
      const double last = std::floor(hi / step + kSlack);
      if (last - first + 1 > max_count) continue;
      t.step = step;
      for (double i = first; i <= last; ++i) t.values.push_back(i * step);
      return t;
    }
  }
}

std::string tick_text(double value, double step, char separator) {
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  // Whole multiples of the step: a tick a rounding error off zero is zero.
  if (std::abs(value) < step * 1e-6) value = 0;
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  std::string text(buffer.data(), result.ptr);
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  if (text.find_first_not_of("-0.,") == std::string::npos && text.front() == '-') text.erase(0, 1);
  return text;
}

PlotArea plot_area(const PlotSurface& surface, const Spectra& spectra, const PlotStyle& style,
                   char separator) {
  return layout(surface, spectra, style, separator).area;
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
  return PlotLabels{y_title(kind), file_label(file1), file_label(file2),
                    formula_text(controls.Edit1, controls.Edit2, controls.SpinEdit2.text),
                    separator};
}

PlotMap draw_picture(PlotSurface& surface, const Spectra& spectra, std::int32_t nspec,
                     bool clipping, const PlotStyle& style, const PlotLabels& labels) {
  if (!style.axes) return draw_plot(surface, spectra, nspec, clipping);
  if (!spectra.x_calc.empty()) check_plot_range(spectra, labels.separator);
  const Layout l = layout(surface, spectra, style, labels.separator);
  if (!l.framed) return draw_plot(surface, spectra, nspec, clipping);
  const PlotArea& a = l.area;
  const char sep = labels.separator;

  surface.set_pen(kWhite);
  surface.set_brush(kWhite);
  surface.rectangle(0, 0, surface.width(), surface.height());
  surface.set_pen(kBlack);
  surface.rectangle(a.x - 1, a.y - 1, a.x + a.w + 1, a.y + a.h + 1);

  const PlotMap map = area_map(a, spectra);
  const bool zero_inside =
      std::min(spectra.gymin, spectra.gymax) < 0 && std::max(spectra.gymin, spectra.gymax) > 0;
  surface.begin_area(a.x, a.y, a.w, a.h, a.mirrored);
  ZeroLineSurface traces(surface, zero_inside ? fy(map, 0.0) : -1);
  const PlotMap drawn = draw_plot(traces, spectra, nspec, clipping);
  surface.end_area();

  surface.set_pen(kBlack);
  const int bottom = a.y + a.h;  // the frame's bottom row
  for (double v : l.x_ticks.values) {
    const int col = a.x + shown_column(a, fx(map, v));
    surface.move_to(col, bottom + 1);
    surface.line_to(col, bottom + l.tick);
    surface.text(col, bottom + l.tick + l.gap, tick_text(v, l.x_ticks.step, sep), Align::kCentre,
                 Align::kStart);
  }
  for (double v : l.y_ticks.values) {
    const int row = a.y + fy(map, v);
    surface.move_to(a.x - 2, row);
    surface.line_to(a.x - 1 - l.tick, row);
    surface.text(a.x - 1 - l.tick - l.gap, row, tick_text(v, l.y_ticks.step, sep), Align::kEnd,
                 Align::kCentre);
  }
  surface.text(a.x + a.w / 2, surface.height() - l.gap, kXTitle, Align::kCentre, Align::kEnd);
  surface.text(l.gap, a.y + a.h / 2, labels.y_title, Align::kCentre, Align::kStart, true);
  draw_legend(surface, l, spectra, nspec, labels);
  return drawn;
}

}  // namespace vibspec
