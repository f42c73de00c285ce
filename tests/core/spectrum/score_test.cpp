// Scores of a computed spectrum against a measured one, and the fitted frequency scale factor.
#include "core/spectrum/score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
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
