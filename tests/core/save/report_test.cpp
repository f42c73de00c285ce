/*
 * Tests write_report, which saves the computed spectra and two frequency tables as a CRLF text
 * report. Helpers fill a Workspace and Controls, save through the fixture into a temporary folder,
 * and cut the result back into lines. The cases pin the exact bytes of a small report, how the
 * scaling factors are read and rounded, which wavenumbers fall inside the sample window, and the
 * decimal separator. They also check that a failed, malformed or cancelled save keeps any earlier
 * file and leaves no other file behind, and how often progress is asked.
 */
#include "core/save/report.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/ports.h"
#include "core/read/num_text.h"
#include "tests/fakes/scripted_progress.h"
#include "tests/fakes/temp_dir.h"

namespace vibspec {
namespace {

namespace fs = std::filesystem;

// Writes the bytes as given, in binary mode; used to plant an earlier file that a failed save must
// keep.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sorted so the comparison does not depend on directory order; a leftover temporary file shows up
// as an extra name.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Fills a row from column 0; set_cell takes the column before the row, and cells past the given
// ones are left as they are.
void set_row(TextGrid& grid, int row, std::vector<std::string> cells) {
  for (int col = 0; col < static_cast<int>(cells.size()); ++col) {
    grid.set_cell(col, row, cells[static_cast<std::size_t>(col)]);
  }
}

void set_samples(Workspace& ws, std::vector<double> x, std::vector<double> y,
                 std::vector<double> y2, std::vector<double> y3) {
  ws.spectra.x_calc = std::move(x);
  ws.spectra.y_calc = std::move(y);
  ws.spectra.y2_calc = std::move(y2);
  ws.spectra.y3_calc = std::move(y3);
}

// n samples from x0 in steps of dx, spectra that exercise both notations.
void set_grid(Workspace& ws, double x0, double dx, std::size_t n) {
  // y and y2 are peaks at 1600 and 1650 with long tails, e.g. at x = 0 y is 1 / (1 + (1600/7)^2),
  // about 1.9E-5, so the tails give tiny values and the peaks plain ones.
  std::vector<double> x(n), y(n), y2(n), y3(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = x0 + dx * static_cast<double>(i);
    y[i] = 1.0 / (1.0 + std::pow((x[i] - 1600.0) / 7.0, 2));
    y2[i] = 0.5 / (1.0 + std::pow((x[i] - 1650.0) / 3.0, 2));
    y3[i] = 0.8 * y[i] - 0.8 * y2[i];
  }
  set_samples(ws, std::move(x), std::move(y), std::move(y2), std::move(y3));
}

// Line k of a report, counted from 1, without its line end.
std::string line_of(const std::string& report, int k) {
  std::size_t pos = 0;
  // Skips k - 1 lines, each ending at the next CRLF; for k = 1 the loop does not run and the first
  // line is returned.
  for (int i = 1; i < k; ++i) pos = report.find("\r\n", pos) + 2;
  return report.substr(pos, report.find("\r\n", pos) - pos);
}

// The sample lines of a report: between the column heads and the first empty line.
std::vector<std::string> sample_lines(const std::string& report) {
  std::vector<std::string> lines;
  // 13 is the length of "Subtraction\r\n"; the first match ends the column-head line, because the
  // formula line has " =" after Subtraction rather than a line end.
  std::size_t pos = report.find("Subtraction\r\n") + 13;
  for (;;) {
    std::size_t end = report.find("\r\n", pos);
    // An empty line ends the samples; the report writes blank lines after them even when no sample
    // is written, so one is always found.
    if (end == pos) break;
    lines.push_back(report.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

class ReportTest : public ::testing::Test {
 protected:
  // Saves with no progress object and reads the file back.
  std::string save() {
    write_report(target_.string(), ws_, controls_, nullptr);
    return testing::read_file(target_);
  }

  testing::TempDir temp_;
  // dir_ is initialised from temp_, so temp_ must stay declared before it.
  fs::path dir_ = temp_.path();
  fs::path target_ = dir_ / "report.txt";
  Workspace ws_;
  Controls controls_;
};

TEST_F(ReportTest, SmallReportExactBytes) {
  ws_.FileDum[1] = "/data/dvb_ir.g09.out";
  ws_.FileDum[2] = "/data/dvb_ir.g16.out";
  // Only 0, 1000.25 and 4000 lie in the window; -0.5 and 4000.5 are left out.
  set_samples(ws_, {-0.5, 0, 1000.25, 4000, 4000.5}, {1, 2.5e-7, 0.00012, 3, 4},
              {5, 123456.789, -1e15, 0, 6}, {7, -0.8, 1.0 / 3.0, 1e-5, 8});
  ws_.StringGrid1.set_row_count(2);
  set_row(
      ws_.StringGrid1, 0,
      {"No.", "Frequencies", "Red. masses", "Frc consts", "IR Inten", "IR Inten", "N/A", "N/A"});
  set_row(ws_.StringGrid1, 1, {"1", "52.3188", "2.8229", "0.0046", "0.0000", "0.0000"});
  ws_.StringGrid2.set_row_count(3);
  set_row(ws_.StringGrid2, 0, {"No.", "Frequencies"});
  set_row(ws_.StringGrid2, 1, {"1", "58.1", "", "", "", "7.5"});
  // The unset Edit1 and SpinEdit2 give sf1 = 0.8, as in the start-up case below; Edit2 of -0.5 at
  // 80 % gives -0.5 * 80 / 100 = -0.4.
  controls_.Edit2 = "-0.5";
  // Every table row is written with eight cells and seven tabs, short rows padded with empty
  // cells, so StringGrid2's empty third row becomes seven tabs alone. Numbers keep at most 15
  // significant digits, as 1/3 shows, and use E notation for 2.5E-7, -1E15 and 1E-5 but not for
  // 0.00012.
  const std::string expected =
      "Calculated using the following two Gaussian log files.\r\n"
      "First  File: /data/dvb_ir.g09.out   Scaling Factor (sf1) = 0.8\r\n"
      "Second File: /data/dvb_ir.g16.out   Scaling Factor (sf2) = -0.4\r\n"
      "Subtraction = sf1*Spectrum(1) + sf2*Spectrum(2)\r\n"
      "Wavenumber (cm-1)\tSpectrum(1)\tSpectrum(2)\tSubtraction\r\n"
      "0\t2.5E-7\t123456.789\t-0.8\r\n"
      "1000.25\t0.00012\t-1E15\t0.333333333333333\r\n"
      "4000\t3\t0\t1E-5\r\n"
      "\r\n\r\n\r\n"
      "Computed vibrational frequencies taken from: /data/dvb_ir.g09.out\r\n"
      "\r\n"
      "No.\tFrequencies\tRed. masses\tFrc consts\tIR Inten\tIR Inten\tN/A\tN/A\r\n"
      "1\t52.3188\t2.8229\t0.0046\t0.0000\t0.0000\t\t\r\n"
      "\r\n\r\n\r\n"
      "Computed vibrational frequencies taken from: /data/dvb_ir.g16.out\r\n"
      "\r\n"
      "No.\tFrequencies\t\t\t\t\t\t\r\n"
      "1\t58.1\t\t\t\t7.5\t\t\r\n"
      "\t\t\t\t\t\t\t\r\n";
  EXPECT_EQ(save(), expected);
}

TEST_F(ReportTest, ScalingFactorsFromTheControls) {
  struct Case {
    const char* edit1;
    const char* edit2;
    const char* spin_edit2;
    char separator;
    const char* sf1;
    const char* sf2;
  };
  // Each factor is weight * SpinEdit2 / 100, e.g. 1e-9 * 100000 / 100 = 1E-6. The weight text is
  // trimmed, as " 3 " shows, and the factor is written with the workspace separator.
  const Case cases[] = {
      {"1.0000", "-1.0000", "80", '.', "0.8", "-0.8"},  // the start-up values
      {"1,5", "-0.25", "80", ',', "1,2", "-0,2"},       // a comma locale reads both
      {"2", "1e-9", "100000", '.', "2000", "1E-6"},
      {" 3 ", "0", "1", '.', "0.03", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit1) + " " + c.edit2 + " " + c.spin_edit2);
    controls_.Edit1 = c.edit1;
    controls_.Edit2 = c.edit2;
    controls_.SpinEdit2.text = c.spin_edit2;
    ws_.separator = c.separator;
    const std::string report = save();
    // An empty FileDum leaves no name between the fixed spaces.
    EXPECT_EQ(line_of(report, 2), std::string("First  File:    Scaling Factor (sf1) = ") + c.sf1);
    EXPECT_EQ(line_of(report, 3), std::string("Second File:    Scaling Factor (sf2) = ") + c.sf2);
  }
}

// The factors are read as extended numbers: the weight is not rounded to a double before the
// product, e.g. 0.7474292618359178 at 7 % gives ...142 where a double weight gives ...143.
TEST_F(ReportTest, ScalingFactorsKeepTheExtendedWeight) {
  controls_.Edit1 = "0.7474292618359178";
  controls_.SpinEdit2.text = "7";
  EXPECT_EQ(line_of(save(), 2), "First  File:    Scaling Factor (sf1) = 0.0523200483285142");

  const char* weights[] = {"0.7474292618359178", "0.1",  "0.37", "-0.3333333333333333",
                           "2.718281828459045",  "-0.6", "1E-3", "1.0000",
                           "123.456789012345678"};
  const int percentages[] = {1, 3, 7, 33, 80, 99, 333, 1000, 100000};
  int rounded_differently = 0;
  for (const char* weight : weights) {
    for (int percentage : percentages) {
      SCOPED_TRACE(std::string(weight) + " at " + std::to_string(percentage));
      controls_.Edit1 = weight;
      controls_.Edit2 = weight;
      controls_.SpinEdit2.text = std::to_string(percentage);
      // The expected factor reads the weight as long double, multiplies and divides, and rounds to
      // double only at the end; rounded_first is the same weight rounded to double before the
      // product.
      const long double product = std::strtold(weight, nullptr) * percentage;
      const double sf = static_cast<double>(product / 100.0L);
      const long double rounded_first = static_cast<double>(std::strtod(weight, nullptr));
      if (sf != static_cast<double>(rounded_first * percentage / 100.0L)) ++rounded_differently;
      EXPECT_EQ(line_of(save(), 2),
                "First  File:    Scaling Factor (sf1) = " + number_to_text(sf, '.'));
    }
  }
  EXPECT_GT(rounded_differently, 0);  // the table tells the two readings apart
}

TEST_F(ReportTest, SampleWindowExcludesBothBounds) {
  // A grid from -300 to 4300 in steps of 0.5 writes exactly 0, 0.5, ... 4000.
  set_grid(ws_, -300, 0.5, 9201);
  std::vector<std::string> lines = sample_lines(save());
  // 8001 = 4000 / 0.5 + 1.
  ASSERT_EQ(lines.size(), 8001u);
  EXPECT_EQ(lines.front().substr(0, 2), "0\t");
  EXPECT_EQ(lines[1].substr(0, 4), "0.5\t");
  EXPECT_EQ(lines.back().substr(0, 5), "4000\t");

  struct Case {
    double x;
    bool written;
  };
  // The window is open at -0.001 and 4000.001: the nearest doubles inside are written, -0.0 counts
  // as 0, and NaN, which fails every comparison, is never written.
  const Case cases[] = {
      {-0.001, false},   {std::nextafter(-0.001, 0.0), true},
      {-0.0, true},      {0.0, true},
      {4000.0, true},    {std::nextafter(4000.001, 0.0), true},
      {4000.001, false}, {-300, false},
      {4300, false},     {std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(number_to_text(c.x, '.'));
    set_samples(ws_, {c.x}, {1}, {2}, {3});
    EXPECT_EQ(sample_lines(save()).size(), c.written ? 1u : 0u);
  }
}

TEST_F(ReportTest, NoSampleInWindowLeavesHeadsThenEmptyLines) {
  set_samples(ws_, {-300, -0.001, 4000.001, 4300}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4});
  ws_.FileDum[1] = "a.out";
  // With no sample in the window the column heads are followed straight by the three blank lines
  // before the first table section.
  EXPECT_NE(save().find("Subtraction\r\n\r\n\r\n\r\nComputed vibrational frequencies taken "
                        "from: a.out\r\n"),
            std::string::npos);
}

TEST_F(ReportTest, OnlyFirstSpectrumLoaded) {
  // After one import FileDum[2] is empty and StringGrid2 holds its five empty start-up rows.
  ws_.FileDum[1] = "/data/a.log";
  set_row(ws_.StringGrid1, 0, {"No.", "Frequencies"});
  set_samples(ws_, {0, 1}, {0.5, 0.25}, {0, 0}, {0, 0});
  const std::string full = save();
  // Edit2 still holds its start-up text, so sf2 is -0.8 even though no second file is loaded.
  EXPECT_NE(full.find("\r\nSecond File:    Scaling Factor (sf2) = -0.8\r\n"), std::string::npos);
  EXPECT_NE(full.find("\r\n0\t0.5\t0\t0\r\n1\t0.25\t0\t0\r\n\r\n"), std::string::npos);
  std::string empty_rows;
  for (int i = 0; i < 5; ++i) empty_rows += "\t\t\t\t\t\t\t\r\n";
  EXPECT_TRUE(full.ends_with("\r\n\r\n\r\nComputed vibrational frequencies taken from: \r\n\r\n" +
                             empty_rows))
      << full;

  // A synthesis that keeps no samples for the empty slot writes zeros all the same.
  set_samples(ws_, {0, 1}, {0.5, 0.25}, {}, {});
  // Empty y2 and y3 give the same bytes as zeros: missing samples are written as 0 rather than
  // shortening the row.
  EXPECT_EQ(save(), full);
}

TEST_F(ReportTest, CommaSeparatorInEveryNumber) {
  ws_.separator = ',';
  controls_.Edit1 = "0,5";
  set_samples(ws_, {1.5}, {2.5e-7}, {-0.125}, {1234.5});
  set_row(ws_.StringGrid1, 1, {"1", "3470.0274"});
  const std::string report = save();
  // 0,5 at 80 % gives 0,4: the weight is read with the comma and the factor is written with it.
  EXPECT_NE(report.find("(sf1) = 0,4\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\n1,5\t2,5E-7\t-0,125\t1234,5\r\n"), std::string::npos);
  // Cell texts are written as the table holds them.
  EXPECT_NE(report.find("\r\n1\t3470.0274\t\t\t\t\t\t\r\n"), std::string::npos);
}

// Runs a save with the file size limited, as a full disk would stop it: writes beyond the limit
// fail with EFBIG instead of killing the process.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored before the limit is lowered, because its default action would end the test
  // process on the first write past the limit.
  explicit FileSizeLimit(rlim_t bytes) {
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // Only the soft limit changes; the hard limit stays, so the destructor can raise the soft
    // limit back.
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the limit before the handler, so no write meets the low limit once the signal's
  // default action is back.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  // The limit and handler in force before, restored by the destructor.
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST_F(ReportTest, FailedSaveKeepsTheExistingReport) {
  const std::string old_report = "an earlier report\r\n";
  write_bytes(target_, old_report);
  set_grid(ws_, 0, 0.1, 40001);  // some 2.5 MB

  // Each failing save must throw IoError, and its message must name the path it was given.
  auto expect_io_error = [&](const std::string& path) {
    try {
      write_report(path, ws_, controls_, nullptr);
      ADD_FAILURE() << "no error for " << path;
    } catch (const IoError& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
  };
  {
    SCOPED_TRACE("disk full mid-write");
    // 256 << 10 is 262144 bytes, far below the report, so the write fails part-way; the limit ends
    // with this scope, before the next case.
    FileSizeLimit limit(256 << 10);
    expect_io_error(target_.string());
  }
  {
    SCOPED_TRACE("missing directory");
    expect_io_error((dir_ / "no" / "such" / "report.txt").string());
  }
  {
    SCOPED_TRACE("target is a directory");
    fs::create_directory(dir_ / "sub");
    expect_io_error((dir_ / "sub").string());
    // The directory is neither replaced nor given a temporary file.
    EXPECT_TRUE(fs::is_directory(dir_ / "sub"));
    EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
  }
  {
    SCOPED_TRACE("directory where no file can be created, even by root");
    expect_io_error("/proc/vibspec-report.txt");
    EXPECT_FALSE(fs::exists("/proc/vibspec-report.txt"));
  }
  {
    SCOPED_TRACE("a device that is always full");
    expect_io_error("/dev/full");
    // /dev/full is still the device afterwards, so no file was renamed over it.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
  EXPECT_EQ(testing::read_file(target_), old_report);
  // Only the planted report and the directory made above remain: no failure leaves a temporary
  // file.
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"report.txt", "sub"}));
}

TEST_F(ReportTest, MalformedWeightWritesNothing) {
  struct Case {
    const char* edit1;
    const char* edit2;
    const char* spin_edit2;
    const char* message;  // empty: a floating-point error
  };
  // The first bad field wins, Edit1 before Edit2. 1e308 at 100000 % is a factor near 1E311, beyond
  // the largest double, which must raise FloatError instead of a conversion message.
  const Case cases[] = {
      {"abc", "-1.0000", "80", "Edit1: 'abc' is not a valid floating point value"},
      {"1.0000", "", "80", "Edit2: '' is not a valid floating point value"},
      {"1..0", "x", "80", "Edit1: '1..0' is not a valid floating point value"},  // Edit1 first
      {"1e308", "1", "100000", ""},
  };
  set_grid(ws_, 0, 1, 10);
  const fs::path existing = dir_ / "existing.txt";
  write_bytes(existing, "kept\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit1) + " / " + c.edit2);
    controls_.Edit1 = c.edit1;
    controls_.Edit2 = c.edit2;
    controls_.SpinEdit2.text = c.spin_edit2;
    if (*c.message != '\0') {
      try {
        write_report(target_.string(), ws_, controls_, nullptr);
        ADD_FAILURE() << "no error";
      } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), c.message);
      }
    } else {
      EXPECT_THROW(write_report(target_.string(), ws_, controls_, nullptr), FloatError);
    }
    // Saving over an existing file fails the same way, as an AppError, and no file is created or
    // changed.
    EXPECT_THROW(write_report(existing.string(), ws_, controls_, nullptr), AppError);
    EXPECT_EQ(testing::read_file(existing), "kept\r\n");
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"existing.txt"});
  }
}

