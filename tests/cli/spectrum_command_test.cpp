// vibspec-cli spectrum: what a user sees when checking a measured spectrum.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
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

using CliRun = testing::BatchRun;

CliRun run(const std::vector<std::string>& args) { return testing::run_cli(args); }

TEST(SpectrumCommand, PrintsWhatWasReadInFileOrder) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {{"spectrum", testing::fixture("jcamp_difdup.jdx")},
       "wavenumber_cm-1\tARBITRARY UNITS\n1\t1\n2\t2\n3\t3\n4\t3\n5\t2\n6\t1\n7\t0\n8\t-1\n9\t-2\n"
       "10\t-3\n",
       ""},
      {{"spectrum", testing::fixture("jcamp_peak_table.jdx"), "--absorbance", "-q"},
       "wavenumber_cm-1\tABSORBANCE\n2350.01057504759\t1\n667.000166750042\t0.25\n625\t0.05\n",
       "note: x converted from MICROMETERS to cm-1 (1e4 / x).\nnote: A peak table: each point is "
       "a line at its x, not a sample of a continuous trace.\n"},
      // Decreasing x kept; percent transmittance as the file gives it, then as absorbance with
      // the 0 clamped.
      {{"spectrum", testing::fixture("text_comma_header_footer.csv")},
       "wavenumber_cm-1\tTRANSMITTANCE\n4000\t95.5\n3000\t50\n2000\t0\n1000\t100\n",
       ""},
      {{"spectrum", "--absorbance", testing::fixture("text_comma_header_footer.csv")},
       "wavenumber_cm-1\tABSORBANCE\n4000\t0.0199966284162537\n3000\t0.301029995663981\n2000\t6\n"
       "1000\t0\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const CliRun r = run(c.args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
  }
  const CliRun noted =
      run({"spectrum", "--absorbance", testing::fixture("text_comma_header_footer.csv")});
  EXPECT_NE(noted.err.find("note: 1 point has a transmittance below 1e-6 (the first at 2000 "
                           "cm-1): its absorbance is clamped to 6.\n"),
            std::string::npos)
      << noted.err;
}

TEST(SpectrumCommand, SaysWhatIsWrong) {
  TempDir dir;
  const std::string bad = dir.write("bad.jdx", "##TITLE= t\n##DATA TYPE= MASS SPECTRUM\n");
  const std::string reflectance = dir.write("r.csv", "YUNITS,REFLECTANCE\n1000,0.5\n");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;  // how standard error starts
  } cases[] = {
      {{"spectrum"}, 2, "vibspec-cli: spectrum reads exactly one FILE\n"},
      {{"spectrum", bad, bad}, 2, "vibspec-cli: spectrum reads exactly one FILE\n"},
      {{"spectrum", "--kind", "ir", bad}, 2, "vibspec-cli: unknown option '--kind'\n"},
      {{"table", "--kind", "ir", "--absorbance", bad},
       2,
       "vibspec-cli: unknown option '--absorbance'\n"},
      {{"spectrum", bad},
       1,
       "vibspec-cli: " + bad + ":2: the data type 'MASS SPECTRUM' is not an IR or Raman spectrum"},
      {{"spectrum", dir.file("missing.jdx")},
       1,
       "vibspec-cli: cannot open " + dir.file("missing.jdx") + ": No such file or directory\n"},
      {{"spectrum", "--absorbance", reflectance},
       1,
       "vibspec-cli: " + reflectance +
           ": --absorbance: only transmittance converts to absorbance; the y unit is "
           "'REFLECTANCE'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CliRun r = run(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// Standard output is checked after writing: a full disk or a closed output is an error.
TEST(SpectrumCommand, FailsWhenStandardOutputCannotBeWritten) {
  TempDir dir;
  for (const char* target : {"> /dev/full", ">&-"}) {
    SCOPED_TRACE(target);
    const std::string command = std::string("'") + VIBSPEC_CLI + "' spectrum '" +
                                testing::fixture("jcamp_sqz.jdx") + "' " + target + " 2>'" +
                                dir.file("err") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(testing::read_file(dir.file("err"))
                  .rfind("vibspec-cli: cannot write the spectrum to standard output: ", 0),
              0u)
        << testing::read_file(dir.file("err"));
  }
}

}  // namespace
}  // namespace vibspec
