#include "core/synthesis.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/line_shape.h"
#include "core/num_text.h"
#include "core/ports.h"

namespace vibspec {
namespace {

// The smallest extended magnitude that rounds to infinity as a double.
constexpr long double kDoubleOverflow = 0x1.fffffffffffff8p1023L;
// Samples per block of work: the grid and the three spectra of one block stay in the cache while
// every band is added to them.
constexpr std::size_t kBlock = 4096;
// Sums whose bound stays below this cannot come near the double range, whatever the rounding.
constexpr long double kSafeMagnitude = 1e300L;
// A data range of zero width (a single band position, e.g. carbon monoxide) is opened to this
// many cm-1 on either side of the band before the usual widening, so the band shows in full at
// the widths that the controls offer.
constexpr double kZeroRangeHalfWidth = 50.0;
// The y range search starts from these, so a range without samples shows as such.
constexpr double kRangeStart = 1e14;

double stored(long double v, const std::string& what) {
  if (std::fabs(v) >= kDoubleOverflow) throw FloatError("Floating point overflow: " + what);
  return static_cast<double>(v);
}

const std::string& cell_text(const TextGrid& grid, int col, int row) {
  static const std::string kEmpty;
  return row >= 0 && row < grid.row_count() ? grid.cell(col, row) : kEmpty;
}

std::string column_name(const TextGrid& grid, int col) {
  const std::string& header = cell_text(grid, col, 0);
  return header.empty() ? "column " + std::to_string(col) : header;
}

std::string row_name(int table, int row) {
  return "table " + std::to_string(table) + ", row " + std::to_string(row);
}

// A cell converted with its place in the message: "table 2, row 7, Frequencies: '****' is ...".
double cell_number(const TextGrid& grid, int table, int col, int row, char separator) {
  try {
    return text_to_number(cell_text(grid, col, row), separator);
  } catch (const ConversionError& e) {
    throw ConversionError(row_name(table, row) + ", " + column_name(grid, col) + ": " + e.what());
  }
}

double control_number(const std::string& text, const char* name, char separator) {
  try {
    return text_to_number(text, separator);
  } catch (const ConversionError& e) {
    throw ConversionError(std::string(name) + ": " + e.what());
  }
}

// The sample grid: x_calc[i] = (i * delta) / N + dxmin, multiplied, divided and added in that
// order. It rises with i for a positive delta and falls for a negative one.
struct Grid {
  double dxmin = 0;
  double delta = 0;
  long double n = 1;

