#include "core/spectrum/synthesis_error_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include "core/errors.h"
#include "core/spectrum/line_shape.h"
#include "core/spectrum/stored_double.h"

namespace vibspec {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr const char* kDifferenceOverflow =
    "Floating point overflow: the difference spectrum exceeds the range of double";

// A failing sample: the band by its place in the order of the sums (table 1, then table 2).
struct Fault {
  std::size_t band = kNone;
  std::size_t sample = kNone;
  std::string message;
  std::string control;  // the factor that caused it, when it is not the band's doing

  bool found() const { return band != kNone; }
  // Whether the plain loop meets this fault before other: by band, then by sample.
  bool before(const Fault& other) const {
    return band != other.band ? band < other.band : sample < other.sample;
  }
};

// One band as the checked blocks walk it.
struct Step {
  const Band* band;
  int table;
  double* y;
  bool zero_terms;
  const char* sum_overflow;
  std::size_t exponent_overflow;  // first_exponent_overflow of the band
  std::size_t samples;            // samples it is summed over: 1 for the last band when Edit1 or
                                  // Edit2 fails, as that error is raised after sample 0
  bool difference;                // y3_calc is formed after each of its samples
};

class CheckedBlocks {
 public:
  explicit CheckedBlocks(const Summation& sums) : sums_(sums), plan_(sums.plan()) {
    auto add = [&](const std::vector<Band>& bands, int table) {
      for (const Band& band : bands) {
        const bool last = table == 2 && &band == &bands.back();
        const bool first_sample_only = last && plan_.pending.after_first_sample;
        steps_.push_back({&band, table, table == 1 ? sums.y1() : sums.y2(),
                          table == 1 ? plan_.zero_terms1 : plan_.zero_terms2,
                          table == 1
                              ? "Floating point overflow: spectrum 1 exceeds the range of double"
                              : "Floating point overflow: spectrum 2 exceeds the range of double",
                          first_exponent_overflow(plan_, band),
                          first_sample_only ? std::size_t{1} : plan_.samples,
                          table == 2 && plan_.difference && !first_sample_only});
      }
    };
    add(plan_.bands1, 1);
    add(plan_.bands2, 2);
    // A band whose exponent fails somewhere fails for sure: the bands after it are never met.
    for (std::size_t k = 0; k < steps_.size(); ++k) {
      if (steps_[k].exponent_overflow < steps_[k].samples) {
        steps_.resize(k + 1);
        break;
      }
    }
  }

  const Step& step(std::size_t k) const { return steps_[k]; }

  // The whole of block b as run_block does it, stopping at the block's first fault in the plain
  // loop's order, and pausing as it does; a block that pause stops reports no fault, as the
  // command is being cancelled. The block's y range is valid only when no block has a fault.
  Fault run_block(std::size_t b, YRange& range, const BlockPause& pause) const {
    const std::size_t i0 = sums_.block_begin(b);
    const std::size_t i1 = sums_.block_end(b);
    sums_.lay_out(i0, i1);
    const std::size_t slice = bands_between_pauses(i1 - i0);
    long double largest1 = 0;  // of |y_calc| over the block, once spectrum 1 is complete
    for (std::size_t k = 0; k < steps_.size(); ++k) {
      if (k > 0 && k % slice == 0 && pause &&
          !pause(static_cast<double>(k) / static_cast<double>(steps_.size()))) {
        return {};
      }
      const Step& s = steps_[k];
      if (s.table == 2 && (k == 0 || steps_[k - 1].table == 1))
        largest1 = largest(sums_.y1(), i0, i1);
      const std::size_t end = std::min(i1, s.samples);
      Fault fault;
      if (i0 < end) fault = add_band(k, i0, end);
      if (s.difference) {
        const std::size_t checked_end = fault.found() ? fault.sample : end;
        const std::size_t j = first_difference_overflow(i0, checked_end, largest1);
        if (j != checked_end) fault = difference_fault(k, j);
      }
      if (fault.found()) return fault;
    }
    if (plan_.difference) sums_.form_difference(i0, i1);
    range = sums_.block_range(i0, i1);
    return {};
  }

 private:
  // Band k over samples i0..i1-1 with the checked kernel. A sample it stops at, and every sample
  // whose exponent fails, goes through the plain loop's own steps: gaus(), then the sum stored.
  Fault add_band(std::size_t k, std::size_t i0, std::size_t i1) const {
    const Step& s = steps_[k];
    const Band& band = *s.band;
    std::size_t i = i0;
    while (i < i1) {
      const std::size_t safe_end = std::clamp(s.exponent_overflow, i, i1);
      i = sums_.add_band<true>(s.y, band, i, safe_end, s.zero_terms);
      if (i == i1) break;
      try {
        const double g = gaus(sums_.x()[i], band.pkpos, plan_.params);
        s.y[i] = stored(static_cast<long double>(g) * band.inten + s.y[i], s.sum_overflow);
      } catch (const AppError& e) {
        return {k, i, e.what(), {}};
      }
      ++i;
    }
    return {};
  }

