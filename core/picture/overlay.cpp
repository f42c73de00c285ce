#include "core/picture/overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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

MeasuredTrace read_measured_trace(const std::string& path, Progress* progress) {
  MeasuredSpectrum m = read_measured_spectrum(path, progress);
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

std::optional<Overlay> plan_overlay(const Spectra& s, std::int32_t nspec,
                                    const MeasuredTrace* measured, Normalisation normalisation) {
  if (measured == nullptr && normalisation == Normalisation::kNone) return std::nullopt;
  if (nspec < 1 || s.x_calc.empty()) return std::nullopt;
  Overlay o;
  o.measured = measured;
  o.normalisation = normalisation;
  const double xlo = std::min(s.gxmin, s.gxmax);
  const double xhi = std::max(s.gxmin, s.gxmax);
  Extent extent;
  const bool with_area = normalisation == Normalisation::kArea;
  if (normalisation == Normalisation::kNone) {
    extent.take(s.dymin);
    extent.take(s.dymax);
  } else {
    const std::array<const std::vector<double>*, 3> traces{&s.y_calc, &s.y2_calc, &s.y3_calc};
    for (std::size_t t = 0; t < (nspec == 2 ? 3u : 1u); ++t) {
      const std::size_t count = std::min(s.x_calc.size(), traces[t]->size());
      const double* x = s.x_calc.data();
      const double* y = traces[t]->data();
      const TraceStats stats = trace_stats(x, y, count, xlo, xhi, false, with_area);
      o.scale[t] = factor_of(stats, normalisation);
      take_scaled(extent, stats, o.scale[t]);
    }
  }
  if (measured != nullptr) {
    const std::size_t count = std::min(measured->x.size(), measured->y.size());
    const TraceStats stats = trace_stats(measured->x.data(), measured->y.data(), count, xlo, xhi,
                                         measured->sticks, with_area);
    o.measured_scale = factor_of(stats, normalisation);
    take_scaled(extent, stats, o.measured_scale);
    // Sticks rise from zero.
    if (measured->sticks && extent.lo <= extent.hi) extent.take(0.0);
  }
  o.gymin = s.gymin;
  o.gymax = s.gymax;
  // Nothing beyond the computed range: the computed picture's own y range.
  if (!(extent.lo <= extent.hi) ||
      (normalisation == Normalisation::kNone && extent.lo == s.dymin && extent.hi == s.dymax)) {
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
