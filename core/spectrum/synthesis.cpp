// The synthesis of one command: the sample grid, both spectra, the difference and the ranges.
//
// Map of the synthesis files:
//   synthesis_plan.*         Planning and conversion. Reads every cell and control once, in the
//                            order a plain row-by-row loop would meet them, and fixes the ranges,
//                            the grid, the bands and what the sums may skip.
//   synthesis_kernel.*       The summation kernel. Blocks of kBlock samples spread over threads,
//                            every band added to a block before the next block is begun.
//   synthesis_error_order.*  The error-order engine. The same kernel with checks, so that a
//                            failing sample is found and the error reported is the one the plain
//                            loop would meet first.
//   synthesis.cpp            This file: runs one engine or the other and forms the y range.
//
// Which engine runs: planning adds up, band by band, a bound of each spectrum (intensity times
// the line shape's peak_bound) and of the difference. While every bound stays below
// kSafeMagnitude, no Gaussian exponent at either end of the grid lies beyond double and no zero
// Lorentzian width puts a band exactly on a sample, no sample can fail: the fast path runs
// (Summation::run). Otherwise the plan is marked error_order and sum_in_error_order runs; a
// conversion error of a later row (or of Edit1/Edit2, raised after the first sample of the first
// band of spectrum 2) then waits in the plan's pending error until the rows before it are summed.
// Both engines skip, for a Gaussian, the tails beyond gauss_cutoff (they add exactly the zero,
// which matters only to the sign of a zero sum: zero_terms) and the samples where the sum already
// dwarfs the band (skip_dwarfed); neither skip can hide an error or change a bit.

#include "core/spectrum/synthesis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "core/spectrum/stored_double.h"
#include "core/spectrum/synthesis_error_order.h"
#include "core/spectrum/synthesis_kernel.h"
#include "core/spectrum/synthesis_plan.h"

namespace vibspec {
namespace {

// Sizes a sample array for n samples, keeping its buffer when it is large enough; a buffer too
// small is let go before the new one is taken, so the two never coexist.
void fit(std::vector<double>& v, std::size_t n) {
  if (v.capacity() < n) std::vector<double>().swap(v);
  v.resize(n);
}

}  // namespace

bool synthesize(const SynthesisInput& in, const Controls& controls, Spectra& out,
                SynthesisTexts& texts, Progress* progress) {
  SummationPlan plan = plan_synthesis(in, controls);

  // An import whose samples are replaced later is summed over its first block only when that
  // decides its outcome. On the fast path no sum can fail (every bound stays below
  // kSafeMagnitude, so the y range below is finite), and the only outcome left to the samples is
  // an empty y range, which needs every sample to hold one and the same value v with v != 0 and
  // 0.99 v rounding back to v, i.e. |v| below the smallest normal double. If the first block
  // holds two values, the whole grid does too and lo < hi gives gymin <= lo < hi <= gymax; if it
  // holds a single v that is 0 or normal, either the grid holds two values or the range is opened
  // by 1 or by 1 % of |v|, which for a normal v moves both ends by more than half an ulp. The
  // same holds for the first block's own range, so out's y range is empty exactly when the full
  // one would be: never.
  const unsigned threads = in.threads > 0 ? static_cast<unsigned>(in.threads)
                                          : std::max(1u, std::thread::hardware_concurrency());
  ProgressMeter meter(progress);
  bool every_sample = plan.error_order || plan.redraw || !in.outcome_only;
  YRange range;
  for (;;) {
    const std::size_t count = every_sample ? plan.samples : std::min(plan.samples, kBlock);
    fit(out.x_calc, count);
    fit(out.y_calc, count);
    fit(out.y2_calc, count);
    fit(out.y3_calc, count);
    const Summation sums(plan, out);
    std::vector<YRange> ranges(1);
    if (!every_sample) {
      sums.run_block(0, ranges[0]);
    } else {
      ranges =
          plan.error_order ? sum_in_error_order(sums, threads, meter) : sums.run(threads, meter);
    }
    range = YRange();
    for (const YRange& part : ranges) {
      if (range.lo > part.lo) range.lo = part.lo;
      if (range.hi < part.hi) range.hi = part.hi;
    }
    if (every_sample || range.lo < range.hi || range.lo == 0 ||
        std::fabs(range.lo) >= std::numeric_limits<double>::min()) {
      break;
    }
    every_sample = true;
  }

  // y range, then the plot's with 1 % margins.
  constexpr const char* kYOverflow =
      "Floating point overflow: the y range exceeds the range of double";
  const long double height = static_cast<long double>(range.hi) - range.lo;
  out.gymin = stored(range.lo - 0.01L * height, kYOverflow);
  out.gymax = stored(range.hi + 0.01L * height, kYOverflow);
  if (out.gymin == out.gymax) {
    // Every sample considered has the same value, e.g. a molecule whose modes all have zero
    // IR intensity. Open the range around that value so the flat line can still be drawn.
    const long double half = range.lo == 0 ? 1.0L : 0.01L * std::fabs(range.lo);
    out.gymin = stored(range.lo - half, kYOverflow);
    out.gymax = stored(range.hi + half, kYOverflow);
  }
  out.dymin = range.lo;
  out.dymax = range.hi;
  out.dxmin = plan.dxmin;
  out.dxmax = plan.dxmax;
  out.gxmin = plan.gxmin;
  out.gxmax = plan.gxmax;
  auto keep_sticks = [](const std::vector<Band>& bands, std::vector<ModeStick>& sticks) {
    sticks.clear();
    for (const Band& b : bands) sticks.push_back({b.row, b.pkpos, b.inten});
  };
  keep_sticks(plan.bands1, out.sticks1);
  keep_sticks(plan.bands2, out.sticks2);
  if (!plan.redraw) texts = std::move(plan.texts);
  return out.x_calc.size() == plan.samples;
}

}  // namespace vibspec
