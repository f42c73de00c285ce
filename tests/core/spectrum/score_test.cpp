// Scores of a computed spectrum against a measured one, and the fitted frequency scale factor.
#include "core/spectrum/score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/controls.h"
#include "core/errors.h"
#include "core/read/measured_spectrum.h"
#include "core/read/program_reader.h"
#include "core/spectrum/scale_fit.h"
#include "core/spectrum/spectra.h"
#include "core/spectrum/synthesis.h"
#include "tests/fakes/jcamp_writer.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

// Lorentzian bands of 10 cm-1 on 20,000 intervals: the broadening a chemist compares with.
Controls broad_controls() {
  Controls controls;
  controls.broadening_lztn = "10";
  return controls;
}

Spectra synthesized(const TextGrid& table, int n_freq, const Controls& controls, double scale) {
  const TextGrid empty;
  SynthesisInput in{table, empty, 1, n_freq, SynthesisVariant::kImport, '.'};
  in.scale1 = scale;
  Spectra out;
  SynthesisTexts texts;
  synthesize(in, controls, out, texts, nullptr);
  return out;
}

ScoringTrace trace_of(std::vector<double> x, std::vector<double> y) {
  MeasuredSpectrum m;
  m.x = std::move(x);
  m.y = std::move(y);
  return scoring_trace(m);
}

class ScoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = read_program_output(testing::fixture("formaldehyde_hpmodes.out"), kIr, std::nullopt,
                                 1 << 20, nullptr);
    spectra_ = synthesized(table_.grid, table_.n_freq, broad_controls(), 1.0);
  }
  FrequencyTable table_;
  Spectra spectra_;
};

TEST_F(ScoreTest, ItselfGivesOneAndShiftedCopiesLessEachTime) {
  const std::vector<double>& x = spectra_.x_calc;
  const std::vector<double>& y = spectra_.y_calc;
  const WavenumberRange inner{x.front() + 30, x.back() - 30};
  struct Case {
    double shift;
    double factor;
  } cases[] = {{0, 1}, {5, 1}, {10, 1}, {20, 1}};
  double previous = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    std::vector<double> shifted(x);
    for (double& v : shifted) v += c.shift;
    const MatchScore s = score_match(trace_of(shifted, y), x, y, inner);
    if (c.shift == 0) {
      EXPECT_NEAR(s.pearson, 1.0, 1e-12);
      EXPECT_NEAR(s.cosine, 1.0, 1e-12);
    }
    EXPECT_LT(s.pearson, previous);
    previous = s.pearson;
  }
}

TEST_F(ScoreTest, PearsonIgnoresAFactorAndReadsAFallingXBackwards) {
  const std::vector<double>& x = spectra_.x_calc;
  std::vector<double> shifted(x), y3(spectra_.y_calc);
  for (double& v : shifted) v += 7;
  const MatchScore plain = score_match(trace_of(shifted, spectra_.y_calc), x, spectra_.y_calc);
  for (double& v : y3) v *= 3;
  const MatchScore tripled = score_match(trace_of(shifted, y3), x, spectra_.y_calc);
  EXPECT_NEAR(tripled.pearson, plain.pearson, 1e-12);
  EXPECT_NEAR(tripled.cosine, plain.cosine, 1e-12);
  EXPECT_LT(plain.pearson, 1.0);

  std::vector<double> falling_x(shifted.rbegin(), shifted.rend());
  std::vector<double> falling_y(spectra_.y_calc.rbegin(), spectra_.y_calc.rend());
  const MatchScore falling = score_match(trace_of(falling_x, falling_y), x, spectra_.y_calc);
  EXPECT_EQ(falling.samples, plain.samples);
  EXPECT_NEAR(falling.pearson, plain.pearson, 1e-12);
}

