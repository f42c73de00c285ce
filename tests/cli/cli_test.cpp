/*
 * Tests the batch command end to end through run_cli, which calls run_batch in this process and
 * hands back the exit code, standard output and standard error as strings. The table command is
 * compared byte for byte with stored expected tables, and report, plot and export are checked for
 * what they write, for usage errors (code 2) and for failures (code 1), which must leave an
 * existing output file as it was. Small helpers split reports at CR LF and at tabs, and ScopedEnv
 * sets TMPDIR for one case and puts it back afterwards.
 */
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cli/png_picture.h"
#include "support/output_generator.h"
#include "tests/cli/batch_run.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::TempDir;

// The folder of real outputs, given at build time; the reference report test changes into it so
// that the report names its files exactly as they were passed.
const std::string kData = VIBSPEC_TESTDATA;

using testing::BatchRun;

// Every test runs the command through here, with fresh string streams and the PNG picture maker,
// so nothing is printed to the real terminal.
BatchRun run(const std::vector<std::string>& args) { return testing::run_cli(args); }

// The expected tables in folder/expected are named FILE.ir.tsv and FILE.raman.tsv after the
// output and the command that reads it. Runs `table` on every FILE in folder with that command
// and compares; returns how many were compared. Tables whose FILE is missing are passed over.
int expect_every_table(const std::string& folder) {
  int compared = 0;
  // Walks only the expected folder; the outputs are then looked up one level above it.
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/expected")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".tsv") continue;
    // Any .tsv that does not end in .raman.tsv is taken as an IR table, so a stray .tsv file is
    // read as one.
    const bool raman = name.ends_with(".raman.tsv");
    // Strips the suffix to find the output: ".raman.tsv" is 10 characters and ".ir.tsv" is 7, so
    // "co2_raman.out.raman.tsv" gives "co2_raman.out".
    const std::string source = folder + "/" + name.substr(0, name.size() - (raman ? 10 : 7));
    // A table whose output is absent is neither run nor counted, which is why callers check that
    // the count is above zero.
    if (!std::filesystem::exists(source)) continue;
    SCOPED_TRACE(name);
    const BatchRun r = run({"table", "--kind", raman ? "raman" : "ir", source});
    EXPECT_EQ(r.code, 0) << r.err;
    // Byte for byte, line ends included; a single extra space or a missing final newline fails.
    EXPECT_EQ(r.out, testing::read_file(entry.path().string()));
    ++compared;
  }
  return compared;
}

TEST(BatchTable, PrintsTheExpectedTableOfEveryFixture) {
  // Fails when no table at all was compared, e.g. when the fixture folder is empty or misnamed.
  EXPECT_GT(expect_every_table(VIBSPEC_FIXTURES), 0);
  // The same Raman output with the CR LF line ends of Windows gives the same tables.
  std::string text;
  // Puts a CR before every LF; a file that already had CR LF would become CR CR LF, so this relies
  // on the fixture using LF only.
  for (char c : testing::read_file(testing::fixture("co2_raman.out"))) {
    if (c == '\n') text += '\r';
    text += c;
  }
  TempDir dir;
  const std::string crlf = dir.write("co2_raman.crlf.out", text);
  for (const char* kind : {"ir", "raman"}) {
    SCOPED_TRACE(kind);
    const BatchRun r = run({"table", "--kind", kind, crlf});
    EXPECT_EQ(r.code, 0) << r.err;
    // The CR LF input must give the LF table that the plain input gives, so the readers have to
    // drop the CR.
    EXPECT_EQ(r.out, testing::read_file(
                         testing::fixture("expected/co2_raman.out." + std::string(kind) + ".tsv")));
  }
}

TEST(BatchTable, PrintsTheExpectedTableOfEveryRealOutput) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  EXPECT_GT(expect_every_table(testing::real_outputs()), 0);
}

