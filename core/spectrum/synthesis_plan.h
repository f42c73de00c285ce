#pragma once

// Planning of one synthesis: every cell and control converted once, in the order a plain
// row-by-row loop would meet them, into the plan that the summation engines follow.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/controls.h"
#include "core/spectrum/line_shape.h"
#include "core/spectrum/synthesis_input.h"

namespace vibspec {

// "table 2, row 7": the place of a band in an error message.
std::string row_name(int table, int row);

// The sample grid: x_calc[i] = (k * delta) / N + dxmin with k = i + first, multiplied, divided
// and added in that order. It rises with i for a positive delta and falls for a negative one.
// first is 0 but for a grid extended below sample 0 (SynthesisInput::grid_cover).
struct Grid {
  double dxmin = 0;
  double delta = 0;
  long double n = 1;
  std::int64_t first = 0;

  double at(std::int64_t i) const {
    return static_cast<double>((static_cast<long double>(i + first) * delta) / n + dxmin);
  }
};

// The first i in [first, last) where pred(i) is false, pred being true on a prefix: e.g. the
// first sample at or past a band centre, found by bisection since the grid is monotonic.
template <class Pred>
std::size_t partition_point(std::size_t first, std::size_t last, Pred pred) {
  while (first < last) {
    const std::size_t mid = first + (last - first) / 2;
    if (pred(mid)) {
      first = mid + 1;
    } else {
      last = mid;
    }
  }
  return first;
}

// One mode as the sums use it, with the samples inside the Gaussian's cutoff.
struct Band {
  int row = 0;
  double pkpos = 0;
  double inten = 0;
  std::size_t lo = 0;  // samples lo..hi-1 lie closer to pkpos than the cutoff
  std::size_t hi = 0;
};

// A conversion error met in the rows after one that may fail somewhere on the grid. It ends the
// command only if every sample of the rows before it is summed without an error, as a plain loop
// would reach it only then.
struct PendingConversionError {
  std::exception_ptr error;         // none: every row was converted
  bool after_first_sample = false;  // Edit1 or Edit2: raised after sample 0 of the last band
};

// Everything the sums need, fixed before the samples are computed.
struct SummationPlan {
  Grid grid;
  std::size_t samples = 0;
  std::optional<LineShape> shape;  // none when no row was converted
  LineShapeParams params;
  std::vector<Band> bands1;  // rows of table 1 summed into y_calc, in table order
  std::vector<Band> bands2;  // rows of table 2 summed into y2_calc
  bool zero_terms1 = false;  // whether adding the Gaussian's zero can change a sum (sign of 0)
  bool zero_terms2 = false;
  bool difference = false;  // y3_calc is formed (table 2 has rows and Edit1, Edit2 converted)
  long double e1 = 0, e2 = 0, scale = 0;
  bool skip_dwarfed = false;  // leave samples where a Gaussian band cannot change the sum
  std::size_t chunk = 64;     // samples per bound of a Gaussian band, about a quarter of sigma
  bool redraw = false;
  bool range_all = false;  // y range over all three spectra
  double dxmin = 0, dxmax = 0;
  double gxmin = 0, gxmax = 0;
  SynthesisTexts texts;  // the import's new Xmin and Xmax

  // Some row may fail on the grid (a sum near the limits of double, a zero Lorentzian width on a
  // band, a Gaussian exponent beyond double): the sums must find the first error in the order of
  // the plain loop.
  bool error_order = false;
  PendingConversionError pending;
};

// Converts the ranges, the grid, the rows and the controls in the order the sums meet them.
// Throws the first error that needs no sample to be computed, unless a row before it may fail:
// that error is then left in pending, with error_order set.
SummationPlan plan_synthesis(const SynthesisInput& in, const Controls& controls);

}  // namespace vibspec
