// The batch command sums the spectra once, on the last command's grid, where the menu would sum
// spectrum 1 at every import. Every outcome a user sees must stay that of the menu's sequence:
// each row runs both ways and compares exit code, standard output, standard error and files.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/png_picture.h"
#include "support/output_generator.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::TempDir;
using testing::three_modes;

struct Outcome {
  int code = 0;
  std::string out, err, report, png;
};

// Replaces each argument that is exactly "REPORT" or "PNG" with a path in dir built from tag, so
// the two modes never write to the same files: tag "menu" gives menu.txt and menu.png, tag "once"
// gives once.txt and once.png.
Outcome run(std::vector<std::string> args, const TempDir& dir, const std::string& tag,
            ImportSynthesis synthesis) {
  const std::string report = dir.file(tag + ".txt");
  const std::string png = dir.file(tag + ".png");
  for (std::string& a : args) {
    if (a == "REPORT") a = report;
    if (a == "PNG") a = png;
  }
  std::ostringstream out, err;
  Outcome o;
  // The synthesis mode is the only thing that differs between the two runs of a row, so any
  // difference in the Outcome comes from summing once instead of at every import.
  o.code = run_batch(args, out, err, make_png_picture, synthesis);
  o.out = out.str();
  o.err = err.str();
  // Both files are read whether the run succeeded or failed, so a file that one mode leaves behind
  // and the other does not shows up as a difference.
  o.report = testing::read_file(report);
  o.png = testing::read_file(png);
  return o;
}

// Runs the menu's sequence first and the single synthesis second on the same arguments, then
// requires every visible outcome to match; fails states whether the menu's run should exit
// nonzero, and its error text is printed when that expectation is not met.
void expect_same(const std::vector<std::string>& args, const TempDir& dir, bool fails) {
  const Outcome menu = run(args, dir, "menu", ImportSynthesis::kPerImport);
  const Outcome once = run(args, dir, "once", ImportSynthesis::kOnce);
  EXPECT_EQ(menu.code != 0, fails) << menu.err;
  EXPECT_EQ(once.code, menu.code);
  EXPECT_EQ(once.err, menu.err);
  EXPECT_EQ(once.out, menu.out);
  EXPECT_EQ(once.report, menu.report);
  // Compared with == rather than EXPECT_EQ so that a mismatch does not print the binary picture
  // bytes.
  EXPECT_TRUE(once.png == menu.png) << "the pictures differ";
  // Removing all four files after each comparison means the next row starts with none of them, so
  // a row that fails before saving cannot read a file an earlier row wrote.
  std::remove(dir.file("menu.txt").c_str());
  std::remove(dir.file("once.txt").c_str());
  std::remove(dir.file("menu.png").c_str());
  std::remove(dir.file("once.png").c_str());
}