TEST(BatchTable, ErrorsAndUsage) {
  TempDir dir;
  const BatchRun missing = run({"table", "--kind", "ir", dir.file("missing.out")});
  // Code 1 is a failure while running, as opposed to 2 for a command line that cannot be used at
  // all.
  EXPECT_EQ(missing.code, 1);
  // The path once, in the reader's own message.
  EXPECT_EQ(missing.err, "vibspec-cli: cannot open " + dir.file("missing.out") +
                             ": No such file or directory\n");
  EXPECT_EQ(missing.out, "");
  // Each of these must be refused as a usage error: x and a do not exist, so a code of 1 would
  // show that parsing let the command through as far as opening a file.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{},
                                             {"table"},
                                             {"table", "--kind", "uv", "x"},
                                             {"table", "x"},
                                             {"table", "--kind", "ir"},
                                             {"frobnicate"},
                                             {"table", "--kind", "ir", "a", "b"},
                                             {"report", "--kind", "ir", "a", "--points", "999"},
                                             {"report", "--kind", "ir", "a", "--scaling", "100001"},
                                             {"report", "--kind", "ir", "a", "--xmin", "1"},
                                             {"plot", "--kind", "ir", "a"}}) {
    const BatchRun r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
  }
  const BatchRun help = run({"--help"});
  EXPECT_EQ(help.code, 0);
  // Help lists one "vibspec-cli COMMAND" line per command and for --version.
  for (const char* command : {"table", "report", "plot", "--version"}) {
    EXPECT_NE(help.out.find(std::string("vibspec-cli ") + command), std::string::npos);
  }
  const BatchRun version = run({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_TRUE(version.out.starts_with("vibspec ") && version.out.ends_with("\n")) << version.out;
  EXPECT_EQ(version.err, "");
}

TEST(BatchTable, InfoSaysWhatWasReadAndProgramForcesAReader) {
  const std::string orca = testing::fixture("orca6_water_raman.out");
  // --info adds notes about what was read on standard error while standard output carries the same
  // table as without it.
  const BatchRun info = run({"table", "--kind", "ir", "--info", orca});
  EXPECT_EQ(info.code, 0);
  EXPECT_EQ(info.out,
            testing::read_file(testing::fixture("expected/orca6_water_raman.out.ir.tsv")));
  EXPECT_EQ(info.err,
            "program: ORCA 6.0.1\nscaling: ORCA multiplied the frequencies by 0.970000000 "
            "(\"already applied\"); the table holds them as printed\n");
  // Without --info nothing but the table.
  EXPECT_EQ(run({"table", "--kind", "ir", orca}).err, "");

  // With --program the named reader is used whatever the file holds, so reading an ORCA output as
  // Q-Chem fails with code 1.
  const BatchRun forced = run({"table", "--kind", "ir", "--program", "Q-Chem", orca});
  EXPECT_EQ(forced.code, 1);
  EXPECT_NE(forced.err.find("Q-Chem output without a frequency calculation"), std::string::npos)
      << forced.err;
  // The ORCA file reads fine as ORCA and the Gaussian one fails, so the error must name the second
  // file.
  const BatchRun report =
      run({"report", "--kind", "ir", "--program", "orca", orca, testing::fixture("hcn_ts.out")});
  EXPECT_EQ(report.code, 1);  // the Gaussian output read as ORCA
  EXPECT_NE(report.err.find("hcn_ts.out:"), std::string::npos) << report.err;
  EXPECT_NE(report.err.find("ORCA output without a frequency calculation"), std::string::npos);

  // An unknown program, --program without a value and --info on report are all refused as usage.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"table", "--kind", "ir", "--program", "mopac", orca},
                                             {"table", "--kind", "ir", "--program"},
                                             {"report", "--kind", "ir", "--info", orca}}) {
    const BatchRun r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
  }
}

// The pieces of text between separators; n separators give n + 1 pieces.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // Each separator found ends a piece and the search goes on just after it; empty text gives one
  // empty piece.
  for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  // The text after the last separator is always pushed, so "a\tb\t" gives a, b and an empty piece.
  pieces.push_back(text.substr(start));
  return pieces;
}

