#pragma once

// The sums for a plan in which some row may fail: the same samples as the fast path, and when a
// sample fails, the error that a plain loop (rows in table order, each over the whole grid) would
// meet first.

#include <cstddef>
#include <vector>

#include "core/spectrum/synthesis_kernel.h"
#include "core/spectrum/synthesis_plan.h"

namespace vibspec {

// gaus() forms the Gaussian exponent at every sample, whatever the shape, and fails where it lies
// beyond double. The exponent grows with |x - pkpos|, so it fails at the ends of the grid if
// anywhere: returns 0 when sample 0 fails, else the first failing sample past the band centre,
// else plan.samples.
std::size_t first_exponent_overflow(const SummationPlan& plan, const Band& band);

// Runs the blocks with the checked kernel. Throws the first error in the plain loop's order, as
// "table 1, row 4: Floating point overflow: spectrum 1 exceeds the range of double", or the plan's
// pending conversion error when every sample before it is summed; CancelledError on a cancel.
// Returns the y range of each block otherwise.
std::vector<YRange> sum_in_error_order(const Summation& sums, unsigned threads,
                                       ProgressMeter& meter);

}  // namespace vibspec
