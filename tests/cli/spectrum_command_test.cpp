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

// Every test here goes through this wrapper, which hands the arguments to testing::run_cli and
// returns the exit code with the captured standard output and standard error.
CliRun run(const std::vector<std::string>& args) { return testing::run_cli(args); }

// Each case reads one file with spectrum and must exit 0 with the whole table on standard output:
// a header line naming the x column and the y unit, then one tab-separated row per point in the
// order the file gives them.
TEST(SpectrumCommand, PrintsWhatWasReadInFileOrder) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    // Empty means standard error is not compared for that case; it does not mean standard error
    // must be empty.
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
  // The absorbance rows follow A = -log10(T / 100). 50 % gives 0.301029995663981, 95.5 % gives
  // 0.0199966284162537 and 100 % gives 0. 0 % has no logarithm and is clamped to 6, which the note
  // checked below reports. In the peak table, 625 cm-1 is 1e4 / 16 µm.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const CliRun r = run(c.args);
    // Streaming r.err shows the command's own message when the exit code is not 0.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    // The peak-table case passes -q and still expects both notes, so -q does not silence these
    // notes.
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
  }
  // The absorbance case above leaves standard error unchecked. This second run looks for the clamp
  // note, with its count and its first wavenumber, as a substring so that other notes may surround
  // it.
  const CliRun noted =
      run({"spectrum", "--absorbance", testing::fixture("text_comma_header_footer.csv")});
  EXPECT_NE(noted.err.find("note: 1 point has a transmittance below 1e-6 (the first at 2000 "
                           "cm-1): its absorbance is clamped to 6.\n"),
            std::string::npos)
      << noted.err;
}

// Exit code 2 marks bad usage, such as a wrong count of files or an option the command does not
// take. Exit code 1 marks a file that cannot be opened, read or converted. In every case standard
// output stays empty and only the start of standard error is compared.
TEST(SpectrumCommand, SaysWhatIsWrong) {
  TempDir dir;
  const std::string bad = dir.write("bad.jdx", "##TITLE= t\n##DATA TYPE= MASS SPECTRUM\n");
  // A text file whose y unit is reflectance, which --absorbance refuses because only transmittance
  // converts.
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
    // rfind from position 0 can only match at the start, so this is a prefix check. That lets the
    // bad-data-type message end without its trailing newline.
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    // A refused or failed run writes nothing to standard output.
    EXPECT_EQ(r.out, "");
  }
}

// --block picks the spectrum of a compound JCAMP-DX file and --x-column/--y-column the columns
// of a text file, for spectrum and for every --exp; without them such files are refused naming
// what there is to choose.
TEST(SpectrumCommand, ReadsTheBlockAndColumnsChosen) {
  // The expected notes speak of two spectra among three blocks, and of four columns. Columns are
  // chosen either by a number counted from 1 or by the header text, as 'film B' shows.
  const std::string blocks = testing::fixture("jcamp_two_blocks.jdx");
  const std::string columns = testing::fixture("text_three_columns.txt");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;  // the start of standard output
    std::string err;  // a part of standard error
  } cases[] = {
      {{"spectrum", blocks, "--block", "2"},
       0,
       "wavenumber_cm-1\tTRANSMITTANCE\n3000\t0.95\n3005\t0.5\n3010\t0.9\n",
       "note: Spectrum 2 of the 2 in this compound file of 3 blocks: 'ethanol, gas'"},
      {{"spectrum", blocks},
       1,
       "",
       "a compound file of 2 IR or Raman spectra: 1: 'ethanol, liquid film' (line 10), 2: "
       "'ethanol, gas' (line 22); choose one by its number (vibspec-cli: --block N)"},
      {{"spectrum", "--x-column", "1", "--y-column", "film B", columns},
       0,
       "wavenumber_cm-1\tARBITRARY UNITS\n1000\t0.2\n1001.5\t0.25\n1003\t0.5\n",
       "note: x from column 1 ('Wavenumber (cm-1)') and y from column 3 ('film B') of the 4."},
      {{"spectrum", columns}, 1, "", "or choose the two columns (vibspec-cli: --x-column and "},
      {{"spectrum", "--block", "0", blocks}, 2, "", "--block needs a whole number from 1"},
      {{"spectrum", "--y-column", "0", columns}, 2, "", "--y-column counts the columns from 1"},
      {{"plot", "--kind", "ir", testing::fixture("nwchem_co2_ir.out"), "--block", "1", "--png",
        "x.png"},
       2,
       "",
       "--block, --x-column and --y-column choose within the measured spectrum: give --exp"},
  };
  // Output is checked as a prefix and standard error as a substring. An empty expected output
  // matches any output, so the refused cases are checked by their code and message only.
  for (const Case& c : cases) {
    // The whole command line goes into the trace, because the file is not in the same argument
    // position in every case.
    std::string typed;
    for (const auto& a : c.args) typed += a + " ";
    SCOPED_TRACE(typed);
    const CliRun r = run(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // The same choice with --exp: the export's measured column is the column chosen.
  TempDir dir;
  // Two exports of one calculation against one text file differ only in the y column: one is
  // chosen by number, the other by header name.
  const std::string calc = testing::fixture("nwchem_co2_ir.out");
  const std::vector<std::string> exported{"export", "--kind", "ir", calc, "--exp", columns};
  std::vector<std::string> b = exported, c = exported;
  b.insert(b.end(), {"--y-column", "2", "--csv", dir.file("b.csv")});
  c.insert(c.end(), {"--y-column", "film C", "--csv", dir.file("c.csv")});
  const CliRun rb = run(b);
  const CliRun rc = run(c);
  ASSERT_EQ(rb.code, 0) << rb.err;
  ASSERT_EQ(rc.code, 0) << rc.err;
  // Different chosen columns must give different CSV files, which shows that the choice reaches
  // the export's measured column.
  EXPECT_TRUE(testing::read_file(dir.file("b.csv")) != testing::read_file(dir.file("c.csv")));
  // With --exp the column note starts with the measured file's base name, not its full path.
  EXPECT_NE(rc.err.find("note: text_three_columns.txt: x from column 1"), std::string::npos)
      << rc.err;
  // compare with a compound file as --exp exits 1 until --block picks one of its spectra; with
  // --block it scores and exits 0.
  std::vector<std::string> compare{"compare", "--kind", "ir", "--exp", blocks, calc};
  EXPECT_EQ(run(compare).code, 1);
  compare.insert(compare.end(), {"--block", "1"});
  const CliRun scored = run(compare);
  EXPECT_EQ(scored.code, 0) << scored.err;
}

// Standard output is checked after writing: a full disk or a closed output is an error.
TEST(SpectrumCommand, FailsWhenStandardOutputCannotBeWritten) {
  TempDir dir;
  // These tests need the process's real standard output, so they run through the shell rather than
  // run_cli. /dev/full opens but fails every write for lack of space. '>&-' closes descriptor 1,
  // so writing to it fails.
  for (const char* target : {"> /dev/full", ">&-"}) {
    SCOPED_TRACE(target);
    // The binary named by VIBSPEC_CLI and the fixture path are single-quoted for the shell.
    // Standard error goes to a file so its start can be checked.
    const std::string command = std::string("'") + VIBSPEC_CLI + "' spectrum '" +
                                testing::fixture("jcamp_sqz.jdx") + "' " + target + " 2>'" +
                                dir.file("err") + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status. WIFEXITED rules out a death by signal before WEXITSTATUS
    // is read.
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