// Splits a report into lines at CR LF; the last line ends with CR LF too.
std::vector<std::string> report_lines(const std::string& text) {
  std::vector<std::string> lines = split(text, "\r\n");
  // A report ending in CR LF leaves an empty last piece; it is removed so that counts compare
  // lines only, and it is dropped even when the check fails.
  EXPECT_EQ(lines.back(), "") << "the report does not end with CR LF";
  lines.pop_back();
  return lines;
}

std::vector<std::string> split_tabs(const std::string& line) { return split(line, "\t"); }

TEST(BatchReport, ReproducesTheReferenceReportOfTwoDivinylbenzeneRuns) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  // Run where the outputs are, so that the report names them as given.
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(kData);
  const BatchRun r = run({"report", "--kind", "ir", "dvb_ir.g09.out", "dvb_ir.g16.out"});
  // The working folder is put back before any ASSERT can return, so a failure here does not leave
  // later tests running inside the data folder.
  std::filesystem::current_path(saved);
  ASSERT_EQ(r.code, 0) << r.err;
  // One "Task Completed!" line for each of the two outputs read.
  EXPECT_EQ(r.err, "Task Completed!\nTask Completed!\n");

  const auto got = report_lines(r.out);
  const auto want =
      report_lines(testing::read_file(kData + "/expected/report.dvb_ir.g09+g16.default.txt"));
  // Sizes are asserted first so that got[i] below never reads past the end.
  ASSERT_EQ(got.size(), want.size());
  // Sample lines run from line 6 to the first empty line; everything else must match exactly.
  std::size_t end_of_samples = 5;
  while (end_of_samples < want.size() && !want[end_of_samples].empty()) ++end_of_samples;
  // The sample lines are indexes 5 up to the first empty line of the reference.
  int samples = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto want_fields = split_tabs(want[i]);
    const bool sample_line = i >= 5 && i < end_of_samples;
    if (!sample_line) {
      ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
      continue;
    }
    ++samples;
    const auto got_fields = split_tabs(got[i]);
    // Each sample line has four tab-separated numbers.
    ASSERT_EQ(got_fields.size(), 4u) << "line " << i + 1;
    for (std::size_t f = 0; f < 4; ++f) {
      const double a = std::stod(got_fields[f]);
      const double b = std::stod(want_fields[f]);
      // Relative tolerance of 1e-12, e.g. 1000 against 1000.0000000001 differs by 1e-10, under
      // 1e-9; the 1e-300 term lets two zeros pass, since the bound would otherwise be zero.
      ASSERT_LE(std::fabs(a - b), 1e-12 * std::max(std::fabs(a), std::fabs(b)) + 1e-300)
          << "line " << i + 1 << " field " << f + 1 << ": " << got_fields[f] << " vs "
          << want_fields[f];
    }
  }
  // Guards against a report whose sample block is nearly empty yet matches line for line.
  EXPECT_GT(samples, 15000);
}