  double at(std::int64_t i) const {
    return static_cast<double>((static_cast<long double>(i) * delta) / n + dxmin);
  }
};

// The first i in [0, count) where pred(i) is false, pred being true on a prefix.
template <class Pred>
std::size_t partition_point(std::size_t count, Pred pred) {
  std::size_t lo = 0, hi = count;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (pred(mid)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// One mode as the sums use it, with the samples inside the Gaussian's cutoff.
struct Band {
  int row = 0;
  double pkpos = 0;
  double inten = 0;
  std::size_t lo = 0;  // samples lo..hi-1 lie closer to pkpos than the cutoff
  std::size_t hi = 0;
};

// Reports progress from the calling thread at most about 32 times, and remembers a cancel.
class ProgressMeter {
 public:
  explicit ProgressMeter(Progress* progress) : progress_(progress) {}
  void report(double fraction) {
    if (progress_ == nullptr || cancelled_ || fraction < next_) return;
    next_ = fraction + 1.0 / 32;
    if (!progress_->advance(std::min(fraction, 1.0))) cancelled_ = true;
  }
  bool cancelled() const { return cancelled_; }
  void throw_if_cancelled() const {
    if (cancelled_) throw CancelledError();
  }

 private:
  Progress* progress_;
  double next_ = 0;
  bool cancelled_ = false;
};

// Runs work(b) for every block b in [0, count) on the calling thread and up to threads - 1
// helpers. Blocks are independent, so the result does not depend on which thread runs which.
// Progress is reported from the calling thread between its blocks.
template <class Work>
void run_blocks(std::size_t count, unsigned threads, const Work& work, ProgressMeter* meter) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stop{false};
  auto worker = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const std::size_t b = next.fetch_add(1);
      if (b >= count) return;
      work(b);
      done.fetch_add(1);
    }
  };
  std::vector<std::jthread> helpers;
  const std::size_t wanted = std::min<std::size_t>(threads, count);
  for (std::size_t t = 1; t < wanted; ++t) {
    try {
      helpers.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // fewer threads, same result
    }
  }
  while (!stop.load(std::memory_order_relaxed)) {
    const std::size_t b = next.fetch_add(1);
    if (b >= count) break;
    work(b);
    done.fetch_add(1);
    if (meter != nullptr) {
      meter->report(static_cast<double>(done.load()) / static_cast<double>(count));
      if (meter->cancelled()) stop = true;
    }
  }
  for (auto& helper : helpers) helper.join();
  if (meter != nullptr) meter->throw_if_cancelled();
}

// Smallest and largest sample as the y range search meets them: a value replaces the current one
// only when strictly beyond it, so the first of equal values stays.
struct YRange {
  double lo = kRangeStart;
  double hi = -kRangeStart;
  void add(double v) {
    if (lo > v) lo = v;
    if (hi < v) hi = v;
  }
};

// Everything the sums need, fixed before the samples are computed.
struct Plan {
  Grid grid;
  std::size_t samples = 0;
  std::optional<LineShape> shape;
  LineShapeParams params;
  std::vector<Band> bands1;  // rows of table 1 summed into y_calc, in table order
  std::vector<Band> bands2;  // rows of table 2 summed into y2_calc
  bool zero_terms1 = false;  // whether adding the Gaussian's zero can change a sum (sign of 0)
  bool zero_terms2 = false;
  bool difference = false;  // y3_calc is formed (table 2 has rows)
  long double e1 = 0, e2 = 0, scale = 0;
  bool skip_dwarfed = false;  // leave samples where a Gaussian band cannot change the sum
  std::size_t chunk = 64;     // samples per bound of a Gaussian band, about a quarter of sigma
  bool redraw = false;
  bool range_all = false;  // y range over all three spectra
  double gxmin = 0, gxmax = 0;
};

class Summation {
 public:
  Summation(const Plan& plan, Spectra& out)
      : plan_(plan),
        x_(out.x_calc.data()),
        y1_(out.y_calc.data()),
        y2_(out.y2_calc.data()),
        y3_(out.y3_calc.data()) {}

  std::size_t block_count() const { return (plan_.samples + kBlock - 1) / kBlock; }

  // The whole of one block: grid, both spectra band after band, the difference and the block's
  // part of the y range.
  void run_block(std::size_t b, YRange& range) const {
    const std::size_t i0 = b * kBlock;
    const std::size_t i1 = std::min(i0 + kBlock, plan_.samples);
    lay_out(i0, i1);
    for (const Band& band : plan_.bands1) add_band(y1_, band, i0, i1, plan_.zero_terms1);
    for (const Band& band : plan_.bands2) add_band(y2_, band, i0, i1, plan_.zero_terms2);
    if (plan_.difference) form_difference(i0, i1);
    range = block_range(i0, i1);
  }

  void lay_out(std::size_t i0, std::size_t i1) const {
    for (std::size_t i = i0; i < i1; ++i) {
      x_[i] = plan_.grid.at(static_cast<std::int64_t>(i));
      y1_[i] = 0;
      y2_[i] = 0;
      y3_[i] = 0;
    }
  }

