/*
 * Tests the line-shape function gaus, which reads the widths, shape selector and Gauss/Lorentz
 * shares from Controls text on every call and returns the band height at x around a centre xpos.
 * It checks heights, exact pure shapes, errors and refusals. It also checks the LineShape form,
 * built once from LineShapeParams, against gaus bit for bit, and tests its Gaussian cutoff and the
 * extended-precision exp_extended.
 */
#include "core/spectrum/line_shape.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>

#include "core/errors.h"

namespace vibspec {
namespace {

constexpr double kPi = std::numbers::pi;

// Compares bit patterns, so it demands exact equality and tells -0.0 from 0.0, which the cutoff
// test relies on.
bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The allowed error scales with the expected value, so an expected 0 would allow none; callers
// test zero with EXPECT_EQ instead.
void expect_near_relative(double actual, double expected, double tolerance = 1e-15) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << actual << " vs " << expected;
}

// Builds Controls from text as typed: sigma, sigma2 and selector ("0" Gauss, "1" Lorentz, "2"
// mixed), with shares defaulting to 50 and 50.
Controls shape_controls(const std::string& sigma, const std::string& sigma2,
                        const std::string& selection, const std::string& gauss = "50",
                        const std::string& lorentz = "50") {
  Controls c;
  c.broadening_factor = sigma;
  c.broadening_lztn = sigma2;
  c.function_selection.text = selection;
  c.SpinEdit3.text = gauss;
  c.SpinEdit4.text = lorentz;
  return c;
}

TEST(Gaus, HeightsAtAndNearTheCentre) {
  // The Gaussian height at the centre for sigma 2, i.e. 2 / sqrt(2π) ≈ 0.798.
  const double gauss2 = 2 / std::sqrt(2 * kPi);
  struct Case {
    const char* what;
    Controls controls;
    double x;
    double expected;
  };
  const Case cases[] = {
      {"Gauss at the centre grows with sigma", shape_controls("2", "1", "0"), 0, gauss2},
      {"Lorentz at the centre, fwhm 2", shape_controls("1", "2", "1"), 0, 1 / kPi},
      {"mixed 50/50 is the mean", shape_controls("2", "2", "2"), 0, (gauss2 + 1 / kPi) / 2},
      {"start-up: Lorentz, fwhm 1", shape_controls("1", "1", "1"), 0, 2 / kPi},
      {"Gauss one sigma out", shape_controls("2", "1", "0"), 2, std::exp(-0.5) * gauss2},
      {"Lorentz at half maximum", shape_controls("1", "2", "1"), 1, 0.5 / kPi},
      {"Lorentz far out", shape_controls("1", "2", "1"), 1000, (1 / kPi) / (1e6 + 1)},
      {"shares as they stand: 150/0", shape_controls("2", "2", "2", "150", "0"), 0, 1.5 * gauss2},
      {"Gauss far out is 0", shape_controls("2", "1", "0"), 1000, 0},
      {"negative width turns the band over", shape_controls("-2", "1", "0"), 0, -gauss2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case's x is an offset from a band centre at 1000, so the shapes are tested away from
    // the origin.
    const double xpos = 1000;
    // A zero expectation is checked exactly, since expect_near_relative would give it no
    // tolerance.
    if (c.expected == 0) {
      EXPECT_EQ(gaus(xpos + c.x, xpos, c.controls, '.'), 0.0);
    } else {
      expect_near_relative(gaus(xpos + c.x, xpos, c.controls, '.'), c.expected);
    }
  }
}

TEST(Gaus, FullSharesGiveThePureShapesExactly) {
  // Distances run from the centre out to 4000, far into the tails, where rounding differences
  // would show.
  for (double d : {0.0, 0.3, 1.7, 25.0, 4000.0}) {
    SCOPED_TRACE(d);
    const double x = 1500 + d;
    // With shares 100/0 (or 0/100 below), the mixed shape must reproduce the pure shape bit for
    // bit, not just closely.
    EXPECT_TRUE(same_bits(gaus(x, 1500, shape_controls("3", "5", "2", "100", "0"), '.'),
                          gaus(x, 1500, shape_controls("3", "5", "0"), '.')));
    EXPECT_TRUE(same_bits(gaus(x, 1500, shape_controls("3", "5", "2", "0", "100"), '.'),
                          gaus(x, 1500, shape_controls("3", "5", "1"), '.')));
  }
}

TEST(Gaus, ReadsTheControlsAtEveryCallWithTheLocaleSeparator) {
  Controls c = shape_controls("1,5", "1", "0");
  // With ',' as separator, "1,5" reads as 1.5; a ',' text read with '.' would not parse the same.
  expect_near_relative(gaus(0, 0, c, ','), 1.5 / std::sqrt(2 * kPi));
  c.function_selection.text = "01";  // read as 1
  c.broadening_lztn = "0,5";
  // sigma2 0,5 gives a Lorentzian peak of 2 / (π · 0.5) = 4/π.
  expect_near_relative(gaus(0, 0, c, ','), 4 / kPi);
}

TEST(Gaus, FaultsAreErrorsNeverNaN) {
  struct Case {
    const char* what;
    Controls controls;
    double x;
    const char* message_part;
  };
  const Case cases[] = {
      {"zero sigma, Gauss", shape_controls("0", "1", "0"), 3, "broadening_factor is 0"},
      {"zero sigma at the centre, Lorentz", shape_controls("0", "1", "1"), 0,
       "broadening_factor is 0"},
      {"zero sigma, mixed", shape_controls("0", "1", "2"), 3, "broadening_factor is 0"},
      {"zero sigma2 on the centre", shape_controls("1", "0", "1"), 0, "(0/0)"},
      {"zero sigma2 on the centre, mixed", shape_controls("1", "0", "2"), 0, "(0/0)"},
      {"exponent beyond double", shape_controls("1E-200", "1", "1"), 1, "Gaussian exponent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      gaus(2000 + c.x, 2000, c.controls, '.');
      ADD_FAILURE() << "no error";
    } catch (const FloatError& e) {
      // Only part of the message is matched, so wording around the named fault may vary.
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
  }
  // A denormal width (no text converts to one) puts the Lorentzian's peak beyond double.
  EXPECT_THROW(gaus(5, 5, LineShapeParams{1, 1e-310, 1, 50, 50}), FloatError);
  // Away from the centre a zero Lorentzian width is merely zero.
  EXPECT_EQ(gaus(2001, 2000, shape_controls("1", "0", "1"), '.'), 0.0);
}

TEST(Gaus, SelectorOutsideTheShapesIsRefused) {
  for (const char* selection : {"3", "-1", "12"}) {
    SCOPED_TRACE(selection);
    try {
      gaus(1, 1, shape_controls("1", "1", selection), '.');
      ADD_FAILURE() << "no error";
    } catch (const FloatError&) {
      // A FloatError here fails the case; a bad selector must raise an AppError of another kind.
      ADD_FAILURE() << "not a float error";
    } catch (const AppError& e) {
      // The message repeats the selector text as typed, e.g. "12", not a parsed number.
      EXPECT_EQ(std::string(e.what()), std::string("function_selection: ") + selection +
                                           " is no line shape (0 Gauss, 1 Lorentz, 2 mixed)");
    }
  }
}

TEST(Gaus, UnreadableWidthNamesTheControl) {
  try {
    gaus(1, 1, shape_controls("1", "abc", "0"), '.');
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), "broadening_lztn: 'abc' is not a valid floating point value");
  }
}

// The sequence rounds x log2(e) once, so its relative error grows with |x|: about 1e-16 where
// the result still matters to a double (x > -745), far below what the spectra show.
TEST(ExpExtended, AgreesWithTheLibraryToExtendedAccuracy) {
  EXPECT_EQ(exp_extended(0.0L), 1.0L);
  EXPECT_EQ(exp_extended(-20000.0L), 0.0L);  // underflow is quiet
  // Steps of 0.37 from -11000 to 700 give about 31,600 points, reaching deep into underflow.
  for (long double x = -11000.0L; x <= 700.0L; x += 0.37L) {
    const long double expected = std::exp(x);
    // At x = -700 the tolerance is expected × (4e-19 + 7e-17), about 7e-17 relative.
    const long double tolerance = expected * (4e-19L + std::fabs(x) * 1e-19L);
    ASSERT_LE(std::fabs(exp_extended(x) - expected), tolerance) << static_cast<double>(x);
  }
}

// The per-command form must give gaus()'s bits exactly, for every shape and width.
TEST(LineShape, SameBitsAsGaus) {
  // A fixed seed makes the 20,000 offsets per shape the same on every run.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> offset(-300.0, 300.0);
  const LineShapeParams params_list[] = {
      {1, 1, 0, 50, 50},     {0.01, 1, 0, 50, 50}, {100, 1, 0, 50, 50},   {-3, 1, 0, 50, 50},
      {1, 1, 1, 50, 50},     {1, 0.01, 1, 50, 50}, {1, 10000, 1, 50, 50}, {2.5, 7, 2, 30, 70},
      {0.2, 3, 2, 150, -20}, {-1, -2, 2, 50, 50},
  };
  for (const LineShapeParams& p : params_list) {
    SCOPED_TRACE(testing::Message() << p.sigma << " " << p.sigma2 << " " << p.function_selection);
    const LineShape shape(p);
    const double xpos = 1234.5678;
    for (int k = 0; k < 20000; ++k) {
      // Odd k shrink the offset a hundredfold, so half the points lie within ±3 of the centre,
      // where the peak is steepest.
      const double x = xpos + offset(random) * (k % 2 == 0 ? 1.0 : 0.01);
      // The distance is formed in long double from the double x, matching what the LineShape
      // methods take.
      const long double d = static_cast<long double>(x) - xpos;
      double fast = 0;
      switch (p.function_selection) {
        case 0:
          fast = shape.gauss(d);
          break;
        case 1:
          fast = shape.lorentz(d);
          break;
        default:
          // The mixed shape reuses the Gaussian value already computed for this distance.
          fast = shape.mixed(shape.gauss(d), d);
          break;
      }
      ASSERT_TRUE(same_bits(fast, gaus(x, xpos, p))) << x;
    }
  }
}

// Beyond the cutoff the Gaussian is exactly its zero; a little inside it is not, so the cutoff
// leaves almost nothing to skip.
TEST(LineShape, GaussianCutoffIsExactAndTight) {
  for (double sigma : {0.01, 1.0, 10.0, 100.0, -3.0, 1e-5, 1e5}) {
    SCOPED_TRACE(sigma);
    const LineShapeParams p{sigma, 1, 0, 50, 50};
    const LineShape shape(p);
    const long double cutoff = shape.gauss_cutoff();
    // The cutoff is a positive distance even for a negative sigma.
    ASSERT_GT(cutoff, 0.0L);
    // A negative sigma turns the band over, so its zero is -0.0; same_bits checks that sign.
    const double zero = std::signbit(sigma) ? -0.0 : 0.0;
    EXPECT_TRUE(same_bits(shape.gauss_zero(), zero));
    // Factors 1 to 1.02 in steps of 1e-4 check 200 distances just beyond the cutoff on each side.
    for (long double f = 1.0L; f < 1.02L; f += 0.0001L) {
      ASSERT_TRUE(same_bits(shape.gauss(cutoff * f), zero)) << static_cast<double>(f);
      ASSERT_TRUE(same_bits(shape.gauss(-cutoff * f), zero));
    }
    // At 0.997 of the cutoff the Gaussian is still non-zero, so the cutoff is tight to within 0.3
    // %.
    EXPECT_NE(shape.gauss(cutoff * 0.997L), 0.0);
  }
}

}  // namespace
}  // namespace vibspec