// Each fixture imported with the command of its run, through the synthesis to the saved report:
// a negative frequency, values without a leading zero and a single band all give a spectrum,
// and a value that is no number stops the import with the cell that holds it.
TEST(BatchReport, ReportsEachFixtureOrNamesTheCellThatIsNoNumber) {
  struct Case {
    const char* file;
    const char* kind;
    // The text that the error must contain, matched anywhere in standard error.
    const char* error;  // empty when the report is written
  };
  const Case cases[] = {
      {"acetylene_ir.out", "ir", ""},
      {"ammonia_anharmonic.out", "ir", ""},
      {"arhf_no_leading_zero.out", "ir", ""},
      {"co2_raman.out", "raman", ""},
      {"co_one_mode.out", "ir", ""},
      {"formaldehyde_hpmodes.out", "ir", ""},
      {"hcn_ts.out", "ir", ""},
      {"ozone_raman_overflow.out", "ir", ""},
      {"ozone_raman_overflow.out", "raman",
       "ozone_raman_overflow.out: line 44 (mode 3, Raman Activ): '************' is not a valid "
       "floating point value"},
      {"peroxide_truncated.out", "ir", ""},
      {"peroxide_truncated.out", "raman",
       "peroxide_truncated.out: the file ends at line 59, before line 60 (mode 4, Raman Activ); is "
       "the output truncated?"},
      // Other programs' tables, with the cells they do not print left empty.
      {"orca6_water_raman.out", "raman", ""},
      {"qchem_acetylene_raman.out", "raman", ""},
      {"nwchem_co2_ir.out", "ir", ""},
      {"psi4_ammonia_ts_ir.out", "ir", ""},
      {"water_ir_raman.molden", "raman", ""},
      {"pcgamess_co2_raman.out", "raman", ""},
      {"molpro_ammonia_two_jobs.out", "ir", ""},
      {"turbomole_water.vibspectrum", "ir", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.kind);
    const BatchRun r = run({"report", "--kind", c.kind, testing::fixture(c.file)});
    // A non-empty error text means the import must fail.
    if (*c.error != '\0') {
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
      // A failed import prints nothing of the report.
      EXPECT_EQ(r.out, "");
      continue;
    }
    ASSERT_EQ(r.code, 0) << r.err;
    // The report ends with the table that was read, in CR LF lines.
    std::string table;
    // The expected tables use LF, so each LF is given a CR before it to match the CR LF report.
    for (char ch : testing::read_file(
             testing::fixture("expected/" + std::string(c.file) + "." + c.kind + ".tsv"))) {
      if (ch == '\n') table += '\r';
      table += ch;
    }
    // The table follows an empty line, hence the two CR LF pairs before it.
    EXPECT_NE(r.out.find("\r\n\r\n" + table), std::string::npos);
  }
}

TEST(BatchReport, AnErrorWritesNoReport) {
  TempDir dir;
  const std::string output = testing::fixture("acetylene_ir.out");
  // A file with known content; every failure below must leave it untouched.
  const std::string out = dir.write("old.txt", "previous report\r\n");
  // An unparsable factor stops the command before it writes anything to the -o file.
  const BatchRun r = run({"report", "--kind", "ir", output, "--factor1", "x", "-o", out});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("'x' is not a valid floating point value"), std::string::npos) << r.err;
  EXPECT_EQ(testing::read_file(out), "previous report\r\n");
  // An empty x range fails as Update does in the window, even with no picture asked for.
  const BatchRun empty_range =
      run({"report", "--kind", "ir", output, "--xmin", "1500", "--xmax", "1500", "-o", out});
  EXPECT_EQ(empty_range.code, 1);
  EXPECT_NE(empty_range.err.find("The plot range is empty: Xmin equals Xmax (1500)"),
            std::string::npos)
      << empty_range.err;
  EXPECT_EQ(testing::read_file(out), "previous report\r\n");
  // Without -o the report would go to standard output; with "--" as the value of --factor2 nothing
  // may appear there.
  const BatchRun to_stdout = run({"report", "--kind", "ir", output, "--factor2", "--"});
  EXPECT_EQ(to_stdout.out, "");
}

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Only a variable that was set is saved; one that was unset is unset again afterwards, not set
    // to empty.
    if (const char* old = std::getenv(name)) saved_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // Puts back the saved value, or removes the variable if there was none before.
  ~ScopedEnv() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, so copying is ruled out.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literal passed here
  // does.
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(BatchReport, AnUnusableTemporaryFolderIsAClearError) {
  TempDir dir;
  const std::string input = dir.file("three.out");
  // A small synthetic output of three modes with two atom lines each.
  ASSERT_TRUE(testing::write_output(input, 3, 2));
  // A plain file where a folder is expected, the second way TMPDIR can be unusable.
  dir.write("plain", "not a folder\n");
  for (const std::string& tmpdir : {dir.file("missing"), dir.file("plain")}) {
    SCOPED_TRACE(tmpdir);
    ScopedEnv env("TMPDIR", tmpdir);
    const BatchRun r = run({"report", "--kind", "ir", input});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("vibspec-cli: no folder for temporary files (TMPDIR='" + tmpdir + "': "),
              std::string::npos)
        << r.err;
    // With -o the report needs no temporary folder.
    EXPECT_EQ(run({"report", "--kind", "ir", input, "-o", dir.file("report.txt")}).code, 0);
  }
}