  // The difference at sample j lies beyond double. When one factor's term alone, scaled, lies
  // beyond it, that factor is the cause (e.g. Edit1 = 1E308), not the band being added.
  Fault difference_fault(std::size_t k, std::size_t j) const {
    const long double scale = plan_.scale;
    const std::string percent = std::to_string(static_cast<long long>(scale)) + " %";
    const int table = beyond_double(plan_.e1 * sums_.y1()[j] * scale / 100.0L)   ? 1
                      : beyond_double(plan_.e2 * sums_.y2()[j] * scale / 100.0L) ? 2
                                                                                 : 0;
    if (table == 0) return {k, j, kDifferenceOverflow, {}};
    return {k, j,
            "Floating point overflow: this factor times the scaling of " + percent +
                " times spectrum " + std::to_string(table) +
                " exceeds the range of double in the difference spectrum",
            table == 1 ? "Edit1" : "Edit2"};
  }

  static long double largest(const double* y, std::size_t i0, std::size_t i1) {
    double m = 0;
    for (std::size_t i = i0; i < i1; ++i) m = std::max(m, std::fabs(y[i]));
    return m;
  }

  // The first sample in i0..i1-1 where the difference, formed as the plain loop forms it after
  // each band of spectrum 2, lies beyond double; i1 when there is none. A bound from the largest
  // magnitudes in the block spares the check where the difference cannot come near: the four
  // extended roundings of the formula add far less than the margin of 2^-56.
  std::size_t first_difference_overflow(std::size_t i0, std::size_t i1,
                                        long double largest1) const {
    const long double e1 = plan_.e1, e2 = plan_.e2, scale = plan_.scale;
    const long double bound =
        (std::fabs(e1) * largest1 + std::fabs(e2) * largest(sums_.y2(), i0, i1)) *
        std::fabs(scale) / 100.0L;
    if (bound * (1.0L + 0x1p-56L) < kDoubleOverflow) return i1;
    const double* y1 = sums_.y1();
    const double* y2 = sums_.y2();
    for (std::size_t i = i0; i < i1; ++i) {
      if (beyond_double((e1 * y1[i] + e2 * y2[i]) * scale / 100.0L)) return i;
    }
    return i1;
  }

  const Summation& sums_;
  const SummationPlan& plan_;
  std::vector<Step> steps_;
};

}  // namespace

std::size_t first_exponent_overflow(const SummationPlan& plan, const Band& band) {
  const LineShape& shape = *plan.shape;
  const long double p = band.pkpos;
  auto x = [&](std::size_t i) {
    return static_cast<long double>(plan.grid.at(static_cast<std::int64_t>(i)));
  };
  auto fails = [&](std::size_t i) { return beyond_double(shape.gauss_exponent(x(i) - p)); };
  if (fails(0)) return 0;
  // The samples before the centre are closer to it than sample 0; past it the distance grows.
  const long double direction = plan.grid.delta < 0 ? -1.0L : 1.0L;
  const std::size_t centre =
      partition_point(0, plan.samples, [&](std::size_t i) { return direction * (x(i) - p) < 0; });
  return partition_point(centre, plan.samples, [&](std::size_t i) { return !fails(i); });
}

std::vector<YRange> sum_in_error_order(const Summation& sums, unsigned threads,
                                       ProgressMeter& meter) {
  const CheckedBlocks blocks(sums);
  std::vector<YRange> ranges(sums.block_count());
  std::vector<Fault> faults(ranges.size());
  run_blocks(
      ranges.size(), threads,
      [&](std::size_t b, const BlockPause& pause) {
        faults[b] = blocks.run_block(b, ranges[b], pause);
      },
      &meter);
  const auto first = std::min_element(faults.begin(), faults.end(),
                                      [](const Fault& a, const Fault& b) { return a.before(b); });
  if (first != faults.end() && first->found()) {
    if (!first->control.empty()) throw FloatError(first->control + ": " + first->message);
    const Step& s = blocks.step(first->band);
    throw RowError(row_name(s.table, s.band->row) + ": " + first->message, s.table, s.band->row,
                   first->message);
  }
  if (sums.plan().pending.error) std::rethrow_exception(sums.plan().pending.error);
  return ranges;
}

}  // namespace vibspec
