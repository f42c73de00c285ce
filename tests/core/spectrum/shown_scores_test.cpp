// The view's scores: the same numbers as score_match over the shown range, the status bar's
// short line, and what it says where no score can be formed.

#include "core/spectrum/shown_scores.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"

namespace vibspec {
namespace {

// Two bands on a rising grid from 400 to 1400 cm-1; spectrum 2 has them shifted by shift.
Spectra two_bands(double shift) {
  Spectra s;
  for (int i = 0; i <= 1000; ++i) {
    const double x = 400 + i;
    s.x_calc.push_back(x);
    s.y_calc.push_back(1 / (1 + std::pow((x - 800) / 5, 2)) +
                       0.5 / (1 + std::pow((x - 1000) / 5, 2)));
    s.y2_calc.push_back(1 / (1 + std::pow((x - 800 - shift) / 5, 2)));
    s.y3_calc.push_back(0);
  }
  s.gxmin = 600;
  s.gxmax = 1200;
  return s;
}

// Spectrum 1 written as measured, x falling as IR files run, every second sample.
MeasuredTrace measured_from(const Spectra& s) {
  MeasuredTrace t;
  t.path = "film.jdx";
  for (std::size_t i = s.x_calc.size(); i-- > 0;) {
    if (i % 2 != 0) continue;
    t.x.push_back(s.x_calc[i]);
    t.y.push_back(s.y_calc[i]);
  }
  return t;
}

TEST(ShownScores, AreTheScoresOfTheShownRange) {
  const Spectra s = two_bands(10);
  const MeasuredTrace measured = measured_from(s);
  const ShownScores shown = shown_scores(s, 2, &measured, ',');
  ASSERT_EQ(shown.scores.size(), 2u);
  const ScoringTrace trace = scoring_trace(measured);
  const MatchScore s1 = score_match(trace, s.x_calc, s.y_calc, WavenumberRange{600, 1200});
  const MatchScore s2 = score_match(trace, s.x_calc, s.y2_calc, WavenumberRange{600, 1200});
  ASSERT_TRUE(shown.scores[0] && shown.scores[1]);
  EXPECT_EQ(shown.scores[0]->pearson, s1.pearson);
  EXPECT_EQ(shown.scores[1]->cosine, s2.cosine);
  EXPECT_EQ(shown.scores[0]->samples, 601u);
  EXPECT_GT(s1.pearson, 0.999);
  char expected[128];
  std::snprintf(expected, sizeof expected,
                "S1: Pearson %.3f, cosine %.3f \u00b7 S2: Pearson %.3f, cosine %.3f", s1.pearson,
                s1.cosine, s2.pearson, s2.cosine);
  std::string text = expected;
  for (char& c : text) c = c == '.' ? ',' : c;  // the locale's separator
  EXPECT_EQ(shown.text, text);
  EXPECT_NE(shown.details.find("over 600 to 1200 cm-1 (601 samples)"), std::string::npos)
      << shown.details;
}

TEST(ShownScores, SayBrieflyWhereNoScoreCanBeFormed) {
  const Spectra s = two_bands(10);
  MeasuredTrace beside = measured_from(s);
  for (double& x : beside.x) x += 1000;  // 1400 to 2400 cm-1: touches the grid at one point
  MeasuredTrace sticks = measured_from(s);
  sticks.sticks = true;
  MeasuredTrace turning = measured_from(s);
  std::swap(turning.x[3], turning.x[4]);
  MeasuredTrace flat = measured_from(s);
  for (double& y : flat.y) y = 2;
  struct Case {
    const char* name;
    const MeasuredTrace* measured;
    std::string starts;  // the status bar's line begins so
  };
  const Case cases[] = {
      {"outside the shown range", &beside,
       "S1: no score: too few common points \u00b7 S2: no score: too few common points"},
      {"peak table", &sticks, "Scores: no score for a peak table"},
      {"x turns back", &turning, "Scores: no score: x out of order"},
      {"constant", &flat, "S1: Pearson undefined, cosine 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShownScores shown = shown_scores(s, 2, c.measured, '.');
    EXPECT_TRUE(shown.text.starts_with(c.starts)) << shown.text;
    EXPECT_FALSE(shown.details.empty());
  }
  EXPECT_TRUE(shown_scores(s, 2, nullptr, '.').text.empty());
  EXPECT_TRUE(shown_scores(s, 0, &sticks, '.').text.empty());
}

TEST(ShownScores, InterpolateAsTheScoresDo) {
  const ScoringTrace trace =
      scoring_trace(MeasuredTrace{"m", "", {30, 20, 10}, {3, 1, 2}, false, {}});
  const std::vector<double> x{5, 10, 12.5, 20, 25, 30, 31};
  const std::vector<std::optional<double>> values = interpolate_rising(trace, x, 0, x.size());
  const std::vector<std::optional<double>> expected{std::nullopt, 2, 1.75, 1, 2, 3, std::nullopt};
  EXPECT_EQ(values, expected);
}

}  // namespace
}  // namespace vibspec