  void add_band(double* y, const Band& band, std::size_t i0, std::size_t i1,
                bool zero_terms) const {
    const LineShape& shape = *plan_.shape;
    const long double p = band.pkpos;
    const long double w = band.inten;
    const std::size_t lo = std::clamp(band.lo, i0, i1);
    const std::size_t hi = std::clamp(band.hi, lo, i1);
    const double zero = shape.gauss_zero();
    switch (shape.selection()) {
      case 0: {
        if (zero_terms) {
          // Far out the band adds exactly its zero; that can still turn a -0 sum into +0.
          const long double t0 = static_cast<long double>(zero) * w;
          for (std::size_t i = i0; i < lo; ++i) y[i] = static_cast<double>(t0 + y[i]);
          for (std::size_t i = hi; i < i1; ++i) y[i] = static_cast<double>(t0 + y[i]);
        }
        // Where the bands added before dwarf this one, its term cannot change the sum: a term
        // of at most 2^-58 of a nonzero double moves it by less than half a unit in the last
        // place, so the sum rounds back to itself. A bound of the band over a short chunk of
        // samples, formed with one exponential, tells where that holds.
        const long double scale = std::fabs(w) * 0x1p58L;
        for (std::size_t c0 = lo; c0 < hi; c0 += plan_.chunk) {
          const std::size_t c1 = std::min(c0 + plan_.chunk, hi);
          const long double da = static_cast<long double>(x_[c0]) - p;
          const long double db = static_cast<long double>(x_[c1 - 1]) - p;
          long double threshold = 0;
          if (plan_.skip_dwarfed && ((da > 0 && db > 0) || (da < 0 && db < 0))) {
            threshold = shape.gauss_bound(std::min(std::fabs(da), std::fabs(db))) * scale;
          }
          for (std::size_t i = c0; i < c1; ++i) {
            if (threshold > 0 && std::fabs(static_cast<long double>(y[i])) >= threshold) continue;
            const double g = shape.gauss(static_cast<long double>(x_[i]) - p);
            y[i] = static_cast<double>(static_cast<long double>(g) * w + y[i]);
          }
        }
        break;
      }
      case 1:
        for (std::size_t i = i0; i < i1; ++i) {
          const double g = shape.lorentz(static_cast<long double>(x_[i]) - p);
          y[i] = static_cast<double>(static_cast<long double>(g) * w + y[i]);
        }
        break;
      default: {
        auto add = [&](std::size_t from, std::size_t to, bool tail) {
          for (std::size_t i = from; i < to; ++i) {
            const long double d = static_cast<long double>(x_[i]) - p;
            const double g = shape.mixed(tail ? zero : shape.gauss(d), d);
            y[i] = static_cast<double>(static_cast<long double>(g) * w + y[i]);
          }
        };
        add(i0, lo, true);
        add(lo, hi, false);
        add(hi, i1, true);
        break;
      }
    }
  }

  void form_difference(std::size_t i0, std::size_t i1) const {
    const long double e1 = plan_.e1, e2 = plan_.e2, scale = plan_.scale;
    for (std::size_t i = i0; i < i1; ++i) {
      y3_[i] = static_cast<double>((e1 * y1_[i] + e2 * y2_[i]) * scale / 100.0L);
    }
  }

  YRange block_range(std::size_t i0, std::size_t i1) const {
    YRange range;
    for (std::size_t i = i0; i < i1; ++i) {
      if (plan_.redraw && !(plan_.gxmin < x_[i] && x_[i] < plan_.gxmax)) continue;
      range.add(y1_[i]);
      if (plan_.range_all) {
        range.add(y2_[i]);
        range.add(y3_[i]);
      }
    }
    return range;
  }

  double* x() const { return x_; }
  double* y1() const { return y1_; }
  double* y2() const { return y2_; }
  double* y3() const { return y3_; }

