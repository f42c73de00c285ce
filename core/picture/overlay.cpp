#include "core/picture/overlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/message_text.h"
#include "core/picture/axes.h"
#include "core/read/measured_spectrum.h"

namespace vibspec {
namespace {

// The lowest and highest of the values taken.
struct Extent {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void take(double v) {
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
};

}  // namespace

std::optional<Normalisation> normalisation_from_name(std::string_view name) {
  if (name == "none") return Normalisation::kNone;
  if (name == "max") return Normalisation::kHighest;
  if (name == "area") return Normalisation::kArea;
  return std::nullopt;
}

std::string normalised_title(Normalisation normalisation) {
  switch (normalisation) {
    case Normalisation::kHighest:
      return "Intensity, each trace's highest point = 1";
    case Normalisation::kArea:
      return "Intensity, each trace's area = 1";
    case Normalisation::kNone:
      break;
  }
  return {};
}

MeasuredTrace read_measured_trace(const std::string& path, Progress* progress,
                                  const MeasuredChoice& choice) {
  MeasuredSpectrum m = read_measured_spectrum(path, progress, choice);
  if (m.x.empty()) throw IoError(file_name(path) + ": the file holds no spectrum points");
  // Absorbance rises where the sample absorbs, as the computed intensities do.
  if (m.y_unit == YUnit::kTransmittance) convert_to_absorbance(m);
  MeasuredTrace trace;
  trace.path = path;
  trace.label = m.title.empty() ? escaped(file_label(path)) : escaped(m.title);
  trace.x = std::move(m.x);
  trace.y = std::move(m.y);
  trace.sticks = m.sticks;
  trace.notes = std::move(m.notes);
  return trace;
}

std::optional<double> measured_at(const MeasuredTrace& trace, double x) {
  if (trace.sticks) return std::nullopt;
  const std::vector<double>& xs = trace.x;
  const std::vector<double>& ys = trace.y;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (xs[i] == x) return ys[i];
    if (i == 0) continue;
    const double a = xs[i - 1];
    const double b = xs[i];
    if ((a < x && x < b) || (b < x && x < a)) {
      return ys[i - 1] + (ys[i] - ys[i - 1]) * ((x - a) / (b - a));
    }
  }
  return std::nullopt;
}

namespace {

// What one pass over a trace finds between lo and hi: whether it has a point there, its lowest
// and highest value there and its area (see normalising_factor).
struct TraceStats {
  bool any = false;
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();
  double area = 0;
};

// The area only when it is asked for (with_area): it costs more than the extremes.
TraceStats trace_stats(const double* x, const double* y, std::size_t count, double lo, double hi,
                       bool sticks, bool with_area) {
  TraceStats t;
  bool previous_inside = false;
  for (std::size_t i = 0; i < count; ++i) {
    const bool inside = x[i] >= lo && x[i] <= hi;
    if (inside) {
      t.any = true;
      t.lowest = y[i] < t.lowest ? y[i] : t.lowest;
      t.highest = y[i] > t.highest ? y[i] : t.highest;
      if (with_area && sticks) {
        t.area += y[i];
      } else if (with_area && previous_inside) {
        t.area += 0.5 * (y[i] + y[i - 1]) * std::fabs(x[i] - x[i - 1]);
      }
    }
    previous_inside = inside;
  }
  return t;
}

double factor_of(const TraceStats& t, Normalisation normalisation) {
  if (normalisation == Normalisation::kNone || !t.any) return 1;
  const double value = normalisation == Normalisation::kHighest ? t.highest : t.area;
  if (!(value > 0)) return 1;
  const double factor = 1 / value;
  return std::isfinite(factor) ? factor : 1;
}

// Takes the scaled extent of a trace; factor is positive, so the ends stay the ends.
void take_scaled(Extent& extent, const TraceStats& t, double factor) {
  if (!t.any) return;
  extent.take(t.lowest * factor);
  extent.take(t.highest * factor);
}

}  // namespace

double normalising_factor(const double* x, const double* y, std::size_t count, double lo, double hi,
                          Normalisation normalisation, bool sticks) {
  if (normalisation == Normalisation::kNone) return 1;
  return factor_of(trace_stats(x, y, count, lo, hi, sticks, normalisation == Normalisation::kArea),
                   normalisation);
}

namespace {

bool drawn_in(const PictureLayout& layout, std::int32_t nspec, std::size_t t) {
  if (t == 0) return true;  // also after Reset All (nspec 0), as the plot draws it
  if (nspec != 2 || t > kDifferenceTrace) return false;
  return t != kDifferenceTrace || layout.difference;
}

std::vector<std::size_t> band_order(const PictureLayout& layout, std::int32_t nspec,
                                    bool measured) {
  std::vector<std::size_t> order;
  for (std::size_t t = 0; t <= kDifferenceTrace; ++t) {
    if (drawn_in(layout, nspec, t)) order.push_back(t);
  }
  if (measured && nspec >= 1) order.push_back(kMeasuredTrace);
  return order;
}

// The range of a band: its trace's extent and zero, with margins of 5 % of that height on
// either side, so that neighbouring bands keep a tenth of a band between their traces.
std::array<long double, 2> band_range(Extent e) {
  e.take(0.0);
  const long double height = static_cast<long double>(e.hi) - e.lo;
  long double lo = e.lo - 0.05L * height;
  long double hi = e.hi + 0.05L * height;
  // A trace that is zero throughout: a band around zero.
  if (static_cast<double>(lo) == static_cast<double>(hi)) {
    lo = -1;
    hi = 1;
  }
  return {lo, hi};
}

}  // namespace

bool trace_drawn(const std::optional<Overlay>& overlay, std::int32_t nspec, std::size_t t) {
  return drawn_in(overlay ? overlay->layout : PictureLayout{}, nspec, t);
}

std::vector<std::size_t> drawn_traces(const std::optional<Overlay>& overlay, std::int32_t nspec) {
  return band_order(overlay ? overlay->layout : PictureLayout{}, nspec,
                    overlay && overlay->measured != nullptr);
}

std::array<double, 2> trace_y_range(const Overlay& overlay, std::size_t t) {
  if (!overlay.layout.stacked || t > kMeasuredTrace) return {overlay.gymin, overlay.gymax};
  return {overlay.band_ymin[t], overlay.band_ymax[t]};
}

std::optional<std::size_t> trace_at_row(const std::optional<Overlay>& overlay, std::int32_t nspec,
                                        int height, int row) {
  if (!overlay || !overlay->layout.stacked || height <= 0 || row < 0 || row >= height) {
    return std::nullopt;
  }
  const std::vector<std::size_t> order = drawn_traces(overlay, nspec);
  if (order.empty()) return std::nullopt;
  const auto k = static_cast<std::size_t>(std::int64_t{row} * std::int64_t(order.size()) / height);
  return order[std::min(k, order.size() - 1)];
}

std::optional<Overlay> plan_overlay(const Spectra& s, std::int32_t nspec,
                                    const MeasuredTrace* measured, Normalisation normalisation,
                                    const PictureLayout& asked) {
  // One spectrum has no difference to leave out.
  PictureLayout layout = asked;
  if (nspec < 2) layout.difference = true;
  if (measured == nullptr && normalisation == Normalisation::kNone && layout == PictureLayout{}) {
    return std::nullopt;
  }
  if (nspec < 1 || s.x_calc.empty()) return std::nullopt;
  Overlay o;
  o.measured = measured;
  o.normalisation = normalisation;
  o.layout = layout;
  const double xlo = std::min(s.gxmin, s.gxmax);
  const double xhi = std::max(s.gxmin, s.gxmax);
  Extent extent;
  std::array<Extent, 4> own;  // each trace's, for its band
  const bool with_area = normalisation == Normalisation::kArea;
  // The computed range holds all three traces as they are: it serves unless one is left out,
  // scaled or given a band of its own.
  if (normalisation == Normalisation::kNone && layout.difference && !layout.stacked) {
    extent.take(s.dymin);
    extent.take(s.dymax);
  } else {
    const std::array<const std::vector<double>*, 3> traces{&s.y_calc, &s.y2_calc, &s.y3_calc};
    for (std::size_t t = 0; t <= kDifferenceTrace; ++t) {
      if (!drawn_in(layout, nspec, t)) continue;
      const std::size_t count = std::min(s.x_calc.size(), traces[t]->size());
      const double* x = s.x_calc.data();
      const double* y = traces[t]->data();
      const TraceStats stats = trace_stats(x, y, count, xlo, xhi, false, with_area);
      o.scale[t] = factor_of(stats, normalisation);
      take_scaled(extent, stats, o.scale[t]);
      take_scaled(own[t], stats, o.scale[t]);
    }
  }
  if (measured != nullptr) {
    const std::size_t count = std::min(measured->x.size(), measured->y.size());
    const TraceStats stats = trace_stats(measured->x.data(), measured->y.data(), count, xlo, xhi,
                                         measured->sticks, with_area);
    o.measured_scale = factor_of(stats, normalisation);
    take_scaled(extent, stats, o.measured_scale);
    take_scaled(own[kMeasuredTrace], stats, o.measured_scale);
    // Sticks rise from zero.
    if (measured->sticks && extent.lo <= extent.hi) extent.take(0.0);
  }
  if (layout.stacked) {
    const std::vector<std::size_t> order = band_order(layout, nspec, measured != nullptr);
    const auto n = static_cast<long double>(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::size_t t = order[k];
      const auto [lo, hi] = band_range(own[t]);
      // The whole height over n bands of this range, this band k from the top.
      const long double bottom = lo - (n - 1 - static_cast<long double>(k)) * (hi - lo);
      o.band_ymin[t] = static_cast<double>(bottom);
      o.band_ymax[t] = static_cast<double>(bottom + n * (hi - lo));
    }
    o.gymin = 0;
    o.gymax = static_cast<double>(order.size());
    return o;
  }
  o.gymin = s.gymin;
  o.gymax = s.gymax;
  // Nothing beyond the computed range: the computed picture's own y range.
  if (!(extent.lo <= extent.hi) || (normalisation == Normalisation::kNone && layout.difference &&
                                    extent.lo == s.dymin && extent.hi == s.dymax)) {
    return o;
  }
  // The same 1 % margins as the computed range, opened around a flat trace.
  const long double height = static_cast<long double>(extent.hi) - extent.lo;
  long double lo = extent.lo - 0.01L * height;
  long double hi = extent.hi + 0.01L * height;
  if (static_cast<double>(lo) == static_cast<double>(hi)) {
    const long double half = extent.lo == 0 ? 1.0L : 0.01L * std::fabs(extent.lo);
    lo = extent.lo - half;
    hi = extent.hi + half;
  }
  o.gymin = static_cast<double>(lo);
  o.gymax = static_cast<double>(hi);
  return o;
}

}  // namespace vibspec