TEST(BatchPlot, WritesThePictureOfTheView) {
  TempDir dir;
  const BatchRun r =
      run({"plot", "--kind", "ir", testing::fixture("acetylene_ir.out"),
           testing::fixture("hcn_ts.out"), "--png", dir.file("p.png"), "--size", "500x200"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string png = testing::read_file(dir.file("p.png"));
  ASSERT_GT(png.size(), 24u);
  // The second to fourth bytes of a PNG signature spell PNG.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height stand big-endian in the IHDR chunk.
  auto be32 = [&](std::size_t at) {
    // Each byte goes through unsigned char first, since a plain char above 127 may be negative and
    // would set the higher bits.
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // 8 bytes of signature, then the IHDR chunk's 4-byte length and 4-byte type, put the width at
  // offset 16 and the height at 20.
  EXPECT_EQ(be32(16), 500);
  EXPECT_EQ(be32(20), 200);
}

TEST(BatchPlot, AxesAndSvg) {
  TempDir dir;
  const std::vector<std::string> files{"plot", "--kind", "ir", testing::fixture("acetylene_ir.out"),
                                       testing::fixture("hcn_ts.out")};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = files;
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  };
  // The picture without axes, kept to show that --axes changes the pixels.
  ASSERT_EQ(with({"--png", dir.file("plain.png")}).code, 0);
  const BatchRun framed =
      with({"--axes", "--png", dir.file("axes.png"), "--svg", dir.file("axes.svg")});
  ASSERT_EQ(framed.code, 0) << framed.err;
  EXPECT_NE(testing::read_file(dir.file("axes.png")), testing::read_file(dir.file("plain.png")));
  const std::string svg = testing::read_file(dir.file("axes.svg"));
  // rfind from position 0 only matches at the start, so this checks that the file begins with the
  // XML declaration.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg width="), std::string::npos);
  // The traces are drawn as polylines in real coordinates in the SVG.
  EXPECT_NE(svg.find("<polyline"), std::string::npos);
  EXPECT_NE(svg.find("acetylene_ir.out"), std::string::npos);  // the legend
  EXPECT_NE(svg.find("</svg>"), std::string::npos);

  // A folder that is not there: the error names the file, and an old picture stays.
  const std::string missing = dir.file("no such folder/p.svg");
  // The folder does not exist, so the write fails and the error must name the path.
  const BatchRun failed = with({"--svg", missing});
  EXPECT_EQ(failed.code, 1);
  EXPECT_NE(failed.err.find(missing), std::string::npos) << failed.err;
  dir.write("old.svg", "old");
  // An empty range fails before the picture is written, so the old file keeps its content.
  EXPECT_EQ(with({"--svg", dir.file("old.svg"), "--xmin", "5", "--xmax", "5"}).code, 1);
  EXPECT_EQ(testing::read_file(dir.file("old.svg")), "old");
  // Neither --png nor --svg is a usage error.
  EXPECT_EQ(with({}).code, 2);  // neither --png nor --svg
}

// Raman intensities change the samples only: the report's header lines and its mode tables (the
// activities read) stay, and the picture's axis title names the laser and temperature.
TEST(BatchReport, RamanIntensityChangesTheSamplesAndNamesTheLaser) {
  TempDir dir;
  const std::string co2 = testing::fixture("co2_raman.out");
  // Splits at LF only; the CR of each line stays, the same in both reports, so lines still
  // compare.
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  const BatchRun activities =
      run({"report", "--kind", "raman", co2, "--axes", "--svg", dir.file("a.svg")});
  const BatchRun intensities = run({"report", "--kind", "raman", co2, "--raman-intensity", "785:77",
                                    "--axes", "--svg", dir.file("i.svg")});
  ASSERT_EQ(activities.code, 0) << activities.err;
  ASSERT_EQ(intensities.code, 0) << intensities.err;
  const std::vector<std::string> a = lines(activities.out), i = lines(intensities.out);
  ASSERT_EQ(a.size(), i.size());
  // Five header lines, then the 20001 sample lines; everything outside them must be equal.
  const std::size_t samples_end = 5 + 20001;
  int differing = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (k < 5 || k >= samples_end) {
      EXPECT_EQ(a[k], i[k]) << "line " << k + 1;
    } else if (a[k] != i[k]) {
      ++differing;
    }
  }
  // More than half of the samples must differ, so the conversion changed the curve and not just a
  // few points.
  EXPECT_GT(differing, 20000 / 2);
  const std::string title = "Raman intensity (broadened, scaled; 785 nm, 77 K)";
  EXPECT_NE(testing::read_file(dir.file("i.svg")).find(title), std::string::npos);
  EXPECT_NE(testing::read_file(dir.file("i.svg")).find("co2_raman.out (intensity)"),
            std::string::npos);
  // The activity picture must not mention intensity anywhere, not even in its legend.
  EXPECT_EQ(testing::read_file(dir.file("a.svg")).find("intensity"), std::string::npos);
  EXPECT_NE(testing::read_file(dir.file("a.svg")).find("Raman activity"), std::string::npos);

  // An imaginary mode gets no band from intensities, and the note says it is left out.
  std::string text = testing::read_file(co2);
  const std::string modes = " Frequencies --    640.5213 ";
  ASSERT_NE(text.find(modes), std::string::npos);
  // Three spaces and a minus take the place of four spaces, so the line keeps its length and its
  // columns.
  text.replace(text.find(modes), modes.size(), " Frequencies --   -640.5213 ");
  const BatchRun ts = run({"report", "--kind", "raman", dir.write("ts.out", text),
                           "--raman-intensity", "532", "-o", dir.file("ts.txt")});
  ASSERT_EQ(ts.code, 0) << ts.err;
  // The mode is counted and named on standard error, while the report is still written.
  EXPECT_NE(ts.err.find("1 imaginary mode (-640.5213 cm-1); it is left out of the spectrum\n"),
            std::string::npos)
      << ts.err;

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case usage[] = {
      {{"--kind", "ir", co2, "--raman-intensity", "532"},
       "--raman-intensity converts Raman activities; it needs --kind raman"},
      {{"--kind", "raman", co2, "--raman-intensity", "5"},
       "--raman-intensity: the laser wavelength is 100 to 2000 nm, not 5"},
      {{"--kind", "raman", co2, "--raman-intensity", "532:-3"},
       "--raman-intensity: the temperature is above 0 and at most 10000 K, not -3"},
      {{"--kind", "raman", co2, "--raman-intensity", "532:"},
       "--raman-intensity is LASER_NM[:T_K], e.g. 532 or 785:77, not '532:'"},
      {{"--kind", "raman", co2, "--raman-intensity", "532nm"},
       "--raman-intensity is LASER_NM[:T_K], e.g. 532 or 785:77, not '532nm'"},
  };
  for (const Case& c : usage) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args{"report"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const BatchRun r = run(args);
    EXPECT_EQ(r.code, 2);
    // rfind from 0 checks that standard error begins with the message and its newline.
    EXPECT_EQ(r.err.rfind("vibspec-cli: " + std::string(c.message) + "\n", 0), 0u) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
}  // namespace vibspec

namespace vibspec {
namespace {

TEST(BatchExport, WritesTheShownSamplesAndRefusesWhatItMustNot) {
  TempDir dir;
  const std::string one = testing::fixture("acetylene_ir.out");
  const std::string two = testing::fixture("hcn_ts.out");
  const BatchRun r = run({"export", "--kind", "ir", one, two, "--lorentz-fwhm", "10", "--xmin",
                          "500", "--xmax", "900", "--csv", dir.file("s.csv"), "--jcamp",
                          dir.file("s1.jdx"), "--jcamp2", dir.file("s2.jdx")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string csv = testing::read_file(dir.file("s.csv"));
  // One column per spectrum, with a difference column when there are two, then CR LF lines
  // starting at Xmin.
  EXPECT_TRUE(csv.starts_with("wavenumber_cm-1,S1,S2,difference\r\n500")) << csv.substr(0, 80);
  const std::string jcamp = testing::read_file(dir.file("s2.jdx"));
  // --jcamp2 writes the second spectrum, titled after the second output and naming the first in a
  // comment.
  EXPECT_NE(jcamp.find("##TITLE=hcn_ts.out\r\n"), std::string::npos);
  EXPECT_NE(jcamp.find("$$ spectrum 1: acetylene_ir.out\r\n"), std::string::npos);
  EXPECT_NE(jcamp.find("$$ range: 500 to 900 cm-1\r\n"), std::string::npos);

  struct Case {
    std::vector<std::string> args;
    int code;
    std::string says;
  };
  // Missing or empty targets are usage errors (2); naming the imported output as the JCAMP target
  // is refused while running (1).
  const Case cases[] = {
      {{"export", "--kind", "ir", one}, 2, "export needs --csv OUT"},
      {{"export", "--kind", "ir", one, "--jcamp2", dir.file("x.jdx")}, 2, "give FILE2"},
      {{"export", "--kind", "ir", one, "--csv", ""}, 2, "may not be empty"},
      {{"plot", "--kind", "ir", one, "--csv", dir.file("x.csv")}, 2, "unknown option '--csv'"},
      {{"export", "--kind", "ir", one, "--csv", dir.file("x.csv"), "--jcamp", one},
       1,
       "it is the imported output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const BatchRun bad = run(c.args);
    EXPECT_EQ(bad.code, c.code);
    EXPECT_NE(bad.err.find(c.says), std::string::npos) << bad.err;
  }
  // No refused case creates the CSV, not even the last, where --csv itself was valid.
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.csv")));
}

// The choices that the spectra were computed with, as the import and the Update that follows it
// keep them, go into both exports.
TEST(BatchExport, SaysTheFactorsTheLaserAndTheImaginaryModes) {
  TempDir dir;
  const BatchRun r =
      run({"export", "--kind", "raman", testing::fixture("co2_raman.out"), "--scale1", "0.97",
           "--raman-intensity", "785:77", "--no-imaginary", "--xmin", "500", "--xmax", "2500",
           "--csv", dir.file("s.csv"), "--jcamp", dir.file("s.jdx")});
  ASSERT_EQ(r.code, 0) << r.err;
  // 785 nm as a wavenumber is 1e7 / 785, about 12738.85 cm-1.
  const std::vector<std::string> lines = {"frequency scale factors: 0.97, 1",
                                          "Raman intensities: laser 785 nm (12738.85 cm-1), 77 K",
                                          "imaginary modes: left out"};
  std::string csv_head, jcamp_comments;
  // The same lines open the CSV with "# " and sit among the JCAMP comments with "$$ ".
  for (const std::string& line : lines) {
    csv_head += "# " + line + "\r\n";
    jcamp_comments += "$$ " + line + "\r\n";
  }
  EXPECT_TRUE(
      testing::read_file(dir.file("s.csv")).starts_with(csv_head + "wavenumber_cm-1,S1\r\n"));
  EXPECT_NE(testing::read_file(dir.file("s.jdx")).find(jcamp_comments), std::string::npos);
}

}  // namespace
}  // namespace vibspec
