#pragma once

#include <cmath>

#include "core/controls.h"

namespace vibspec {

// The width, shape and share settings that the line shape reads from the main window.
struct LineShapeParams {
  double sigma = 1;   // Gaussian standard deviation in cm-1, from broadening_factor
  double sigma2 = 1;  // Lorentzian full width at half maximum in cm-1, from broadening_lztn
  int function_selection = 1;  // 0 Gauss, 1 Lorentz, 2 mixed
  int gauss_percent = 50;      // SpinEdit3, used as it stands (no normalisation)
  int lorentz_percent = 50;    // SpinEdit4
};

// Converts broadening_factor, then broadening_lztn (a ConversionError names the control), then
// reads function_selection, SpinEdit3 and SpinEdit4.
LineShapeParams line_shape_params(const Controls& controls, char separator);

// Height at x of a band of unit intensity centred at xpos, in extended precision and rounded to
// double at the end. The Gaussian is exp(-(x-xpos)^2/2/sigma^2) * sigma/sqrt(2 pi): its peak grows
// with the width. The Lorentzian has unit area and full width sigma2 at half maximum. The mixed
// shape adds SpinEdit3 % of the first to SpinEdit4 % of the second.
// Throws FloatError for a zero sigma (any shape, as the Gaussian exponent is always formed), an
// exponent beyond double, a zero sigma2 exactly on the band centre and a height beyond double;
// AppError for a selector outside 0..2. Far tails give 0 quietly.
double gaus(double x, double xpos, const LineShapeParams& params);

// The same, reading the widths, selector and shares from the controls at every call.
double gaus(double x, double xpos, const Controls& controls, char separator);

// e^x in extended precision with the x87 sequence: x log2(e) split into integer and fraction,
// 2^fraction from f2xm1, scaled by 2^integer. Every path that forms a Gaussian uses this one, so
// their bits agree. Results below the extended range underflow quietly to 0.
inline long double exp_extended(long double x) {
#if defined(__x86_64__) || defined(__i386__)
  long double result;
  __asm__(
      "fldl2e\n\t"
      "fmulp\n\t"                   // t = x log2(e)
      "fld %%st(0)\n\t"             //
      "frndint\n\t"                 // n = round(t)
      "fsubr %%st(0), %%st(1)\n\t"  // f = t - n, in [-1/2, 1/2]
      "fxch\n\t"                    //
      "f2xm1\n\t"                   // 2^f - 1
      "fld1\n\t"                    //
      "faddp\n\t"                   // 2^f
      "fscale\n\t"                  // 2^f * 2^n
      "fstp %%st(1)"
      : "=t"(result)
      : "0"(x)
#if defined(__clang__)
      : "st(1)", "st(2)");  // clang names the two scratch registers next to the result
#else
      : "st(6)", "st(7)");  // two more registers for the intermediates
#endif
  return result;
#else
  return std::exp(x);
#endif
}

// The line shape for one command, its widths converted and its constant factors formed once.
// Every method gives the same bits as gaus() does for the same x - xpos. The caller makes sure
// that gaus() would raise no error (sigma not 0, a valid selector, no overflow).
class LineShape {
 public:
  explicit LineShape(const LineShapeParams& params);

  int selection() const { return selection_; }

  // d = x - xpos, formed in extended precision as gaus() does.
  double gauss(long double d) const {
    const double value = static_cast<double>(d * d / 2.0L / sigma_ / sigma_);
    return static_cast<double>(exp_extended(-static_cast<long double>(value)) * gauss_factor_);
  }
  double lorentz(long double d) const {
    return static_cast<double>(lorentz_numerator_ / (d * d + half_width_squared_));
  }
  // The mixed shape given its Gaussian part func1 = gauss(d) (or gauss_zero() in the far tails).
  double mixed(double func1, long double d) const {
    const double func2 = lorentz(d);
    const long double g = gauss_percent_ * func1 / 100.0L;
    const long double l = lorentz_percent_ * func2 / 100.0L;
    return static_cast<double>(l + g);
  }

  // A factor c with lorentz_percent * f / 100 rounded to a double equal to f * c for every double
  // f with |f| >= 2^-1020, or 0 when the Lorentzian share allows no such c. In the far tails,
  // where the Gaussian part is gauss_zero(), the mixed shape is then f * c: see mixed_tail_term().
  long double lorentz_tail_scale() const { return lorentz_tail_scale_; }

  // At and beyond this |x - xpos| the Gaussian is exactly gauss_zero(): exp(-value) * sigma/sqrt(2
  // pi) lies below half the smallest denormal double, with a margin of a factor e that no rounding
  // of the exponential can bridge. 0 when even the peak rounds to zero.
  long double gauss_cutoff() const { return gauss_cutoff_; }
  // The Gaussian's zero: -0 for a negative sigma.
  double gauss_zero() const { return gauss_zero_; }
  // An upper bound of |gauss(d)| for every |d| >= d_min: the exponent only grows with |d|, and the
  // margin covers any rounding of the exponential.
  long double gauss_bound(long double d_min) const {
    const double value = static_cast<double>(gauss_exponent(d_min));
    return std::fabs(gauss_factor_) * exp_extended(-static_cast<long double>(value)) *
           (1.0L + 0x1p-40L);
  }
  // The Gaussian exponent as gaus() stores it; used to check for overflow.
  long double gauss_exponent(long double d) const { return d * d / 2.0L / sigma_ / sigma_; }
  // Upper bound of |height| over all x, for overflow checks of sums: a little above the true peak.
  long double peak_bound() const { return peak_bound_; }

 private:
  long double sigma_;
  long double gauss_factor_;
  long double lorentz_numerator_;
  long double half_width_squared_;
  long double gauss_percent_;
  long double lorentz_percent_;
  long double lorentz_tail_scale_ = 0;
  long double gauss_cutoff_ = 0;
  long double peak_bound_ = 0;
  double gauss_zero_;
  int selection_;
};

}  // namespace vibspec
