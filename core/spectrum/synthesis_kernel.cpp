#include "core/spectrum/synthesis_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/spectrum/line_shape.h"
#include "core/spectrum/stored_double.h"

namespace vibspec {

std::vector<YRange> Summation::run(unsigned threads, ProgressMeter& meter) const {
  std::vector<YRange> ranges(block_count());
  run_blocks(
      ranges.size(), threads,
      [&](std::size_t b, const BlockPause& pause) { run_block(b, ranges[b], pause); }, &meter);
  return ranges;
}

void Summation::run_block(std::size_t b, YRange& range, const BlockPause& pause) const {
  const std::size_t i0 = block_begin(b);
  const std::size_t i1 = block_end(b);
  lay_out(i0, i1);
  // The pauses change nothing in the sums: every sample still meets the bands in table order.
  const std::size_t total = plan_.bands1.size() + plan_.bands2.size();
  const std::size_t slice = bands_between_pauses(i1 - i0);
  std::size_t added = 0;
  std::size_t until_pause = slice;
  auto add_all = [&](double* y, const std::vector<Band>& bands, bool zero_terms) {
    for (const Band& band : bands) {
      add_band<false>(y, band, i0, i1, zero_terms);
      ++added;
      if (--until_pause == 0) {
        until_pause = slice;
        if (pause && !pause(static_cast<double>(added) / static_cast<double>(total))) return false;
      }
    }
    return true;
  };
  if (!add_all(y1_, plan_.bands1, plan_.zero_terms1) ||
      !add_all(y2_, plan_.bands2, plan_.zero_terms2)) {
    return;
  }
  if (plan_.difference) form_difference(i0, i1);
  range = block_range(i0, i1);
}

void Summation::lay_out(std::size_t i0, std::size_t i1) const {
  for (std::size_t i = i0; i < i1; ++i) {
    x_[i] = plan_.grid.at(static_cast<std::int64_t>(i));
    y1_[i] = 0;
    y2_[i] = 0;
    y3_[i] = 0;
  }
}

template <bool kChecked>
std::size_t Summation::add_band(double* y, const Band& band, std::size_t i0, std::size_t i1,
                                bool zero_terms) const {
  const LineShape& shape = *plan_.shape;
  const long double p = band.pkpos;
  const long double w = band.inten;
  const std::size_t lo = std::clamp(band.lo, i0, i1);
  const std::size_t hi = std::clamp(band.hi, lo, i1);
  const double zero = shape.gauss_zero();
  // The term of line shape value g at sample i, added and stored. Checked, a value or a sum
  // beyond double (or the NaN of a 0/0) is left for the exact replay of that sample.
  auto add = [&](std::size_t i, double g) {
    const long double sum = static_cast<long double>(g) * w + y[i];
    if constexpr (kChecked) {
      if (!std::isfinite(g) || beyond_double(sum)) return false;
    }
    y[i] = static_cast<double>(sum);
    return true;
  };
  switch (shape.selection()) {
    case 0: {
      // Far out the band adds exactly its zero; that can still turn a -0 sum into +0. A zero
      // term cannot take a finite sum beyond double.
      const long double t0 = static_cast<long double>(zero) * w;
      if (zero_terms) {
        for (std::size_t i = i0; i < lo; ++i) y[i] = static_cast<double>(t0 + y[i]);
      }
      // Where the bands added before dwarf this one, its term cannot change the sum: a term
      // of at most 2^-58 of a nonzero double moves it by less than half a unit in the last
      // place, so the sum rounds back to itself (and stays within double). A bound of the band
      // over a short chunk of samples, formed with one exponential, tells where that holds.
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
          if (!add(i, shape.gauss(static_cast<long double>(x_[i]) - p))) return i;
        }
      }
      if (zero_terms) {
        for (std::size_t i = hi; i < i1; ++i) y[i] = static_cast<double>(t0 + y[i]);
      }
      break;
    }
    case 1:
      for (std::size_t i = i0; i < i1; ++i) {
        if (!add(i, shape.lorentz(static_cast<long double>(x_[i]) - p))) return i;
      }
      break;
    default: {
      // The Gaussian part is exactly its zero in the tails, outside lo..hi-1.
      auto add_mixed = [&](std::size_t from, std::size_t to, bool tail) {
        for (std::size_t i = from; i < to; ++i) {
          const long double d = static_cast<long double>(x_[i]) - p;
          if (!add(i, shape.mixed(tail ? zero : shape.gauss(d), d))) return i;
        }
        return to;
      };
      // In the tails a term is double(double(double(lorentz) * p / 100 + z) * w + y), z the
      // Gaussian's zero. With a share whose scale c makes the first rounding exact (see
      // lorentz_tail_scale) and f = double(lorentz) finite and not below 2^-1020, the inner value
      // is f c exactly: adding z (+-0) to it changes nothing, as it is not 0, and its rounding to
      // double is exact. What is left, (f c) w, rounds the same exact product as f (c w), since
      // c w (a double times a power of two) is exact in extended precision: the term is
      // double(f * (c w) + y), one Lorentzian as its own shape adds it, and the sum checked is
      // the same value. Other f take the long way.
      const long double c = shape.lorentz_tail_scale();
      auto lorentz_at = [&](std::size_t i) {
        return shape.lorentz(static_cast<long double>(x_[i]) - p);
      };
      auto scalable = [](double f) {
        const double size = std::fabs(f);
        return size >= 0x1p-1020 && size <= std::numeric_limits<double>::max();
      };
      auto add_tail = [&](std::size_t from, std::size_t to) {
        if (c == 0) return add_mixed(from, to, true);
        const long double cw = c * w;
        // A tail lies on one side of the band, where x - xpos, its square, the quotient and its
        // rounding all move one way with the sample (each rounding is monotone): |f| is largest
        // at one end of the tail and smallest at the other. When both ends can be scaled, every
        // sample between can, and the check leaves the loop.
        if (from < to && scalable(lorentz_at(from)) && scalable(lorentz_at(to - 1))) {
          for (std::size_t i = from; i < to; ++i) {
            const long double sum = static_cast<long double>(lorentz_at(i)) * cw + y[i];
            if constexpr (kChecked) {
              if (beyond_double(sum)) return i;
            }
            y[i] = static_cast<double>(sum);
          }
          return to;
        }
        for (std::size_t i = from; i < to; ++i) {
          const long double d = static_cast<long double>(x_[i]) - p;
          const double f = shape.lorentz(d);
          if (scalable(f)) {
            const long double sum = static_cast<long double>(f) * cw + y[i];
            if constexpr (kChecked) {
              if (beyond_double(sum)) return i;
            }
            y[i] = static_cast<double>(sum);
          } else if (!add(i, shape.mixed(zero, d))) {
            return i;
          }
        }
        return to;
      };
      if (const std::size_t i = add_tail(i0, lo); i != lo) return i;
      if (const std::size_t i = add_mixed(lo, hi, false); i != hi) return i;
      return add_tail(hi, i1);
    }
  }
  return i1;
}

template std::size_t Summation::add_band<false>(double*, const Band&, std::size_t, std::size_t,
                                                bool) const;
template std::size_t Summation::add_band<true>(double*, const Band&, std::size_t, std::size_t,
                                               bool) const;

void Summation::form_difference(std::size_t i0, std::size_t i1) const {
  const long double e1 = plan_.e1, e2 = plan_.e2, scale = plan_.scale;
  for (std::size_t i = i0; i < i1; ++i) {
    y3_[i] = static_cast<double>((e1 * y1_[i] + e2 * y2_[i]) * scale / 100.0L);
  }
}

YRange Summation::block_range(std::size_t i0, std::size_t i1) const {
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

}  // namespace vibspec