using testing::ScriptedProgress;

TEST_F(ReportTest, CancelLeavesTargetAndNoTemporaryFile) {
  // 0 to 4000 in steps of 0.02 keeps all 200001 samples in the window.
  set_grid(ws_, 0, 0.02, 200001);  // four blocks of samples, some 13 MB
  {
    ScriptedProgress never(0);
    write_report(target_.string(), ws_, controls_, &never);
    // Progress is asked at the start, after each 65536 samples and at the end: 0, three block
    // boundaries, then 1.
    EXPECT_EQ(never.fractions,
              (std::vector<double>{0, 65536 / 200001.0, 131072 / 200001.0, 196608 / 200001.0, 1}));
  }
  const std::string first = testing::read_file(target_);
  // A different grid (0 to 2000), so a cancelled save that replaced the file would change its
  // bytes.
  set_grid(ws_, 0, 0.01, 200001);
  // Cancelling at the fifth and last call, after every sample is written, must still leave the
  // earlier report.
  for (int cancel_at : {1, 3, 5}) {
    SCOPED_TRACE(cancel_at);
    ScriptedProgress progress(cancel_at);
    EXPECT_THROW(write_report(target_.string(), ws_, controls_, &progress), CancelledError);
    // Exactly cancel_at fractions are recorded, so progress is not asked again after the call that
    // cancels.
    EXPECT_EQ(progress.fractions.size(), static_cast<std::size_t>(cancel_at));
    EXPECT_TRUE(testing::read_file(target_) == first);
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"report.txt"});
  }
}

TEST_F(ReportTest, ProgressIsAskedAFewDozenTimesAtMost) {
  // Ten million and one samples, all at -1 and so outside the window, with empty spectra.
  set_samples(ws_, std::vector<double>(10000001, -1.0), {}, {}, {});
  ScriptedProgress progress(0);
  write_report(target_.string(), ws_, controls_, &progress);
  // The bound is far below the more than 150 calls that one call per 65536 samples would make
  // here.
  EXPECT_LE(progress.fractions.size(), 40u);
  EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
}

}  // namespace
}  // namespace vibspec
