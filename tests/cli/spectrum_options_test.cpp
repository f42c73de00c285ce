// The batch command's choices about the spectrum: the widths it takes, imaginary modes, and the
// notes and refusals that go with them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/png_picture.h"
#include "tests/cli/batch_run.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::TempDir;

using testing::BatchRun;

// Every test here goes through this wrapper, which hands the arguments to testing::run_cli.
BatchRun run(const std::vector<std::string>& args) { return testing::run_cli(args); }

// Each width below 0.01 cm-1, including 0, negatives and -0, must exit 2 before anything is
// written. The report file's old text has to survive untouched.
TEST(BatchWidths, AWidthTheWindowCannotGiveIsBadUsageAndTouchesNoFile) {
  TempDir dir;
  // The file is filled beforehand, so that any write, even a truncation, would change what is read
  // back.
  const std::string report = dir.write("report.txt", "old report");
  const std::string ir = testing::fixture("acetylene_ir.out");
  struct Case {
    std::vector<std::string> options;
    const char* message;
  };
  const Case cases[] = {
      {{"--lorentz-fwhm", "0"},
       "--lorentz-fwhm is a width of at least 0.01 cm-1 (the smallest "
       "the window offers), not '0'"},
      {{"--lorentz-fwhm", "-5"}, "not '-5'"},
      {{"--shape", "mixed", "--gauss-sigma", "0"}, "--gauss-sigma is a width of at least 0.01"},
      {{"--gauss-sigma", "0.001"}, "not '0.001'"},
      {{"--gauss-sigma", "-0"}, "not '-0'"},
  };
  for (const Case& c : cases) {
    // The trace names the last option, which is the refused value.
    SCOPED_TRACE(c.options[c.options.size() - 1]);
    std::vector<std::string> args{"report", "--kind", "ir", ir, "-o", report};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const BatchRun r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(testing::read_file(report), "old report");
  }
  // The smallest width the window offers is taken; a text that is no number is the command's
  // to name, as in the window.
  EXPECT_EQ(run({"report", "--kind", "ir", ir, "-o", report, "--lorentz-fwhm", "0.01"}).code, 0);
  // A text that is no number takes a different path: exit 1 with a message naming the text, not
  // the exit 2 of a refused width.
  const BatchRun word = run({"report", "--kind", "ir", ir, "-o", report, "--lorentz-fwhm", "wide"});
  EXPECT_EQ(word.code, 1);
  EXPECT_NE(word.err.find("'wide' is not a valid floating point value"), std::string::npos);
}

// By default an imaginary mode is drawn at negative wavenumber and named on standard error.
// --no-imaginary leaves it out of the spectrum, still with a note.
TEST(BatchNotes, ImaginaryModesAndNarrowBandsAreSaidOnStandardError) {
  TempDir dir;
  const std::string report = dir.file("report.txt");
  const std::string ts = testing::fixture("hcn_ts.out");
  BatchRun r = run({"report", "--kind", "ir", ts, "-o", report});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("note: " + ts +
                       ": 1 imaginary mode (-1134.5432 cm-1); it is drawn as a band at negative "
                       "wavenumber; --no-imaginary leaves them out\n"),
            std::string::npos)
      << r.err;
  // The report drawn with the imaginary mode, kept to compare against the run without it.
  const std::string kept = testing::read_file(report);

  r = run({"report", "--kind", "ir", ts, "-o", report, "--no-imaginary"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("it is left out of the spectrum\n"), std::string::npos) << r.err;
  // The report's lines end in CRLF. The check below needs the first line starting with a minus
  // sign to be the table's row for the imaginary mode, so no sample at negative wavenumber is left
  // in the grid.
  const std::string left_out = testing::read_file(report);
  EXPECT_NE(left_out, kept);
  // The grid now starts beside the first real mode, and the table still lists the imaginary one.
  EXPECT_EQ(left_out.find("\r\n-"), left_out.find("\r\n-1134.5432\t"));

  // σ = 0.01 cm-1 is the smallest accepted width, and it lies below acetylene's sample spacing of
  // about 0.178 cm-1, which the note rounds to 0.18.
  r = run({"report", "--kind", "ir", testing::fixture("acetylene_ir.out"), "-o", report, "--shape",
           "gauss", "--gauss-sigma", "0.01"});
  EXPECT_EQ(r.code, 0);
  // The spacing, 0.17793687599999 cm-1, to the digits that matter.
  EXPECT_NE(r.err.find("note: The Gaussian width \xCF\x83 = 0.01 cm-1 is below the sample spacing "
                       "of 0.18 cm-1:"),
            std::string::npos)
      << r.err;
}

// A reversed range exits 1, not the 2 of bad usage, and the report file keeps its old text.
TEST(BatchRange, XminAboveXmaxIsAnErrorThatNamesBoth) {
  TempDir dir;
  const std::string report = dir.write("report.txt", "old report");
  const BatchRun r = run({"report", "--kind", "ir", testing::fixture("acetylene_ir.out"), "-o",
                          report, "--xmin", "4000", "--xmax", "400"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("The plot range is reversed: Xmin (4000) is above Xmax (400)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(testing::read_file(report), "old report");
}

}  // namespace
}  // namespace vibspec