 private:
  const Plan& plan_;
  double* x_;
  double* y1_;
  double* y2_;
  double* y3_;
};

// What stopped the walk through the rows before every row was accepted.
struct Stop {
  std::exception_ptr error;         // the conversion error to raise once the rows before are summed
  bool after_first_sample = false;  // raised after sample 0 of the last band (Edit1, Edit2)
};

// The first error of one block in the row-by-row walk.
struct BlockError {
  std::size_t index = std::numeric_limits<std::size_t>::max();
  std::string message;
};

// Rows in which an error may arise: every band in table order over the whole grid, as the line
// shape is met sample by sample, so that the first error met is the one reported. Only inputs
// near the limits of double or a zero Lorentzian width exactly on a band get here.
void sum_row_by_row(const Plan& plan, const Summation& sums, const Stop& stop, unsigned threads,
                    ProgressMeter& meter) {
  const std::size_t blocks = sums.block_count();
  run_blocks(
      blocks, threads,
      [&](std::size_t b) {
        const std::size_t i0 = b * kBlock;
        sums.lay_out(i0, std::min(i0 + kBlock, plan.samples));
      },
      nullptr);
  const double* x = sums.x();
  const std::size_t total = plan.bands1.size() + plan.bands2.size();
  std::size_t walked = 0;
  auto walk = [&](const std::vector<Band>& bands, int table, double* y, bool difference) {
    for (std::size_t k = 0; k < bands.size(); ++k) {
      const Band& band = bands[k];
      const bool last = table == 2 && k + 1 == bands.size();
      const bool first_sample_only = last && stop.after_first_sample;
      std::vector<BlockError> errors(blocks);
      auto sample = [&](std::size_t i) {
        const double g = gaus(x[i], band.pkpos, plan.params);
        y[i] = stored(static_cast<long double>(g) * band.inten + y[i],
                      table == 1 ? "spectrum 1 exceeds the range of double"
                                 : "spectrum 2 exceeds the range of double");
        if (difference && !first_sample_only) {
          sums.y3()[i] = stored((plan.e1 * sums.y1()[i] + plan.e2 * y[i]) * plan.scale / 100.0L,
                                "the difference spectrum exceeds the range of double");
        }
      };
      auto block = [&](std::size_t b) {
        const std::size_t i0 = b * kBlock;
        const std::size_t i1 = std::min(i0 + kBlock, plan.samples);
        for (std::size_t i = i0; i < i1; ++i) {
          try {
            sample(i);
          } catch (const AppError& e) {
            errors[b] = {i, e.what()};
            return;
          }
        }
      };
      if (first_sample_only) {
        try {
          sample(0);
        } catch (const AppError& e) {
          throw FloatError(row_name(table, band.row) + ": " + e.what());
        }
        std::rethrow_exception(stop.error);
      }
      run_blocks(blocks, threads, block, nullptr);
      const auto first = std::min_element(
          errors.begin(), errors.end(),
          [](const BlockError& a, const BlockError& b) { return a.index < b.index; });
      if (first != errors.end() && first->index != std::numeric_limits<std::size_t>::max()) {
        throw FloatError(row_name(table, band.row) + ": " + first->message);
      }
      meter.report(static_cast<double>(++walked) / static_cast<double>(total));
      meter.throw_if_cancelled();
    }
  };
  walk(plan.bands1, 1, sums.y1(), false);
  if (stop.error && !stop.after_first_sample && plan.bands2.empty()) {
    std::rethrow_exception(stop.error);
  }
  walk(plan.bands2, 2, sums.y2(), plan.difference);
  if (stop.error) std::rethrow_exception(stop.error);
}

// Sizes a sample array for n samples, keeping its buffer when it is large enough; a buffer too
// small is let go before the new one is taken, so the two never coexist.
void fit(std::vector<double>& v, std::size_t n) {
  if (v.capacity() < n) std::vector<double>().swap(v);
  v.resize(n);
}

}  // namespace

