// Frequency scale factors in reports and pictures, and vibspec-cli compare.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/batch_run.h"
#include "tests/fakes/jcamp_writer.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::BatchRun;
using testing::TempDir;

// Runs the command line in args and returns its exit code together with the text it wrote to
// standard output and to standard error.
BatchRun run(const std::vector<std::string>& args) { return testing::run_cli(args); }

// Splits text at each '\n' through getline, so a '\r' before the newline stays at the end of its
// line, which the report checks below compare against; a last line without a newline is still
// kept, and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The report of a scaled run, read back: the first line says the factors; the file lines, the
// column heads and the mode tables stand where they stand unscaled; the samples moved.
TEST(FrequencyScale, ReportStatesTheFactorAndKeepsItsLayout) {
  const std::string one = testing::fixture("formaldehyde_hpmodes.out");
  const std::string two = testing::fixture("acetylene_ir.out");
  const BatchRun plain = run({"report", "--kind", "ir", one, two, "--points", "1000"});
  // Gives the factor 1 in two spellings, "1" and "1.0", to show that neither of them counts as a
  // scaled run.
  const BatchRun unit = run(
      {"report", "--kind", "ir", one, two, "--points", "1000", "--scale1", "1", "--scale2", "1.0"});
  const BatchRun scaled = run({"report", "--kind", "ir", one, two, "--points", "1000", "--scale1",
                               "0.9614", "--scale2", "1"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  ASSERT_EQ(scaled.code, 0) << scaled.err;
  EXPECT_EQ(unit.out, plain.out);  // a factor of 1 changes no byte
  const std::vector<std::string> a = lines_of(plain.out), b = lines_of(scaled.out);
  // Scaling moves the sample abscissae but adds or drops no line, so the two reports can be
  // compared line by line.
  ASSERT_EQ(a.size(), b.size());
  // The scaled header is the plain one with its trailing '\r' cut off and the factor text put
  // before a new '\r'; the second factor is printed as "1", not as the "1" or "1.0" typed.
  EXPECT_EQ(b[0], a[0].substr(0, a[0].size() - 1) +
                      "   Frequency scale factors: first file 0.9614, second file 1\r");
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(b[i], a[i]);
  // Finds the first line that starts with "Computed vibrational"; rfind with position 0 is a
  // prefix test, so tables ends as the index of the first mode table line.
  std::size_t tables = 0;
  while (tables < a.size() && a[tables].rfind("Computed vibrational", 0) != 0) ++tables;
  // If no mode table were found, tables would equal a.size() and the range checks below would
  // compare nothing useful.
  ASSERT_LT(tables, a.size());
  EXPECT_NE(std::vector<std::string>(b.begin() + 5, b.begin() + static_cast<long>(tables)),
            std::vector<std::string>(a.begin() + 5, a.begin() + static_cast<long>(tables)));
  // The mode tables must be left as they are, since the factor moves only the sampled spectrum.
  EXPECT_EQ(std::vector<std::string>(b.begin() + static_cast<long>(tables), b.end()),
            std::vector<std::string>(a.begin() + static_cast<long>(tables), a.end()));
  // The second file's factor counts only when there is a second file.
  const BatchRun single = run({"report", "--kind", "ir", one, "--scale2", "0.9"});
  // With one file, --scale2 leaves the header as it is unscaled: it still ends directly in '\r',
  // with no factor text.
  EXPECT_EQ(lines_of(single.out)[0], "Calculated using the following two Gaussian log files.\r");
}

TEST(FrequencyScale, LegendNamesTheFactor) {
  // Both runs write the same p.svg, and each is read back before the next run, so every read sees
  // the picture of the run just before it.
  TempDir dir;
  const std::vector<std::string> args{"plot",
                                      "--kind",
                                      "ir",
                                      testing::fixture("acetylene_ir.out"),
                                      "--axes",
                                      "--svg",
                                      dir.file("p.svg"),
                                      "--points",
                                      "1000"};
  std::vector<std::string> scaled_args = args;
  scaled_args.push_back("--scale1");
  scaled_args.push_back("0.95");
  ASSERT_EQ(run(args).code, 0);
  const std::string plain = testing::read_file(dir.file("p.svg"));
  ASSERT_EQ(run(scaled_args).code, 0);
  const std::string scaled = testing::read_file(dir.file("p.svg"));
  // The multiplication sign appears only in the scaled legend, followed by the factor as typed.
  EXPECT_EQ(plain.find("\u00d7"), std::string::npos);
  EXPECT_NE(scaled.find("\u00d7 0.95"), std::string::npos);
}

// Each case must fail with exit code 2, print nothing on standard output, and contain its message
// in standard error; the message is found by substring, so a case may give only the start of the
// text.
TEST(Compare, UsageErrors) {
  const std::string calc = testing::fixture("acetylene_ir.out");
  const std::string exp = testing::fixture("jcamp_affn.jdx");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"compare", "--kind", "ir", calc}, "compare needs --exp FILE"},
      {{"compare", "--kind", "ir", "--exp", exp}, "give CALC1 and optionally CALC2"},
      {{"compare", "--kind", "ir", "--exp", exp, calc, calc, calc}, "give CALC1"},
      {{"compare", "--exp", exp, calc}, "--kind ir|raman is required"},
      {{"compare", "--kind", "ir", "--exp", exp, calc, "--range", "1800:400"},
       "--range is LO:HI, two numbers with LO below HI, not '1800:400'"},
      {{"compare", "--kind", "ir", "--exp", exp, calc, "--range", "400"}, "--range is LO:HI"},
      {{"compare", "--kind", "ir", "--exp", exp, calc, "--range", "a:b"}, "--range is LO:HI"},
      {{"compare", "--kind", "ir", "--exp", exp, calc, "--fit-range", "0.9:1"},
       "--fit-range goes with --fit-scale"},
      {{"compare", "--kind", "ir", "--exp", exp, calc, "--fit-scale", "--fit-range", "0.1:1"},
       "--fit-range lies within the frequency scale factors 0.5 to 2, not '0.1:1'"},
      {{"compare", "--kind", "ir", "--exp", exp, calc, "--png", "x.png"}, "unknown option '--png'"},
      {{"report", "--kind", "ir", calc, "--fit-scale"}, "unknown option '--fit-scale'"},
      {{"report", "--kind", "ir", calc, "--scale1", "96"},
       "--scale1 is a frequency scale factor from 0.5 to 2, not '96'"},
      {{"plot", "--kind", "ir", calc, "--scale2", "nan"}, "--scale2 is a frequency scale factor"},
      {{"compare", "--kind", "ir", "--exp", exp, calc, "--scale1", "-1"},
       "--scale1 is a frequency scale factor"},
      {{"table", "--kind", "ir", calc, "--scale1", "0.9"}, "unknown option '--scale1'"},
  };
  for (const Case& c : cases) {
    std::string typed;
    // Joins the words into one line for SCOPED_TRACE, so a failure names the command line that
    // caused it.
    for (const auto& w : c.args) typed += w + " ";
    SCOPED_TRACE(typed);
    const BatchRun r = run(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// A measured spectrum made from formaldehyde's bands at 0.96: the table scores the unscaled
// and the scaled computed spectra, and --fit-scale finds the factor.
TEST(Compare, PrintsTheScoresAndTheFittedFactor) {
  TempDir dir;
  const std::string calc = testing::fixture("formaldehyde_hpmodes.out");
  // The spectrum the command computes with --scale1 0.96, as report prints it.
  const BatchRun made = run({"report", "--kind", "ir", calc, "--lorentz-fwhm", "10", "--scale1",
                             "0.96", "--points", "40000"});
  ASSERT_EQ(made.code, 0) << made.err;
  // Collects only the abscissa and the first intensity column of each sample line.
  std::vector<double> x, y;
  for (const std::string& line : lines_of(made.out)) {
    if (line == "\r") break;  // the samples end where the mode tables begin
    double xv = 0, yv = 0, y2 = 0, y3 = 0;
    // Only lines that read as four tab-separated numbers count as samples; the file lines and
    // column heads fail sscanf and are skipped.
    if (std::sscanf(line.c_str(), "%lf\t%lf\t%lf\t%lf", &xv, &yv, &y2, &y3) == 4) {
      x.push_back(xv);
      y.push_back(yv);
    }
  }
  // More than 1000 samples must be read, or the measured spectrum built from them would be too
  // coarse for the scores below.
  ASSERT_GT(x.size(), 1000u);
  // Writes the samples as JCAMP XY points, so the measured spectrum is exactly what the command
  // computes at 0.96 with the same width and point count.
  const std::string exp = dir.write("measured.jdx", testing::jcamp_xypoints(x, y));
  // Passes calc twice, so the table has one row per copy; only the second copy gets a factor.
  const std::vector<std::string> base{"compare", "--kind",         "ir", "--exp",    exp,    calc,
                                      calc,      "--lorentz-fwhm", "10", "--points", "40000"};
  std::vector<std::string> args = base;
  args.insert(args.end(), {"--scale2", "0.96"});
  const BatchRun scored = run(args);
  ASSERT_EQ(scored.code, 0) << scored.err;
  const std::vector<std::string> rows = lines_of(scored.out);
  // The output is a header and one row per computed file, nothing more.
  ASSERT_EQ(rows.size(), 3u) << scored.out;
  EXPECT_EQ(rows[0], "spectrum\tpearson\tcosine\tscale");
  double p1 = 0, c1 = 0, s1 = 0, p2 = 0, c2 = 0, s2 = 0;
  // Each row starts with the file path, so parsing starts calc.size() characters in, at the tab
  // before pearson, cosine and scale.
  ASSERT_EQ(std::sscanf(rows[1].c_str() + calc.size(), "\t%lf\t%lf\t%lf", &p1, &c1, &s1), 3);
  ASSERT_EQ(std::sscanf(rows[2].c_str() + calc.size(), "\t%lf\t%lf\t%lf", &p2, &c2, &s2), 3);
  EXPECT_EQ(rows[1].substr(0, calc.size()), calc);
  // An unscaled row reports the factor 1; the second row reports exactly 0.96 as given.
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(s2, 0.96);
  // The unscaled bands sit about 4 % off the measured ones, so the Pearson correlation falls below
  // 0.9, while the scaled copy matches almost exactly.
  EXPECT_LT(p1, 0.9);
  EXPECT_GT(p2, 0.999999);
  EXPECT_GT(c2, 0.999999);

  // Without any --scale option, --fit-scale fits both copies; each must land within 2e-5 of 0.96.
  args = base;
  args.push_back("--fit-scale");
  const BatchRun fitted = run(args);
  ASSERT_EQ(fitted.code, 0) << fitted.err;
  const std::vector<std::string> fitted_rows = lines_of(fitted.out);
  ASSERT_EQ(fitted_rows.size(), 3u) << fitted.out;
  for (std::size_t k = 1; k < fitted_rows.size(); ++k) {
    const std::string& row = fitted_rows[k];
    double p = 0, c = 0, s = 0;
    ASSERT_EQ(std::sscanf(row.c_str() + calc.size(), "\t%lf\t%lf\t%lf", &p, &c, &s), 3) << row;
    EXPECT_NEAR(s, 0.96, 2e-5);  // as in the core's fit test
    EXPECT_GT(p, 0.9999);
  }
  // The fit writes its count of evaluations to standard error, leaving standard output to the
  // three table rows.
  EXPECT_NE(fitted.err.find("evaluations"), std::string::npos) << fitted.err;
}

// Formaldehyde measured over 400..3500 cm-1 at 0.96 on a baseline rising by 0.5 (Lorentzian
// bands of FWHM 10 cm-1, the strongest 1 high): its C-H stretches lie above 2,631 cm-1, where
// the grid at 0.85 ends and where the fit's range used to end, so that the Pearson correlation
// it printed was not the one compare gives the fitted factor.
TEST(Compare, FittedScoresAreThoseOfScale1AndDoubtfulFactorsAreNoted) {
  TempDir dir;
  const std::string calc = testing::fixture("formaldehyde_hpmodes.out");
  const double centres[] = {1190.9951, 1249.6213, 1536.5870, 1827.0964, 2855.3712, 2921.6847};
  const double heights[] = {2.9346, 11.0321, 11.3218, 132.6604, 71.4268, 110.4527};
  // x runs from 3500 down to 400 in steps of 1, 3101 points in all; the baseline is 0.5 at 3500
  // and 0 at 400.
  std::vector<double> x, y;
  for (int i = 0; i <= 3100; ++i) {
    x.push_back(3500 - i);
    double v = 0.5 * (x.back() - 400) / 3100;
    for (int k = 0; k < 6; ++k) {
      // d is the distance from the band centre scaled by 0.96, in units of the half width 5; at x
      // = 0.96 × 1827.0964 = 1754.0125, d is 0 and that band adds exactly 1.
      const double d = (x.back() - 0.96 * centres[k]) / 5;
      v += heights[k] / 132.6604 / (1 + d * d);
    }
    y.push_back(v);
  }
  const std::string exp = dir.write("measured.jdx", testing::jcamp_xypoints(x, y));
  const std::vector<std::string> base{"compare", "--kind",         "ir", "--exp", exp,
                                      calc,      "--lorentz-fwhm", "10"};
  // Expects a header and one row; keeps the factor as the printed text, so that passing it back to
  // --scale1 reuses the exact value shown.
  auto scores = [&](const BatchRun& r, double& pearson, double& cosine, std::string& scale) {
    const std::vector<std::string> rows = lines_of(r.out);
    ASSERT_EQ(rows.size(), 2u) << r.out;
    const std::string cells = rows[1].substr(calc.size() + 1);
    ASSERT_EQ(std::sscanf(cells.c_str(), "%lf\t%lf", &pearson, &cosine), 2) << rows[1];
    scale = cells.substr(cells.rfind('\t') + 1);
  };

  std::vector<std::string> args = base;
  args.push_back("--fit-scale");
  const BatchRun fitted = run(args);
  ASSERT_EQ(fitted.code, 0) << fitted.err;
  double pearson = 0, cosine = 0;
  std::string scale;
  scores(fitted, pearson, cosine, scale);
  // The fit must land within 0.005 of 0.96 despite the sloping baseline.
  EXPECT_NEAR(std::stod(scale), 0.96, 0.005);
  // The scored range must reach above the scaled C-H stretches, for example 0.96 × 2921.6847 =
  // 2804.8173 cm-1, which lies below 3404.229026.
  EXPECT_NE(fitted.err.find("evaluations, each scored over 865.237219 to 3404.229026 cm-1"),
            std::string::npos)
      << fitted.err;
  // A fit that ends inside the default range prints neither a bound note nor a warning about
  // factors below 0.5.
  EXPECT_EQ(fitted.err.find("bound"), std::string::npos) << fitted.err;
  EXPECT_EQ(fitted.err.find("below 0.5"), std::string::npos) << fitted.err;

  args = base;
  // Reruns with the fitted factor as --scale1; the fitted row's scores must equal those of the
  // plain comparison at that factor within 1e-9.
  args.insert(args.end(), {"--scale1", scale});
  const BatchRun compared = run(args);
  ASSERT_EQ(compared.code, 0) << compared.err;
  double compared_pearson = 0, compared_cosine = 0;
  std::string same_scale;
  scores(compared, compared_pearson, compared_cosine, same_scale);
  EXPECT_NEAR(pearson, compared_pearson, 1e-9);
  EXPECT_NEAR(cosine, compared_cosine, 1e-9);

  args = base;
  // The range 0.965 to 1.05 excludes 0.96, so the fit stops on the lower bound and must print a
  // note naming the file and that bound.
  args.insert(args.end(), {"--fit-scale", "--fit-range", "0.965:1.05"});
  const BatchRun bounded = run(args);
  ASSERT_EQ(bounded.code, 0) << bounded.err;
  EXPECT_NE(bounded.err.find("note: " + calc +
                             ": the factor 0.965 lies within 1 % of the lower bound of the factor "
                             "range 0.965 to 1.05: the best factor may lie beyond it\n"),
            std::string::npos)
      << bounded.err;
}

// Problems with the measured file exit with code 1, unlike the usage errors' code 2, print nothing
// on standard output, and name the file in the message.
TEST(Compare, ErrorsNameTheFile) {
  const std::string calc = testing::fixture("acetylene_ir.out");
  struct Case {
    std::string exp;
    std::string message;
  } cases[] = {
      {testing::fixture("jcamp_peak_table.jdx"),
       "jcamp_peak_table.jdx: the measured spectrum is "
       "a peak table"},
      // The worked example spans 1..10 cm-1, below every band's grid.
      {testing::fixture("jcamp_affn.jdx"), "have no common range"},
      {testing::fixture("missing.jdx"), "missing.jdx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exp);
    // Every case uses the same computed file, so only the measured file can be the cause of the
    // error.
    const BatchRun r = run({"compare", "--kind", "ir", "--exp", c.exp, calc});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace vibspec

namespace vibspec {
namespace {

// Scores of a Raman run follow the intensity choice, as the view's do. Six Raman-active modes
// from 1185 to 2968 cm-1: the conversion weighs them differently, so the scores move by more
// than rounding (with a single active mode it would be a mere factor, which neither score sees).
TEST(Compare, RamanIntensitiesAreScoredWhenChosen) {
  const std::string calc = testing::fixture("xtb_formaldehyde_g98.out");
  testing::TempDir dir;
  // A made-up measurement: one broad peak at 1300 cm-1 on a sloping base.
  std::string text;
  // One Lorentzian of half width 40 at 1300 cm-1 over a slope of 1e-4 per cm-1; at 1300 the value
  // is 1 + 0.13 = 1.13.
  for (int x = 400; x <= 3400; x += 2) {
    const double d = (x - 1300) / 40.0;
    text += std::to_string(x) + "\t" + std::to_string(1.0 / (1.0 + d * d) + x * 1e-4) + "\n";
  }
  const std::string exp = dir.write("measured.txt", text);
  // Returns the whole standard output of a Raman compare with the extra options appended.
  auto scores = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"compare", "--kind", "raman",          "--exp",
                                     exp,       calc,     "--lorentz-fwhm", "30"};
    args.insert(args.end(), extra.begin(), extra.end());
    const testing::BatchRun r = testing::run_cli(args);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
  };
  // The Pearson correlation: the second field of the second line.
  auto pearson = [](const std::string& out) {
    // Takes the text after the first tab of the second line; stod stops at the next tab, so the
    // path in the first column must contain no tab.
    const std::size_t line = out.find('\n') + 1;
    return std::stod(out.substr(out.find('\t', line) + 1));
  };
  const std::string activities = scores({});
  const std::string intensities = scores({"--raman-intensity", "532"});
  // Giving only the laser line, 532, must score the same as 532 at 298.15 K.
  EXPECT_EQ(intensities, scores({"--raman-intensity", "532:298.15"}));
  // The scores must differ by more than 1e-3 between activities and intensities.
  EXPECT_GT(std::abs(pearson(intensities) - pearson(activities)), 1e-3)
      << activities << intensities;
}

}  // namespace
}  // namespace vibspec