TEST(OneSynthesis, EveryFailureOfTheMenuSequenceIsMetAtTheSamePlaceWithTheSameMessage) {
  TempDir dir;
  const std::string good = dir.write("good.out", three_modes({"100.0000", "200.0000", "300.0000"},
                                                             {"10.0000", "5.0000", "20.0000"}));
  const std::string good2 = dir.write("good2.out", three_modes({"150.0000", "260.0000", "420.0000"},
                                                               {"3.0000", "8.0000", "1.0000"}));
  const std::string stars = dir.write(
      "stars.out", three_modes({"100.0000", "****", "300.0000"}, {"10.0000", "5.0000", "20.0000"}));
  const std::string bad_inten =
      dir.write("bad_inten.out",
                three_modes({"100.0000", "200.0000", "300.0000"}, {"10.0000", "5.00.0", "1"}));
  // All three modes sit at 100 with intensity 1E308, so their sum at that frequency exceeds the
  // largest double.
  const std::string huge = dir.write(
      "huge.out", three_modes({"100.0000", "100.0000", "100.0000"}, {"1E308", "1E308", "1E308"}));
  // With a Lorentzian far wider than the grid every sample of this spectrum is the same value,
  // too small for the 1 % margins to open the y range: the plot range is empty.
  const std::string faint = dir.write(
      "faint.out",
      three_modes({"100.0000", "200.0000", "300.0000"}, {"1.1E-292", "1.1E-292", "1.1E-292"}));
  // Only a path: nothing is written there, so importing it fails as a missing file.
  const std::string missing = dir.file("missing.out");

  struct Row {
    const char* name;
    std::vector<std::string> args;
  };
  // Each row is named after the place where the menu's sequence stops; the once mode must stop
  // with the same code and the same message, and leave the same files.
  const std::vector<Row> failures = {
      {"file 1 missing", {missing, good2}},
      {"file 2 missing", {good, missing}},
      {"bad cell in file 1, file 2 never opened", {stars, missing}},
      {"bad cell in file 2", {good, stars}},
      {"bad intensity in file 2", {good, bad_inten}},
      {"Edit1 read at spectrum 2", {good, good2, "--factor1", "x"}},
      {"Edit2 read at spectrum 2", {good, good2, "--factor2", "1,5"}},
      {"zero Gaussian width at import 1",
       {good, missing, "--shape", "gauss", "--gauss-sigma", "0"}},
      {"bad width text", {good, good2, "--lorentz-fwhm", "wide"}},
      {"spectrum 1 overflows", {huge, missing}},
      {"spectrum 2 overflows", {good, huge}},
      {"overflow with the mixed shape",
       {good, huge, "--shape", "mixed", "--gauss-sigma", "0.5", "--lorentz-fwhm", "0.5"}},
      {"zero Lorentzian width on a sample",
       {good, good2, "--lorentz-fwhm", "0", "--points", "1200"}},
      {"empty y range at import 1", {faint, good2, "--lorentz-fwhm", "1E30"}},
      {"empty y range of one file with Update",
       {faint, "--lorentz-fwhm", "1E30", "--xmin", "0", "--xmax", "400"}},
      {"empty x range at Update", {good, good2, "--xmin", "150", "--xmax", "150"}},
      {"bad Xmin at Update", {good, good2, "--xmin", "a", "--xmax", "150"}},
  };
  for (const Row& row : failures) {
    SCOPED_TRACE(row.name);
    // Every row runs as both report and plot, so each failure is checked with and without a report
    // file being written.
    for (const char* command : {"report", "plot"}) {
      std::vector<std::string> args{command, "--kind", "ir"};
      args.insert(args.end(), row.args.begin(), row.args.end());
      args.insert(args.end(), {"--png", "PNG", "--size", "300x200"});
      // Only the report command gets -o, so for plot the report path stays unwritten and reads
      // back the same for both modes.
      if (args[0] == std::string("report")) args.insert(args.end(), {"-o", "REPORT"});
      expect_same(args, dir, true);
    }
  }

  // And the successes, byte for byte, for each shape, with one file, two files and an Update.
  for (const char* shape : {"gauss", "lorentz", "mixed"}) {
    SCOPED_TRACE(shape);
    // Both widths are given for every shape, so the only thing that changes between these runs is
    // the shape.
    const std::vector<std::string> common{
        "--shape", shape, "--gauss-sigma", "7",     "--lorentz-fwhm",
        "12",      "-o",  "REPORT",        "--png", "PNG"};
    // The file lists come before the common options in the final arguments, so in the last list
    // "--lorentz-fwhm 1E25" precedes the common "--lorentz-fwhm 12".
    for (const std::vector<std::string>& files : {std::vector<std::string>{good},
                                                  {good, good2},
                                                  {good, good2, "--xmin", "90", "--xmax", "250"},
                                                  {good, "--xmin", "90", "--xmax", "250"},
                                                  {faint, good2, "--lorentz-fwhm", "1E25"}}) {
      std::vector<std::string> args{"report", "--kind", "ir"};
      args.insert(args.end(), files.begin(), files.end());
      args.insert(args.end(), common.begin(), common.end());
      expect_same(args, dir, false);
    }
  }
}

TEST(OneSynthesis, RealOutputsGiveTheSameReportsAndPictures) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  TempDir dir;
  const std::string data = VIBSPEC_TESTDATA;
  for (const char* shape : {"gauss", "lorentz", "mixed"}) {
    SCOPED_TRACE(shape);
    // The two IR outputs are compared with a picture; the Raman pair that follows uses 3000 points
    // and writes no picture.
    expect_same({"report", "--kind", "ir", data + "/dvb_ir.g09.out", data + "/dvb_ir.g16.out",
                 "--shape", shape, "-o", "REPORT", "--png", "PNG"},
                dir, false);
    expect_same({"report", "--kind", "raman", data + "/dvb_raman.g09.out",
                 data + "/dvb_raman.g16.out", "--shape", shape, "--points", "3000", "-o", "REPORT"},
                dir, false);
    // The Raman command on an IR-only output: the empty Raman cells fail at import 1.
    expect_same({"report", "--kind", "raman", data + "/dvb_ir.g09.out", data + "/dvb_raman.g09.out",
                 "--shape", shape, "-o", "REPORT"},
                dir, true);
  }
}

}  // namespace
}  // namespace vibspec