void synthesize(const SynthesisInput& in, const Controls& controls, Spectra& out,
                SynthesisTexts& texts, Progress* progress) {
  const char sep = in.separator;
  const TextGrid& table1 = in.table1;
  const TextGrid& table2 = in.table2;
  const bool two = in.nspec == 2;
  const bool redraw = in.variant == SynthesisVariant::kRedraw;

  // Data range: the first and the last mode row of each table, widened by a tenth at both ends.
  double dxmin = cell_number(table1, 1, 1, 1, sep);
  double dxmax = cell_number(table1, 1, 1, table1.row_count() - 1, sep);
  if (two) {
    const double first = cell_number(table2, 2, 1, 1, sep);
    if (first < dxmin) dxmin = first;
    const double last = cell_number(table2, 2, 1, table2.row_count() - 1, sep);
    if (last > dxmax) dxmax = last;
  }
  const std::string range_overflow = "the data range exceeds the range of double";
  double delta = stored(static_cast<long double>(dxmax) - dxmin, range_overflow);
  if (delta == 0) {
    dxmin = stored(dxmin - static_cast<long double>(kZeroRangeHalfWidth), range_overflow);
    dxmax = stored(dxmax + static_cast<long double>(kZeroRangeHalfWidth), range_overflow);
    delta = stored(static_cast<long double>(dxmax) - dxmin, range_overflow);
  }
  dxmin = stored(dxmin - 0.1L * delta, range_overflow);
  dxmax = stored(dxmax + 0.1L * delta, range_overflow);

  // Plot x range of an import: 1.5 % margins, e.g. 141 and 759 for modes from 200 to 700 cm-1.
  double gxmin = 0, gxmax = 0;
  SynthesisTexts new_texts;
  if (!redraw) {
    const long double width = static_cast<long double>(dxmax) - dxmin;
    gxmin = stored(dxmin - 0.015L * width, range_overflow);
    gxmax = stored(dxmax + 0.015L * width, range_overflow);
    new_texts.Xmin = number_to_text(gxmin, sep);
    new_texts.Xmax = number_to_text(gxmax, sep);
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
  Plan plan;
  plan.redraw = redraw;
  plan.range_all = two;
  plan.samples = static_cast<std::size_t>(n) + 1;
  plan.grid.dxmin = dxmin;
  plan.grid.delta = stored(static_cast<long double>(dxmax) - dxmin, range_overflow);
  plan.grid.n = static_cast<long double>(n);
  stored((static_cast<long double>(n) * plan.grid.delta) / plan.grid.n + dxmin, range_overflow);

  // Plot x range of a redraw, converted once the grid is laid out.
  if (redraw) {
    gxmin = control_number(controls.Xmin, "Xmin", sep);
    gxmax = control_number(controls.Xmax, "Xmax", sep);
  }
  plan.gxmin = gxmin;
  plan.gxmax = gxmax;

  // Rows summed: all of table 1 except on the first import, where the rows just read count;
  // table 2 on an import into slot 2 (the rows just read) and on a redraw with two spectra.
  const int n_freq = std::max(in.n_freq, 0);
  const int rows1 = !redraw && in.nspec != 2 ? n_freq : table1.row_count() - 1;
  const int rows2 = !two ? 0 : redraw ? table2.row_count() - 1 : n_freq;

  // Walk the rows in the order the sums meet them, converting each cell once. An error that
  // needs no sample to be computed is raised here when nothing met earlier could have failed;
  // once a row might fail somewhere on the grid, the sums go row by row to find the first error.
  const double x_first = plan.grid.at(0);
  const double x_last = plan.grid.at(n);
  const long double direction = plan.grid.delta < 0 ? -1.0L : 1.0L;
  bool careful = false;
  Stop stop;
  long double bound1 = 0, bound2 = 0;
  auto walk = [&](const TextGrid& grid, int table, int rows, std::vector<Band>& bands,
                  long double& bound) {
    for (int r = 1; r <= rows; ++r) {
      Band band;
      band.row = r;
      try {
        band.pkpos = cell_number(grid, table, 1, r, sep);
        band.inten = cell_number(grid, table, 5, r, sep);
      } catch (const ConversionError&) {
        if (!careful) throw;
        stop.error = std::current_exception();
        return false;
      }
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
        if (shape.gauss_exponent(static_cast<long double>(x) - p) >= kDoubleOverflow) unsafe = true;
      }
      auto offset = [&](std::size_t i) {
        return direction *
               (static_cast<long double>(plan.grid.at(static_cast<std::int64_t>(i))) - p);
      };
      if (plan.params.sigma2 == 0 && shape.selection() != 0) {
        const std::size_t k =
            partition_point(plan.samples, [&](std::size_t i) { return offset(i) < 0; });
        if (k < plan.samples && plan.grid.at(static_cast<std::int64_t>(k)) == band.pkpos)
          unsafe = true;
      }
      if (in.skip_gaussian_tails) {
        const long double cutoff = shape.gauss_cutoff();
        band.lo =
            partition_point(plan.samples, [&](std::size_t i) { return offset(i) <= -cutoff; });
        band.hi = std::max(band.lo, partition_point(plan.samples, [&](std::size_t i) {
                             return offset(i) < cutoff;
                           }));
      } else {
        band.lo = 0;
        band.hi = plan.samples;
      }
      bound += std::fabs(static_cast<long double>(band.inten)) * shape.peak_bound();
      if (!(bound < kSafeMagnitude)) unsafe = true;
      bands.push_back(band);
      if (table == 2 && r == 1) {
        // Edit1 and Edit2 are read at the first sample of the first band of spectrum 2.
        try {
          plan.e1 = control_number(controls.Edit1, "Edit1", sep);
          plan.e2 = control_number(controls.Edit2, "Edit2", sep);
        } catch (const ConversionError&) {
          if (!careful && !unsafe) throw;
          careful = true;
          stop.error = std::current_exception();
          stop.after_first_sample = true;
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

  // The samples.
  fit(out.x_calc, plan.samples);
  fit(out.y_calc, plan.samples);
  fit(out.y2_calc, plan.samples);
  fit(out.y3_calc, plan.samples);
  const unsigned threads = in.threads > 0 ? static_cast<unsigned>(in.threads)
                                          : std::max(1u, std::thread::hardware_concurrency());
  Summation sums(plan, out);
  ProgressMeter meter(progress);
  const std::size_t blocks = sums.block_count();
  std::vector<YRange> ranges(blocks);
  if (careful) {
    sum_row_by_row(plan, sums, stop, threads, meter);
    run_blocks(
        blocks, threads,
        [&](std::size_t b) {
          const std::size_t i0 = b * kBlock;
          ranges[b] = sums.block_range(i0, std::min(i0 + kBlock, plan.samples));
        },
        nullptr);
  } else {
    run_blocks(
        blocks, threads, [&](std::size_t b) { sums.run_block(b, ranges[b]); }, &meter);
  }

  // y range, then the plot's with 1 % margins.
  YRange range;
  for (const YRange& part : ranges) {
    if (range.lo > part.lo) range.lo = part.lo;
    if (range.hi < part.hi) range.hi = part.hi;
  }
  const std::string y_overflow = "the y range exceeds the range of double";
  const long double height = static_cast<long double>(range.hi) - range.lo;
  out.gymin = stored(range.lo - 0.01L * height, y_overflow);
  out.gymax = stored(range.hi + 0.01L * height, y_overflow);
  if (out.gymin == out.gymax) {
    // Every sample considered has the same value, e.g. a molecule whose modes all have zero
    // IR intensity. Open the range around that value so the flat line can still be drawn.
    const long double half = range.lo == 0 ? 1.0L : 0.01L * std::fabs(range.lo);
    out.gymin = stored(range.lo - half, y_overflow);
    out.gymax = stored(range.hi + half, y_overflow);
  }
  out.dymin = range.lo;
  out.dymax = range.hi;
  out.dxmin = dxmin;
  out.dxmax = dxmax;
  out.gxmin = gxmin;
  out.gxmax = gxmax;
  if (!redraw) texts = std::move(new_texts);
}

}  // namespace vibspec