TEST(Score, InterpolatesLinearlyOverTheCommonRange) {
  // Measured 0..10 with y = x; computed grid 5..15 with y = 2x: the samples 5..10 count and the
  // interpolated values are exactly x.
  const ScoringTrace measured = trace_of({0, 4, 10}, {0, 4, 10});
  const std::vector<double> x{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  std::vector<double> y;
  for (double v : x) y.push_back(2 * v);
  const MatchScore s = score_match(measured, x, y);
  EXPECT_EQ(s.samples, 6u);
  EXPECT_EQ(s.range.lo, 5);
  EXPECT_EQ(s.range.hi, 10);
  EXPECT_NEAR(s.pearson, 1.0, 1e-15);
  EXPECT_NEAR(s.cosine, 1.0, 1e-15);
  // A falling computed grid gives the same samples.
  const std::vector<double> fx(x.rbegin(), x.rend()), fy(y.rbegin(), y.rend());
  EXPECT_EQ(score_match(measured, fx, fy).samples, 6u);
  // A constant measured spectrum: Pearson undefined, the cosine still defined.
  const MatchScore flat = score_match(trace_of({0, 20}, {3, 3}), x, y);
  EXPECT_TRUE(std::isnan(flat.pearson));
  EXPECT_GT(flat.cosine, 0.9);
}

// The rule written out plainly (long double, two passes), to hold the fast sums to.
MatchScore scored_by_the_rule(const ScoringTrace& m, const std::vector<double>& x,
                              const std::vector<double>& y, const WavenumberRange& r) {
  std::vector<long double> a, b;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] < r.lo || x[i] > r.hi) continue;
    std::size_t j = 0;
    while (j + 2 < m.x.size() && m.x[j + 1] < x[i]) ++j;
    a.push_back(y[i]);
    b.push_back(m.y[j] + (x[i] - m.x[j]) * (m.y[j + 1] - m.y[j]) / (m.x[j + 1] - m.x[j]));
  }
  const auto n = static_cast<long double>(a.size());
  long double ma = 0, mb = 0;
  for (std::size_t k = 0; k < a.size(); ++k) ma += a[k] / n, mb += b[k] / n;
  long double sab = 0, saa = 0, sbb = 0, ab = 0, aa = 0, bb = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    sab += (a[k] - ma) * (b[k] - mb);
    saa += (a[k] - ma) * (a[k] - ma);
    sbb += (b[k] - mb) * (b[k] - mb);
    ab += a[k] * b[k];
    aa += a[k] * a[k];
    bb += b[k] * b[k];
  }
  MatchScore s;
  s.samples = a.size();
  s.pearson = static_cast<double>(sab / std::sqrt(saa * sbb));
  s.cosine = static_cast<double>(ab / std::sqrt(aa * bb));
  return s;
}

TEST(Score, AgreesWithTheRuleForTracesCoarserAndFinerThanTheGrid) {
  // A grid of 2,001 samples over 400..4000 cm-1 with bands on a baseline, against traces over
  // about 500..3900 cm-1: from two points (every sample in one interval) through hundreds of
  // samples per interval to more points than samples, unevenly spaced or with every point on a
  // sample (where a sample ends one interval and could begin the next).
  auto bands = [](double v, double shift) {
    return 1 / (1 + std::pow(std::fmod(v + shift, 211.0) - 105, 2) / 40);
  };
  std::vector<double> x, y;
  for (int i = 0; i <= 2000; ++i) {
    x.push_back(400 + 1.8 * i);
    y.push_back(5 + bands(x.back(), 0));
  }
  auto uneven = [](std::size_t points) {
    std::vector<double> v;
    for (std::size_t j = 0; j < points; ++j) {
      v.push_back(500 +
                  3400 * std::pow(static_cast<double>(j) / static_cast<double>(points - 1), 1.3));
    }
    return v;
  };
  auto on_grid = [&x](int every) {
    std::vector<double> v;
    for (int i = 56; i <= 1944; i += every) v.push_back(x[static_cast<std::size_t>(i)]);
    return v;
  };
  const std::vector<double> traces[] = {uneven(2),    uneven(3),  uneven(17), uneven(250),
                                        uneven(9000), on_grid(7), on_grid(1)};
  for (const std::vector<double>& mx : traces) {
    SCOPED_TRACE(mx.size());
    std::vector<double> my;
    for (double v : mx) my.push_back(2 + std::cos(v / 37) + bands(v, 4));
    const ScoringTrace m = trace_of(mx, my);
    const MatchScore expected = scored_by_the_rule(m, x, y, {m.x.front(), m.x.back()});
    const std::vector<double> fx(x.rbegin(), x.rend()), fy(y.rbegin(), y.rend());
    for (const MatchScore& s : {score_match(m, x, y), score_match(m, fx, fy)}) {
      EXPECT_EQ(s.samples, expected.samples);
      EXPECT_NEAR(s.pearson, expected.pearson, 1e-12);
      EXPECT_NEAR(s.cosine, expected.cosine, 1e-12);
    }
  }
}

