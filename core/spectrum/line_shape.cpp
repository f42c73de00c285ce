#include "core/spectrum/line_shape.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.h"
#include "core/read/num_text.h"
#include "core/spectrum/stored_double.h"

namespace vibspec {
namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr long double kLn2 = std::numbers::ln2_v<long double>;
constexpr const char* kHeightOverflow =
    "Floating point overflow: the line shape is too high for a double (width too small)";

double gauss_height(double value, double sigma) {
  const long double height =
      exp_extended(-static_cast<long double>(value)) * (1.0L / (std::sqrt(2.0L * kPi) / sigma));
  return stored(height, kHeightOverflow);
}

double lorentz_height(long double d, double sigma2) {
  if (sigma2 == 0 && d == 0) {
    throw FloatError(
        "Invalid floating point operation (0/0): the Lorentzian width broadening_lztn is 0 and a "
        "sample lies exactly on a band centre");
  }
  const long double height = (sigma2 / kPi / 2.0L) / (d * d + (sigma2 / 2.0L) * (sigma2 / 2.0L));
  return stored(height, kHeightOverflow);
}

}  // namespace

LineShapeParams line_shape_params(const Controls& controls, char separator) {
  LineShapeParams p;
  p.sigma = named_number(controls.broadening_factor, "broadening_factor", separator);
  p.sigma2 = named_number(controls.broadening_lztn, "broadening_lztn", separator);
  p.function_selection = controls.function_selection.value();
  p.gauss_percent = controls.SpinEdit3.value();
  p.lorentz_percent = controls.SpinEdit4.value();
  return p;
}

double gaus(double x, double xpos, const LineShapeParams& params) {
  if (params.sigma == 0) {
    throw FloatError("Division by zero: the Gaussian width broadening_factor is 0");
  }
  // The Gaussian exponent is formed and stored whatever the shape.
  const long double d = static_cast<long double>(x) - static_cast<long double>(xpos);
  const double value = stored(d * d / 2.0L / params.sigma / params.sigma,
                              "Floating point overflow in the Gaussian exponent: a band is too far "
                              "from the samples for the width broadening_factor");
  switch (params.function_selection) {
    case 0:
      return gauss_height(value, params.sigma);
    case 1:
      return lorentz_height(d, params.sigma2);
    case 2: {
      const double func1 = gauss_height(value, params.sigma);
      const double func2 = lorentz_height(d, params.sigma2);
      const long double g = static_cast<long double>(params.gauss_percent) * func1 / 100.0L;
      const long double l = static_cast<long double>(params.lorentz_percent) * func2 / 100.0L;
      return stored(l + g, kHeightOverflow);
    }
    default:
      throw AppError("function_selection: " + std::to_string(params.function_selection) +
                     " is no line shape (0 Gauss, 1 Lorentz, 2 mixed)");
  }
}

double gaus(double x, double xpos, const Controls& controls, char separator) {
  return gaus(x, xpos, line_shape_params(controls, separator));
}

LineShape::LineShape(const LineShapeParams& params)
    : sigma_(params.sigma),
      gauss_factor_(1.0L / (std::sqrt(2.0L * kPi) / params.sigma)),
      lorentz_numerator_(params.sigma2 / kPi / 2.0L),
      half_width_squared_((params.sigma2 / 2.0L) * (params.sigma2 / 2.0L)),
      gauss_percent_(static_cast<long double>(params.gauss_percent)),
      lorentz_percent_(static_cast<long double>(params.lorentz_percent)),
      gauss_zero_(std::signbit(gauss_factor_) ? -0.0 : 0.0),
      selection_(params.function_selection) {
  const long double gauss_peak = std::fabs(gauss_factor_);
  // exp(-v) |factor| <= 2^-1075 / e from v_cut on; below half the smallest denormal it rounds to 0.
  const long double v_cut = std::log(gauss_peak) + 1075.0L * kLn2 + 1.0L;
  if (v_cut > 0 && sigma_ != 0) {
    long double cutoff = std::sqrt(2.0L * v_cut) * std::fabs(sigma_);
    // The exponent grows with |d| step by step, rounding included, so it is enough that the
    // stored exponent at the cutoff itself reaches v_cut.
    auto stored_exponent = [this](long double d) {
      const long double e = gauss_exponent(d);
      return e >= kDoubleOverflow ? e : static_cast<long double>(static_cast<double>(e));
    };
    while (stored_exponent(cutoff) < v_cut) cutoff *= 1.0L + 0x1p-40L;
    gauss_cutoff_ = cutoff;
  }
  const long double lorentz_peak =
      half_width_squared_ == 0 ? 0.0L : std::fabs(lorentz_numerator_) / half_width_squared_;
  long double peak = 0;
  switch (selection_) {
    case 0:
      peak = gauss_peak;
      break;
    case 1:
      peak = lorentz_peak;
      break;
    default:
      peak = (std::fabs(gauss_percent_) * gauss_peak + std::fabs(lorentz_percent_) * lorentz_peak) /
             100.0L;
      break;
  }
  peak_bound_ = peak * 1.01L;

  // Shares of 25, 50 and 100 % (either sign) are 2^-k, k = 2, 1, 0. For a double f, p f is exact
  // in extended precision (|p| <= 100 takes 7 bits, f 53, the significand holds 64), so p f / 100
  // rounds only once, to the extended number nearest the true quotient; that quotient is
  // +-f 2^-k, which has f's 53 significant bits and is therefore an extended number itself: the
  // division is exact and equals f * (+-2^-k). Rounded to a double, f 2^-k is exact as well as
  // long as it stays a normal double, which |f| >= 2^-1020 ensures. Other shares (75 % is
  // 3 * 2^-2, 55 significant bits) make the rounding to double a real one.
  for (int k = 0; k <= 2; ++k) {
    const long double share = std::ldexp(100.0L, -k);
    if (lorentz_percent_ == share || lorentz_percent_ == -share) {
      lorentz_tail_scale_ = lorentz_percent_ / 100.0L;
    }
  }
}

}  // namespace vibspec
