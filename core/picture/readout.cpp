#include "core/picture/readout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "core/read/num_text.h"

namespace vibspec {
namespace {

// A drag shorter than this many columns is a click.
constexpr int kMinDrag = 3;

// A grid point as text without the float noise of origin + k * step (1500.0000000000002): fixed
// notation to a thousandth of the step, trailing zeros dropped.
std::string grid_text(double value, double step, char separator) {
  std::string text = tick_text(value, step * 1e-3, separator);
  if (text.find(separator) != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == separator) text.pop_back();
  }
  return text == "-0" ? std::string("0") : text;
}

}  // namespace

double wavenumber_at(const Spectra& s, const PlotArea& area, int px) {
  // In 64 bits: a pointer far off the area, or an area as wide as an int, cannot overflow.
  std::int64_t column = std::int64_t{px} - area.x;
  if (area.mirrored) column = std::int64_t{area.w} - 1 - column;
  if (area.w <= 0) return s.gxmin;
  return s.gxmin + static_cast<double>(column) * (s.gxmax - s.gxmin) / area.w;
}

std::optional<std::size_t> sample_at(const Spectra& s, const PlotArea& area, int px) {
  const std::vector<double>& x = s.x_calc;
  if (x.empty() || px < area.x || px >= std::int64_t{area.x} + area.w) return std::nullopt;
  const double wanted = wavenumber_at(s, area, px);
  if (!std::isfinite(wanted)) return std::nullopt;
  // The grid rises from dxmin to dxmax; search it as it lies.
  const bool rising = x.back() >= x.front();
  auto above = rising ? std::lower_bound(x.begin(), x.end(), wanted)
                      : std::lower_bound(x.begin(), x.end(), wanted, std::greater<double>());
  std::size_t i = static_cast<std::size_t>(above - x.begin());
  if (i == x.size()) return x.size() - 1;
  if (i > 0 && std::abs(x[i - 1] - wanted) <= std::abs(x[i] - wanted)) --i;
  return i;
}

std::string readout_text(const Spectra& s, std::int32_t nspec, std::size_t i, char separator) {
  auto value = [&](const std::vector<double>& v) {
    return i < v.size() ? number_to_text(v[i], separator) : std::string("-");
  };
  std::string text = value(s.x_calc) + " cm-1   S1 = " + value(s.y_calc);
  if (nspec == 2) {
    text += "   S2 = " + value(s.y2_calc) + "   difference = " + value(s.y3_calc);
  }
  return text;
}

std::optional<std::pair<std::string, std::string>> zoom_range(const Spectra& s,
                                                              const PlotArea& area, int px1,
                                                              int px2, char separator) {
  if (std::abs(std::int64_t{px2} - px1) < kMinDrag || area.w <= 0 || s.gxmin == s.gxmax) {
    return std::nullopt;
  }
  double a = wavenumber_at(s, area, px1);
  double b = wavenumber_at(s, area, px2);
  if (a > b) std::swap(a, b);
  double grid_step = 0;
  if (s.x_calc.size() >= 2) {
    const double step = std::abs(s.x_calc[1] - s.x_calc[0]);
    const double origin = s.x_calc[0];
    if (step > 0 && std::isfinite(step)) {
      const double ra = origin + std::round((a - origin) / step) * step;
      const double rb = origin + std::round((b - origin) / step) * step;
      // A band narrower than one step keeps its own ends.
      if (ra < rb) {
        a = ra;
        b = rb;
        grid_step = step;
      }
    }
  }
  if (!std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
  // A grid finer than the normal doubles has no thousandth of its step to round to.
  if (grid_step * 1e-3 >= std::numeric_limits<double>::min()) {
    return std::make_pair(grid_text(a, grid_step, separator), grid_text(b, grid_step, separator));
  }
  return std::make_pair(number_to_text(a, separator), number_to_text(b, separator));
}

}  // namespace vibspec