TEST(Score, RefusesWhatCannotBeCompared) {
  const std::vector<double> x{0, 1, 2, 3};
  const std::vector<double> y{0, 1, 0, 1};
  MeasuredSpectrum sticks;
  sticks.x = {1, 2};
  sticks.y = {1, 1};
  sticks.sticks = true;
  MeasuredSpectrum one;
  one.x = {1};
  one.y = {1};
  MeasuredSpectrum turning;
  turning.x = {1, 2, 1.5};
  turning.y = {1, 1, 1};
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {"peak table", [&] { scoring_trace(sticks); }, "peak table"},
      {"one point", [&] { scoring_trace(one); }, "at least 2"},
      {"x turns back", [&] { scoring_trace(turning); }, "point 2 (1.5 cm-1) follows 2 cm-1"},
      {"no overlap",
       [&] {
         score_match(trace_of({10, 20}, {1, 2}), x, y);
       },
       "no common range"},
      {"one sample",
       [&] {
         score_match(trace_of({0.5, 1.5}, {1, 2}), x, y);
       },
       "1 sample(s) of the computed grid lie in 0.5 to 1.5 cm-1"},
      {"outside the range given",
       [&] {
         score_match(trace_of({0, 3}, {1, 2}), x, y, WavenumberRange{5, 6});
       },
       "inside 5 to 6 cm-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.run();
      ADD_FAILURE() << "no error";
    } catch (const ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(ScaleFit, FindsTheMaximumWithinSixtyEvaluations) {
  for (double peak : {0.85, 0.9123, 0.96, 1.0, 1.0999, 1.10}) {
    SCOPED_TRACE(peak);
    const ScaleFit fit = fit_scale(0.85, 1.10, [&](double f) {
      MatchScore s;
      s.pearson = 1 - (f - peak) * (f - peak);
      return s;
    });
    EXPECT_NEAR(fit.scale, peak, kFitTolerance);
    EXPECT_LE(fit.evaluations, kMaxFitEvaluations);
  }
  EXPECT_THROW(fit_scale(0.9, 1.0,
                         [](double) {
                           MatchScore s;
                           s.pearson = std::nan("");
                           return s;
                         }),
               ConversionError);
}

// A "measured" spectrum made by broadening the frequencies x 0.96 and written as JCAMP-DX, with
// x falling as IR files have it, is fitted back to 0.96. The measured points are the samples of
// a grid other than any the fit computes, so the fit also meets the interpolation. The golden
// section stops once its bracket is narrower than 1e-5, so the best factor it scored lies within
// 1e-5 of the maximum; the interpolation moves the maximum itself by far less (the fits here end
// 4e-7 from 0.96): 2e-5 allows both and still catches a search that stops a step early.
void expect_fit_recovers(const std::string& path, ImportKind kind) {
  const FrequencyTable table = read_program_output(path, kind, std::nullopt, 1 << 20, nullptr);
  const Controls controls = broad_controls();
  const Spectra truth = synthesized(table.grid, table.n_freq, controls, 0.96);
  testing::TempDir dir;
  const std::vector<double> x(truth.x_calc.rbegin(), truth.x_calc.rend());
  const std::vector<double> y(truth.y_calc.rbegin(), truth.y_calc.rend());
  const std::string jdx = dir.write("measured.jdx", testing::jcamp_xypoints(x, y));
  const ScoringTrace measured = scoring_trace(read_measured_spectrum(jdx));
  const FitTable fit{table.grid, table.n_freq, controls, '.', false, 0};
  const ScaleFit result = fit_table_scale(fit, 0.85, 1.10, measured, std::nullopt);
  EXPECT_NEAR(result.scale, 0.96, 2e-5);
  EXPECT_GT(result.score.pearson, 0.9999);
  EXPECT_LE(result.evaluations, kMaxFitEvaluations);
  // The unscaled spectrum matches worse.
  EXPECT_LT(score_with_scale(fit, 1.0, measured, std::nullopt).pearson, result.score.pearson);
}

TEST(ScaleFit, RecoversTheFactorOfAMeasuredSpectrumMadeAt096) {
  expect_fit_recovers(testing::fixture("formaldehyde_hpmodes.out"), kIr);
}

TEST(ScaleFit, RecoversTheFactorForDivinylbenzene) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  expect_fit_recovers(testing::real_outputs() + "/dvb_ir.g16.out", kIr);
  expect_fit_recovers(testing::real_outputs() + "/dvb_raman.g16.out", kRaman);
}

// A molecule with C-H stretches: eight modes from 620 to 3100 cm-1, the stretches among the
// strongest. At 0.85 its grid ends near 2,846 cm-1, below the stretches measured at 0.96.
TextGrid stretches_table() {
  const std::pair<const char*, const char*> modes[] = {
      {"620", "5"},    {"1050", "40"}, {"1280", "20"}, {"1460", "15"},
      {"1740", "100"}, {"2990", "60"}, {"3050", "80"}, {"3100", "40"}};
  TextGrid grid(9);
  grid.set_cell(1, 0, "Frequencies");
  grid.set_cell(5, 0, "IR Inten");
  for (int k = 0; k < 8; ++k) {
    grid.set_cell(0, k + 1, std::to_string(k + 1));
    grid.set_cell(1, k + 1, modes[k].first);
    grid.set_cell(5, k + 1, modes[k].second);
  }
  return grid;
}

// A measured IR spectrum of that molecule at a factor: Lorentzian bands of FWHM 20 cm-1 every
// 1 cm-1 over 400..3500 cm-1, the strongest 1 high, on a baseline rising by slope over the
// range.
ScoringTrace stretches_measured(double factor, double slope) {
  const double centres[] = {620, 1050, 1280, 1460, 1740, 2990, 3050, 3100};
  const double heights[] = {0.05, 0.4, 0.2, 0.15, 1, 0.6, 0.8, 0.4};
  std::vector<double> x, y;
  for (int i = 0; i <= 3100; ++i) {
    x.push_back(400 + i);
    double v = slope * i / 3100;
    for (int k = 0; k < 8; ++k) {
      const double d = (x.back() - factor * centres[k]) / 10;
      v += heights[k] / (1 + d * d);
    }
    y.push_back(v);
  }
  return trace_of(x, y);
}

Controls stretches_controls() {
  Controls controls;
  controls.broadening_lztn = "20";
  return controls;
}

// The fit once fixed its range to what the grids at both ends of the factor range cover, which
// cut the C-H stretches off at 0.85: on a sloping baseline it found 0.91 for spectra made at
// 0.96 and at 1. Every factor is now scored over the whole measured band system, and the score
// reported is the one compare gives the fitted factor.
TEST(ScaleFit, KeepsTheStretchesBeyondTheSmallestFactorsGrid) {
  const TextGrid table = stretches_table();
  const Controls controls = stretches_controls();
  const FitTable fit{table, 8, controls, '.', false, 0};
  for (double made_at : {0.96, 1.0}) {
    SCOPED_TRACE(made_at);
    const ScoringTrace measured = stretches_measured(made_at, 2);
    const ScaleFit result = fit_table_scale(fit, 0.85, 1.10, measured, std::nullopt);
    EXPECT_NEAR(result.scale, made_at, 0.005);
    EXPECT_LE(result.evaluations, kMaxFitEvaluations);
    // Searched over the measured range up to the grid at 1.1: the stretches at every factor.
    EXPECT_EQ(result.search_score.range.lo, 400);
    EXPECT_EQ(result.search_score.range.hi, 3500);
    // Reported as compare --scale1 scores the factor, over its own grid.
    const MatchScore compared = score_with_scale(fit, result.scale, measured, std::nullopt);
    EXPECT_NEAR(result.score.pearson, compared.pearson, 1e-9);
    EXPECT_NEAR(result.score.cosine, compared.cosine, 1e-9);
    EXPECT_EQ(result.score.samples, compared.samples);
    EXPECT_GT(compared.range.hi, made_at * 3100);
  }
}

TEST(ScaleFit, CautionsSayWhenTheFactorIsNotToBeTrusted) {
  auto fitted = [](double scale, double pearson) {
    ScaleFit fit;
    fit.lo = 0.85;
    fit.hi = 1.10;
    fit.scale = scale;
    fit.score.pearson = pearson;
    fit.search_score.pearson = pearson;
    return fit;
  };
  struct Case {
    ScaleFit fit;
    std::vector<std::string> starts;  // of each caution
  } cases[] = {
      {fitted(0.96, 0.9), {}},
      {fitted(0.858, 0.9), {"the factor 0.858 lies within 1 % of the lower bound"}},
      {fitted(0.86, 0.9), {}},
      {fitted(1.0891, 0.9), {"the factor 1.0891 lies within 1 % of the upper bound"}},
      {fitted(1.08, 0.9), {}},
      {fitted(0.96, 0.5), {}},
      {fitted(0.96, 0.4999), {"the Pearson correlation at the factor is 0.500, below 0.5"}},
      {fitted(0.96, std::nan("")), {"the Pearson correlation at the factor is undefined"}},
      {fitted(0.85, 0.31),
       {"the factor 0.85 lies within 1 % of the lower bound of the factor range 0.85 to 1.1",
        "the Pearson correlation at the factor is 0.310"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fit.scale) + " at " + std::to_string(c.fit.score.pearson));
    const std::vector<std::string> cautions = fit_cautions(c.fit, '.');
    ASSERT_EQ(cautions.size(), c.starts.size());
    for (std::size_t k = 0; k < cautions.size(); ++k) {
      EXPECT_EQ(cautions[k].rfind(c.starts[k], 0), 0u) << cautions[k];
    }
  }
  // The lower of the two Pearson correlations counts.
  ScaleFit narrow = fitted(0.96, 0.9);
  narrow.search_score.pearson = 0.3;
  EXPECT_EQ(fit_cautions(narrow, ',').size(), 1u);
}

// Whole fits that end at a bound of the factor range, or match nothing.
TEST(ScaleFit, FitsAtABoundOrWithAPoorMatchAreCautioned) {
  const TextGrid table = stretches_table();
  const Controls controls = stretches_controls();
  const FitTable fit{table, 8, controls, '.', false, 0};
  const ScoringTrace made_at_096 = stretches_measured(0.96, 0);
  EXPECT_TRUE(
      fit_cautions(fit_table_scale(fit, 0.85, 1.10, made_at_096, std::nullopt), '.').empty());

  const ScaleFit low = fit_table_scale(fit, 0.97, 1.05, made_at_096, std::nullopt);
  EXPECT_EQ(low.scale, 0.97);
  const std::vector<std::string> at_bound = fit_cautions(low, '.');
  ASSERT_EQ(at_bound.size(), 1u);
  EXPECT_NE(at_bound[0].find("lower bound"), std::string::npos) << at_bound[0];

  // Noise over the same range: the best factor matches no better than chance.
  std::mt19937 random(11);
  std::vector<double> x, y;
  for (int i = 0; i <= 3100; ++i) {
    x.push_back(400 + i);
    y.push_back(static_cast<double>(random() % 1000) / 1000);
  }
  const ScaleFit noise = fit_table_scale(fit, 0.85, 1.10, trace_of(x, y), std::nullopt);
  const std::vector<std::string> poor = fit_cautions(noise, '.');
  ASSERT_FALSE(poor.empty());
  EXPECT_NE(poor.back().find("below 0.5"), std::string::npos) << poor.back();
}

// The factor moves the bands and the data range; 1 changes nothing at all.
TEST_F(ScoreTest, ScaleFactorMovesBandsAndDataRange) {
  const Spectra same = synthesized(table_.grid, table_.n_freq, broad_controls(), 1.0);
  EXPECT_EQ(same.x_calc, spectra_.x_calc);
  EXPECT_EQ(same.y_calc, spectra_.y_calc);
  const Spectra scaled = synthesized(table_.grid, table_.n_freq, broad_controls(), 0.9);
  EXPECT_NEAR(scaled.dxmin, 0.9 * spectra_.dxmin, 1e-9 * std::fabs(spectra_.dxmin));
  EXPECT_NEAR(scaled.dxmax, 0.9 * spectra_.dxmax, 1e-9 * spectra_.dxmax);
}

}  // namespace
}  // namespace vibspec
