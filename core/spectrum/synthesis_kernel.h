#pragma once

// The summation kernel: the samples in blocks that stay in the cache, spread over threads, every
// band added to a block before the next block is begun.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/ports.h"
#include "core/spectrum/spectra.h"
#include "core/spectrum/synthesis_plan.h"

namespace vibspec {

// Samples per block of work: the grid and the three spectra of one block stay in the cache while
// every band is added to them.
inline constexpr std::size_t kBlock = 4096;

// The y range search starts from these, so a range without samples shows as such.
inline constexpr double kRangeStart = 1e14;

// Reports progress from the calling thread at most about 32 times as the share of the work grows,
// and remembers a cancel. keep_alive() tells the share again when long work has said nothing
// for a tenth of a second, so that a window can still answer its Cancel button.
class ProgressMeter {
 public:
  explicit ProgressMeter(Progress* progress) : progress_(progress) {}
  void report(double fraction) {
    if (progress_ == nullptr || cancelled_ || fraction < next_) return;
    next_ = fraction + 1.0 / 32;
    tell(std::min(fraction, 1.0));
  }
  void keep_alive() {
    if (progress_ == nullptr || cancelled_) return;
    if (std::chrono::steady_clock::now() - last_told_ >= std::chrono::milliseconds(100)) {
      tell(last_fraction_);
    }
  }
  bool cancelled() const { return cancelled_; }
  void throw_if_cancelled() const {
    if (cancelled_) throw CancelledError();
  }

 private:
  void tell(double fraction) {
    last_fraction_ = fraction;
    last_told_ = std::chrono::steady_clock::now();
    if (!progress_->advance(fraction)) cancelled_ = true;
  }

  Progress* progress_;
  double next_ = 0;
  double last_fraction_ = 0;
  std::chrono::steady_clock::time_point last_told_ = std::chrono::steady_clock::now();
  bool cancelled_ = false;
};

// Asked between slices of the bands of a long block with the share of the block done; false
// stops the block where it is (the command is being cancelled and its samples are let go).
using BlockPause = std::function<bool(double)>;

// Bands added to a block between two calls of its BlockPause: about 2^24 terms, a few hundredths
// of a second. A table of a million modes takes seconds a block, and a window that heard of the
// work only between blocks could not answer Cancel for that long.
inline constexpr std::size_t kTermsBetweenPauses = std::size_t{1} << 24;

// Bands between two pauses of a block of the given number of samples.
inline std::size_t bands_between_pauses(std::size_t samples) {
  return std::max<std::size_t>(1, kTermsBetweenPauses / samples);
}

// Runs work(b, pause) for every block b in [0, count) on the calling thread and up to
// threads - 1 helpers. Blocks are independent, so the result does not depend on which thread runs
// which. Progress is reported from the calling thread: between its blocks, at the pauses within
// them, and while it waits for the helpers' last blocks. After a cancel every thread stops at its
// next pause.
template <class Work>
void run_blocks(std::size_t count, unsigned threads, const Work& work, ProgressMeter* meter) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stop{false};
  std::mutex waiting;
  std::condition_variable block_done;
  auto finish_block = [&] {
    {
      const std::lock_guard<std::mutex> lock(waiting);
      done.fetch_add(1);
    }
    block_done.notify_one();
  };
  const BlockPause helper_pause = [&stop](double) { return !stop.load(std::memory_order_relaxed); };
  auto worker = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const std::size_t b = next.fetch_add(1);
      if (b >= count) return;
      work(b, helper_pause);
      finish_block();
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
  // Tells the meter how far the work is (long work also when the share has not grown) and
  // whether to go on.
  auto hear = [&](double share, bool long_work) {
    if (meter != nullptr) {
      meter->report((static_cast<double>(done.load()) + share) / static_cast<double>(count));
      if (long_work) meter->keep_alive();
      if (meter->cancelled()) stop = true;
    }
    return !stop.load(std::memory_order_relaxed);
  };
  const BlockPause caller_pause = [&hear](double share) { return hear(share, true); };
  while (!stop.load(std::memory_order_relaxed)) {
    const std::size_t b = next.fetch_add(1);
    if (b >= count) break;
    work(b, caller_pause);
    finish_block();
    hear(0, false);
  }
  // Out of blocks, the calling thread waits for the helpers' last ones, still listening.
  {
    std::unique_lock<std::mutex> lock(waiting);
    while (!stop.load(std::memory_order_relaxed) && done.load() < count) {
      if (block_done.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout) {
        lock.unlock();
        hear(0, true);
        lock.lock();
      }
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

// The sums of one command over the sample arrays of out, block by block. Each sample gets the
// bits of a plain loop over gaus(): bands in table order, each term formed and added in extended
// precision and stored as a double.
class Summation {
 public:
  Summation(const SummationPlan& plan, Spectra& out)
      : plan_(plan),
        x_(out.x_calc.data()),
        y1_(out.y_calc.data()),
        y2_(out.y2_calc.data()),
        y3_(out.y3_calc.data()) {}

  std::size_t block_count() const { return (plan_.samples + kBlock - 1) / kBlock; }
  std::size_t block_begin(std::size_t b) const { return b * kBlock; }
  std::size_t block_end(std::size_t b) const { return std::min((b + 1) * kBlock, plan_.samples); }

  // The fast path, for a plan where no sum can fail: all blocks on the given threads, each as
  // run_block does it. Returns the y range of each block.
  std::vector<YRange> run(unsigned threads, ProgressMeter& meter) const;

  // The whole of one block: grid, both spectra band after band, the difference and the block's
  // part of the y range. pause, when given, is asked every kTermsBetweenPauses terms or so; when
  // it says stop, the block is left unfinished.
  void run_block(std::size_t b, YRange& range, const BlockPause& pause = {}) const;

  // The grid over samples i0..i1-1, and the three spectra there set to 0.
  void lay_out(std::size_t i0, std::size_t i1) const;

  // Adds one band's terms to y over samples i0..i1-1. Checked, it stops at the first sample where
  // the plain loop could fail (a line shape beyond double or 0/0, a sum beyond double), leaves
  // that sample as it was and returns its index; i1 when there is none. The Gaussian exponent is
  // not checked here: see first_exponent_overflow.
  template <bool kChecked>
  std::size_t add_band(double* y, const Band& band, std::size_t i0, std::size_t i1,
                       bool zero_terms) const;

  void form_difference(std::size_t i0, std::size_t i1) const;
  YRange block_range(std::size_t i0, std::size_t i1) const;

  const SummationPlan& plan() const { return plan_; }
  double* x() const { return x_; }
  double* y1() const { return y1_; }
  double* y2() const { return y2_; }
  double* y3() const { return y3_; }

 private:
  const SummationPlan& plan_;
  double* x_;
  double* y1_;
  double* y2_;
  double* y3_;
};

}  // namespace vibspec
