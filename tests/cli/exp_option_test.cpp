// --exp and --normalise of plot and report: what they change in the pictures, what they leave
// as it is (the report's text), and the files they refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/batch_run.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::BatchRun;
using testing::TempDir;

// Takes args by value, appends more to that copy, and returns it, so the caller's vector stays as
// it was.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Shared start of the plot runs; the small 400x200 size keeps every picture cheap to write.
const std::vector<std::string> kPlot{"plot", "--kind", "ir", "--size", "400x200"};

// Carbon dioxide's IR bands as a measured spectrum over the computed one's range.
std::string write_measured(TempDir& dir) {
  // Percent transmittance with 100 as the baseline at 500, 700 and 2400 cm-1, and dips to 40 at
  // 600 and to 10 at 2300.
  dir.write("co2.csv",
            "XUNITS,1/CM\nYUNITS,TRANSMITTANCE\n500,100\n600,40\n700,100\n2300,10\n2400,100\n");
  return dir.file("co2.csv");
}

TEST(BatchExp, DrawsTheMeasuredSpectrumAndLeavesTheReportAsItIs) {
  TempDir dir;
  const std::string calc = testing::fixture("nwchem_co2_ir.out");
  const std::string exp = write_measured(dir);
  const BatchRun plain = testing::run_cli(with(kPlot, {calc, "--png", dir.file("plain.png")}));
  ASSERT_EQ(plain.code, 0) << plain.err;
  const BatchRun shown =
      testing::run_cli(with(kPlot, {calc, "--exp", exp, "--png", dir.file("exp.png")}));
  ASSERT_EQ(shown.code, 0) << shown.err;
  // The conversion from percent transmittance is reported on standard error as a note naming the
  // file.
  EXPECT_NE(shown.err.find("note: co2.csv: Converted from percent transmittance"),
            std::string::npos)
      << shown.err;
  const std::string exp_png = testing::read_file(dir.file("exp.png"));
  EXPECT_NE(exp_png, testing::read_file(dir.file("plain.png")));
  const BatchRun max = testing::run_cli(
      with(kPlot, {calc, "--exp", exp, "--normalize", "max", "--png", dir.file("max.png")}));
  ASSERT_EQ(max.code, 0) << max.err;
  // Normalising to the maximum must change the picture again compared with the unnormalised
  // measured spectrum.
  EXPECT_NE(testing::read_file(dir.file("max.png")), exp_png);
  // The legend names it in the vector picture.
  ASSERT_EQ(
      testing::run_cli(with(kPlot, {calc, "--exp", exp, "--axes", "--svg", dir.file("a.svg")}))
          .code,
      0);
  EXPECT_NE(testing::read_file(dir.file("a.svg")).find("co2.csv"), std::string::npos);

  const BatchRun report = testing::run_cli({"report", "--kind", "ir", calc});
  const BatchRun report_exp =
      testing::run_cli({"report", "--kind", "ir", calc, "--exp", exp, "--normalise", "area"});
  ASSERT_EQ(report_exp.code, 0) << report_exp.err;
  // --exp and --normalise change only pictures: the report's text must match the plain report byte
  // for byte.
  EXPECT_EQ(report_exp.out, report.out);
}

TEST(BatchExp, RefusesToWriteOverTheMeasuredFile) {
  TempDir dir;
  const std::string exp = write_measured(dir);
  const std::string before = testing::read_file(exp);
  // Each picture target pointed at the measured file must be refused with exit code 1 and a
  // "cannot write" message.
  for (const char* target : {"--png", "--svg"}) {
    SCOPED_TRACE(target);
    const BatchRun r = testing::run_cli(
        with(kPlot, {testing::fixture("nwchem_co2_ir.out"), "--exp", exp, target, exp}));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot write " + exp), std::string::npos) << r.err;
  }
  const BatchRun report = testing::run_cli(
      {"report", "--kind", "ir", testing::fixture("nwchem_co2_ir.out"), "--exp", exp, "-o", exp});
  EXPECT_EQ(report.code, 1);
  // After all the refused runs, the measured file still holds its original bytes.
  EXPECT_EQ(testing::read_file(exp), before);
}

TEST(BatchExp, BadMeasuredFileOrChoiceWritesNothing) {
  TempDir dir;
  dir.write("bad.csv", "XUNITS,1/CM\n500,1\n600,abc\n700,2\n");
  dir.write("old.png", "old");
  const BatchRun r =
      testing::run_cli(with(kPlot, {testing::fixture("nwchem_co2_ir.out"), "--exp",
                                    dir.file("bad.csv"), "--png", dir.file("old.png")}));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("bad.csv:3"), std::string::npos) << r.err;
  // old.png keeps its content, so a bad measured file stops the run before any picture is written.
  EXPECT_EQ(testing::read_file(dir.file("old.png")), "old");

  struct Case {
    std::vector<std::string> more;
    const char* message;
  };
  // Bad or missing option values are usage errors with exit code 2; an empty file name and a
  // missing value get different messages.
  const Case cases[] = {
      {{"--normalise", "peak"}, "--normalise is none, max or area, not 'peak'"},
      {{"--exp", ""}, "--exp needs a file name"},
      {{"--exp"}, "--exp needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const BatchRun u = testing::run_cli(
        with(with(kPlot, {testing::fixture("nwchem_co2_ir.out"), "--png", dir.file("old.png")}),
             c.more));
    EXPECT_EQ(u.code, 2);
    EXPECT_NE(u.err.find(c.message), std::string::npos) << u.err;
  }
}

}  // namespace
}  // namespace vibspec

namespace vibspec {
namespace {

// export --exp adds the measured column to the CSV (absorbance, as the view draws it), and the
// measured file is no target.
TEST(BatchExp, ExportAddsTheMeasuredColumn) {
  TempDir dir;
  const std::string calc = testing::fixture("nwchem_co2_ir.out");
  const std::string exp = write_measured(dir);
  const BatchRun r =
      testing::run_cli({"export", "--kind", "ir", calc, "--exp", exp, "--xmin", "550", "--xmax",
                        "650", "--points", "1000", "--csv", dir.file("s.csv")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string csv = testing::read_file(dir.file("s.csv"));
  // The header names the computed column S1 and the measured one, and ends in CRLF.
  ASSERT_TRUE(csv.starts_with("wavenumber_cm-1,S1,measured\r\n")) << csv.substr(0, 80);
  // The file's 40 % transmittance at 600 cm-1 is an absorbance of -log10(0.4), 0 at 500 and at
  // 700 cm-1: linear between them.
  std::istringstream lines(csv.substr(csv.find('\n') + 1));
  int rows = 0;
  for (std::string line; std::getline(lines, line); ++rows) {
    double x = 0, y = 0, measured = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf", &x, &y, &measured), 3) << line;
    // Between 500 and 700 cm-1 the measured column falls off linearly from the absorbance at 600;
    // for example at 550 it is 0.3979400086720376 × 0.5 = 0.1989700043360188.
    EXPECT_NEAR(measured, 0.3979400086720376 * (1 - std::abs(x - 600) / 100), 1e-12) << line;
  }
  // The 550 to 650 window must hold more than 40 sample rows.
  EXPECT_GT(rows, 40);

  // A --csv target equal to the measured file must be refused, just as the picture targets are.
  const BatchRun refused =
      testing::run_cli({"export", "--kind", "ir", calc, "--exp", exp, "--csv", exp});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("cannot write " + exp), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace vibspec
