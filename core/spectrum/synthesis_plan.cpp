#include "core/spectrum/synthesis_plan.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/read/num_text.h"
#include "core/spectrum/raman_intensity.h"
#include "core/spectrum/stored_double.h"

namespace vibspec {
namespace {

// Sums whose bound stays below this cannot come near the double range, whatever the rounding.
constexpr long double kSafeMagnitude = 1e300L;
// A data range of zero width (a single band position, e.g. carbon monoxide) is opened to this
// many cm-1 on either side of the band before the usual widening, so the band shows in full at
// the widths that the controls offer.
constexpr double kZeroRangeHalfWidth = 50.0;
constexpr const char* kRangeOverflow =
    "Floating point overflow: the data range exceeds the range of double";

std::string_view cell_text(const TextGrid& grid, int col, int row) {
  return row >= 0 && row < grid.row_count() ? grid.cell(col, row) : std::string_view{};
}

std::string column_name(const TextGrid& grid, int col) {
  const std::string_view header = cell_text(grid, col, 0);
  return header.empty() ? "column " + std::to_string(col) : std::string(header);
}

// A cell converted with its place in the message: "table 2, row 7, Frequencies: '****' is ...".
double cell_number(const TextGrid& grid, int table, int col, int row, char separator) {
  try {
    return text_to_number(cell_text(grid, col, row), separator);
  } catch (const ConversionError& e) {
    throw CellError(row_name(table, row) + ", " + column_name(grid, col) + ": " + e.what(), table,
                    row, col, std::string(cell_text(grid, col, row)));
  }
}

// A frequency cell times its table's scale factor; a factor of 1 gives the number as read.
double frequency(const TextGrid& grid, int table, int row, char separator, double scale) {
  const double read = cell_number(grid, table, 1, row, separator);
  return scale == 1.0 ? read
                      : stored(static_cast<long double>(read) * scale,
                               "Floating point overflow: a scaled frequency exceeds the range of "
                               "double");
}

// The first row whose frequency is not negative, for a data range without the imaginary modes;
// a cell that is no number ends the search there, so that its error is raised as usual. A table
// of imaginary modes only keeps its first row.
int first_real_mode(const TextGrid& grid, char separator) {
  const int last = grid.row_count() - 1;
  for (int r = 1; r <= last; ++r) {
    try {
      if (!(text_to_number(cell_text(grid, 1, r), separator) < 0)) return r;
    } catch (const ConversionError&) {
      return r;
    }
  }
  return 1;
}

// The Raman intensity of a band whose inten holds its activity; a mode so close to 0 cm-1 that
// its intensity has no double fails as its row.
double intensity_of(const RamanLaser& laser, int table, int row, const Band& band) {
  const long double intensity = raman_intensity(laser, band.pkpos, band.inten);
  if (beyond_double(intensity)) {
    const std::string reason =
        "Floating point overflow: the Raman intensity of this mode is too high for a double "
        "(frequency too close to 0)";
    throw RowError(row_name(table, row) + ": " + reason, table, row, reason);
  }
  return static_cast<double>(intensity);
}

// Extends the grid by whole samples at either end until it reaches cover's ends (see
// SynthesisInput::grid_cover); the samples of the grid as laid out keep their lattice points.
// More than kCoverShare times the planned samples is refused: a fit's range lies within what
// the grids of its factors cover, a few times the grid at most.
constexpr std::int64_t kCoverShare = 16;

void extend_grid(const GridCover& cover, SummationPlan& plan) {
  Grid& grid = plan.grid;
  const auto planned = static_cast<std::int64_t>(plan.samples);
  const std::int64_t last = planned - 1;
  const bool rising = grid.delta > 0;
  auto x = [&](std::int64_t k) {
    return static_cast<double>((static_cast<long double>(k) * grid.delta) / grid.n + grid.dxmin);
  };
  // Whether lattice point k lies at or beyond the cover's end on the side of sample 0, and on
  // the side of the last sample.
  auto reaches_start = [&](std::int64_t k) { return rising ? x(k) <= cover.lo : x(k) >= cover.hi; };
  auto reaches_end = [&](std::int64_t k) { return rising ? x(k) >= cover.hi : x(k) <= cover.lo; };
  const long double spacing = std::fabs(static_cast<long double>(grid.delta)) / grid.n;
  const long double most = static_cast<long double>(kCoverShare * planned);
  auto steps = [&](double from, double to) {
    const long double count = std::ceil(std::fabs(static_cast<long double>(to) - from) / spacing);
    if (!(count <= most)) {
      throw AppError("npoints: reaching " + number_to_text(cover.lo, '.') + " to " +
                     number_to_text(cover.hi, '.') + " cm-1 takes more than " +
                     std::to_string(kCoverShare) + " times the " + std::to_string(planned) +
                     " samples of the grid");
    }
    return static_cast<std::int64_t>(count);
  };
  std::int64_t k0 = 0;
  if (!reaches_start(0)) {
    k0 = -steps(x(0), rising ? cover.lo : cover.hi);
    while (!reaches_start(k0)) --k0;  // a rounding short of the end
  }
  std::int64_t k1 = last;
  if (!reaches_end(last)) {
    k1 = last + steps(x(last), rising ? cover.hi : cover.lo);
    while (!reaches_end(k1)) ++k1;
  }
  grid.first = k0;
  plan.samples = static_cast<std::size_t>(k1 - k0 + 1);
}

}  // namespace

std::string row_name(int table, int row) {
  return "table " + std::to_string(table) + ", row " + std::to_string(row);
}

SummationPlan plan_synthesis(const SynthesisInput& in, const Controls& controls) {
  const char sep = in.separator;
  const TextGrid& table1 = in.table1;
  const TextGrid& table2 = in.table2;
  const bool two = in.nspec == 2;
  const bool redraw = in.variant == SynthesisVariant::kRedraw;
  SummationPlan plan;

  // Data range: the first and the last mode row of each table, widened by a tenth at both ends.
  const int first1 = in.leave_out_imaginary ? first_real_mode(table1, sep) : 1;
  double dxmin = frequency(table1, 1, first1, sep, in.scale1);
  double dxmax = frequency(table1, 1, table1.row_count() - 1, sep, in.scale1);
  if (two) {
    const int first2 = in.leave_out_imaginary ? first_real_mode(table2, sep) : 1;
    const double first = frequency(table2, 2, first2, sep, in.scale2);
    if (first < dxmin) dxmin = first;
    const double last = frequency(table2, 2, table2.row_count() - 1, sep, in.scale2);
    if (last > dxmax) dxmax = last;
  }
  double delta = stored(static_cast<long double>(dxmax) - dxmin, kRangeOverflow);
  if (delta == 0) {
    dxmin = stored(dxmin - static_cast<long double>(kZeroRangeHalfWidth), kRangeOverflow);
    dxmax = stored(dxmax + static_cast<long double>(kZeroRangeHalfWidth), kRangeOverflow);
    delta = stored(static_cast<long double>(dxmax) - dxmin, kRangeOverflow);
  }
  dxmin = stored(dxmin - 0.1L * delta, kRangeOverflow);
  dxmax = stored(dxmax + 0.1L * delta, kRangeOverflow);
  plan.dxmin = dxmin;
  plan.dxmax = dxmax;

  // Plot x range of an import: 1.5 % margins, e.g. 141 and 759 for modes from 200 to 700 cm-1.
  if (!redraw) {
    const long double width = static_cast<long double>(dxmax) - dxmin;
    plan.gxmin = stored(dxmin - 0.015L * width, kRangeOverflow);
    plan.gxmax = stored(dxmax + 0.015L * width, kRangeOverflow);
    plan.texts.Xmin = number_to_text(plan.gxmin, sep);
    plan.texts.Xmax = number_to_text(plan.gxmax, sep);
  }

  // Sample grid.
  const int n = controls.npoints.value();
  if (n < 1) {
    throw AppError("npoints: " + std::to_string(n) +
                   " sample intervals; at least 1 is needed for a spectrum");
  }
  if (n > controls.npoints.MaxValue) {
    throw AppError("npoints: " + std::to_string(n) + " sample intervals; at most " +
                   std::to_string(controls.npoints.MaxValue) + " fit in memory");
  }
  plan.redraw = redraw;
  plan.range_all = two;
  plan.samples = static_cast<std::size_t>(n) + 1;
  plan.grid.dxmin = dxmin;
  plan.grid.delta = stored(static_cast<long double>(dxmax) - dxmin, kRangeOverflow);
  plan.grid.n = static_cast<long double>(n);
  stored((static_cast<long double>(n) * plan.grid.delta) / plan.grid.n + dxmin, kRangeOverflow);
  if (in.grid_cover) extend_grid(*in.grid_cover, plan);

  // Plot x range of a redraw, converted once the grid is laid out.
  if (redraw) {
    plan.gxmin = named_number(controls.Xmin, "Xmin", sep);
    plan.gxmax = named_number(controls.Xmax, "Xmax", sep);
  }

  // Rows summed: all of table 1 except on the first import, where the rows just read count;
  // table 2 on an import into slot 2 (the rows just read) and on a redraw with two spectra.
  const int n_freq = std::max(in.n_freq, 0);
  const int rows1 = !redraw && in.nspec != 2 ? n_freq : table1.row_count() - 1;
  const int rows2 = !two ? 0 : redraw ? table2.row_count() - 1 : n_freq;

  // Walk the rows in the order the sums meet them, converting each cell once. An error that
  // needs no sample to be computed is raised here when nothing met earlier could have failed;
  // once a row might fail somewhere on the grid, it waits in pending for the sums.
  const double x_first = plan.grid.at(0);
  const double x_last = plan.grid.at(static_cast<std::int64_t>(plan.samples) - 1);
  const long double direction = plan.grid.delta < 0 ? -1.0L : 1.0L;
  bool& careful = plan.error_order;
  PendingConversionError& pending = plan.pending;
  long double bound1 = 0, bound2 = 0;
  auto walk = [&](const TextGrid& grid, int table, int rows, std::vector<Band>& bands,
                  long double& bound) {
    for (int r = 1; r <= rows; ++r) {
      Band band;
      band.row = r;
      auto wait_or_throw = [&] {
        if (!careful) throw;
        pending.error = std::current_exception();
        return false;
      };
      try {
        // The intensity of a scaled spectrum is that of its scaled frequency.
        band.pkpos = frequency(grid, table, r, sep, table == 1 ? in.scale1 : in.scale2);
        band.inten = cell_number(grid, table, 5, r, sep);
        if (in.raman_intensity) band.inten = intensity_of(*in.raman_intensity, table, r, band);
      } catch (const ConversionError&) {
        return wait_or_throw();
      } catch (const RowError&) {
        return wait_or_throw();
      }
      // An imaginary mode (a transition state's reaction coordinate) is printed as a negative
      // frequency; left out, it adds nothing to the spectrum.
      if (in.leave_out_imaginary && band.pkpos < 0) continue;
      if (!plan.shape) {
        // The line shape's first evaluation: widths, exponent and selector, in that order.
        plan.params = line_shape_params(controls, sep);
        gaus(x_first, band.pkpos, plan.params);  // raises a zero width or a bad selector
        plan.shape.emplace(plan.params);
      }
      const LineShape& shape = *plan.shape;
      const long double p = band.pkpos;
      bool unsafe = false;
      // The exponent is largest at an end of the grid.
      for (double x : {x_first, x_last}) {
        if (beyond_double(shape.gauss_exponent(static_cast<long double>(x) - p))) unsafe = true;
      }
      auto offset = [&](std::size_t i) {
        return direction *
               (static_cast<long double>(plan.grid.at(static_cast<std::int64_t>(i))) - p);
      };
      if (plan.params.sigma2 == 0 && shape.selection() != 0) {
        const std::size_t k =
            partition_point(0, plan.samples, [&](std::size_t i) { return offset(i) < 0; });
        if (k < plan.samples && plan.grid.at(static_cast<std::int64_t>(k)) == band.pkpos)
          unsafe = true;
      }
      if (in.skip_gaussian_tails) {
        const long double cutoff = shape.gauss_cutoff();
        band.lo =
            partition_point(0, plan.samples, [&](std::size_t i) { return offset(i) <= -cutoff; });
        band.hi = std::max(band.lo, partition_point(0, plan.samples, [&](std::size_t i) {
                             return offset(i) < cutoff;
                           }));
      } else {
        band.lo = 0;
        band.hi = plan.samples;
      }
      bound += std::fabs(static_cast<long double>(band.inten)) * shape.peak_bound();
      if (!(bound < kSafeMagnitude)) unsafe = true;
      bands.push_back(band);
      if (table == 2 && bands.size() == 1) {
        // Edit1 and Edit2 are read at the first sample of the first band of spectrum 2, as the
        // extended factors of the difference.
        try {
          plan.e1 = named_long_double(controls.Edit1, "Edit1", sep);
          plan.e2 = named_long_double(controls.Edit2, "Edit2", sep);
        } catch (const ConversionError&) {
          if (!careful && !unsafe) throw;
          careful = true;
          pending.error = std::current_exception();
          pending.after_first_sample = true;
          return false;
        }
        plan.scale = controls.SpinEdit2.value();
        plan.difference = true;
      }
      if (table == 2) {
        const long double bound3 = (std::fabs(plan.e1) * bound1 + std::fabs(plan.e2) * bound2) *
                                   std::fabs(plan.scale) / 100.0L;
        if (!(bound3 < kSafeMagnitude)) unsafe = true;
      }
      if (unsafe) careful = true;
    }
    return true;
  };
  if (walk(table1, 1, rows1, plan.bands1, bound1)) walk(table2, 2, rows2, plan.bands2, bound2);

  // A +0 from the far tails leaves every sum as it is unless a sum can be -0, which takes a
  // negative term: a negative Gaussian width or intensity.
  if (plan.shape) {
    const bool negative_zero = std::signbit(plan.shape->gauss_zero());
    auto any_negative = [](const std::vector<Band>& bands) {
      return std::any_of(bands.begin(), bands.end(),
                         [](const Band& b) { return std::signbit(b.inten); });
    };
    plan.zero_terms1 = negative_zero || any_negative(plan.bands1);
    plan.zero_terms2 = negative_zero || any_negative(plan.bands2);
  }

  if (plan.shape && in.skip_gaussian_tails) {
    const long double spacing = std::fabs(static_cast<long double>(plan.grid.delta)) / n;
    const long double quarter = std::fabs(static_cast<long double>(plan.params.sigma)) / 4;
    const long double samples = spacing > 0 ? quarter / spacing : 512.0L;
    plan.chunk = static_cast<std::size_t>(std::clamp(samples, 16.0L, 512.0L));
    plan.skip_dwarfed = true;
  }
  return plan;
}

}  // namespace vibspec
