/*
 * Checks the data exports. write_jcamp and write_samples_csv write a sample range from
 * shown_samples into an AtomicFile, while write_data_csv and write_data_jcamp write a whole
 * Workspace. Each test writes through the local write helper and reads the result back, either as
 * text or through read_jcamp and read_measured_spectrum. The samples must come back exactly, apart
 * from a small tolerance on JCAMP x. The errors checked must name the file concerned.
 */
#include "core/save/data_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/controls.h"
#include "core/errors.h"
#include "core/export_commands.h"
#include "core/picture/overlay.h"
#include "core/read/jcamp_reader.h"
#include "core/read/measured_spectrum.h"
#include "core/save/atomic_file.h"
#include "core/workspace.h"
#include "tests/fakes/temp_dir.h"

namespace vibspec {
namespace {

// A grid like the synthesis makes and values that need all 17 digits, some negative, some tiny.
Spectra awkward_spectra(std::size_t n) {
  // n must be at least 2: with n = 1 the step divides 0 by 0 and x becomes NaN.
  Spectra s;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 400.0 + 3600.0 * static_cast<double>(i) / static_cast<double>(n - 1);
    s.x_calc.push_back(x);
    s.y_calc.push_back(std::sin(x) / 3.0);
    // 1/7 plus 1e-300 rounds to 1/7, so the tiny cosine term survives only where i is a multiple
    // of 7. There y2 is a value near 1e-300, possibly negative.
    s.y2_calc.push_back(1e-300 * std::cos(x) + (i % 7 == 0 ? 0.0 : 1.0 / 7.0));
    s.y3_calc.push_back(-s.y_calc.back() * 0.8);
  }
  // The shown range spans the whole grid, so shown_samples covers every sample.
  s.gxmin = 400;
  s.gxmax = 4000;
  return s;
}

// Commit runs only after body returns. If body throws, the AtomicFile is destroyed uncommitted and
// the target is not replaced.
void write(const std::string& path, const std::function<void(AtomicFile&)>& body) {
  AtomicFile file(path);
  body(file);
  file.commit();
}

TEST(DataExport, JcampReadsBackToTheSamplesItWasWrittenFrom) {
  testing::TempDir dir;
  // For n = 1 the grid still has 2 samples, but the range is cut to one, so a single-point file is
  // written.
  for (std::size_t n : {1u, 2u, 5u, 20001u}) {
    SCOPED_TRACE(n);
    Spectra s = awkward_spectra(std::max<std::size_t>(n, 2));
    SampleRange range = shown_samples(s);
    range.last = range.first + n;
    const std::string path = dir.file("s.jdx");
    write(path, [&](AtomicFile& f) {
      // The title's newline must come back as a space, as checked below.
      write_jcamp(f, s.x_calc, s.y_calc, range, {"dvb\nline two", true, {"shape: Lorentzian"}});
    });
    const MeasuredSpectrum back = read_jcamp(path);
    ASSERT_EQ(back.x.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      // y must come back bit for bit, while x may differ by up to 1e-9.
      EXPECT_EQ(back.y[i], s.y_calc[i]) << i;
      EXPECT_NEAR(back.x[i], s.x_calc[i], 1e-9) << i;
    }
    EXPECT_EQ(back.title, "dvb line two");
    const std::string text = testing::read_file(path);
    EXPECT_NE(text.find("##DATA TYPE=RAMAN SPECTRUM\r\n"), std::string::npos);
    EXPECT_NE(text.find("$$ shape: Lorentzian\r\n"), std::string::npos);
    std::istringstream lines(text);
    // getline drops the LF but keeps the CR of CRLF, so 81 allows 80 characters plus the CR.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 81u) << line;
  }
}

TEST(DataExport, CsvHoldsTheShownRangeExactly) {
  testing::TempDir dir;
  Spectra s = awkward_spectra(1001);
  // The bounds are given high to low and between grid points; the range must still come out
  // ascending.
  s.gxmin = 1000.5;  // between samples, and given high to low
  s.gxmax = 700;
  const SampleRange range = shown_samples(s);
  ASSERT_LT(range.first, range.last);
  // The range is half-open: first is the first sample at or above 700 and last is one past the
  // last sample at or below 1000.5. range.first - 1 exists because 700 is above the grid's start
  // of 400.
  EXPECT_GE(s.x_calc[range.first], 700);
  EXPECT_LT(s.x_calc[range.first - 1], 700);
  EXPECT_LE(s.x_calc[range.last - 1], 1000.5);
  EXPECT_GT(s.x_calc[range.last], 1000.5);
  for (int nspec : {1, 2}) {
    SCOPED_TRACE(nspec);
    const std::string path = dir.file("s.csv");
    write(path, [&](AtomicFile& f) { write_samples_csv(f, s, nspec, range); });
    std::istringstream lines(testing::read_file(path));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, nspec == 2 ? "wavenumber_cm-1,S1,S2,difference\r" : "wavenumber_cm-1,S1\r");
    std::size_t i = range.first;
    for (; std::getline(lines, line); ++i) {
      ASSERT_LT(i, range.last);
      std::vector<double> values;
      // Each row ends in the CR that getline kept; from_chars reads the numbers between the
      // commas.
      for (const char* p = line.data(); *p != '\r';) {
        double v = 0;
        p = std::from_chars(p, line.data() + line.size(), v).ptr;
        values.push_back(v);
        if (*p == ',') ++p;
      }
      const std::vector<double> expected =
          nspec == 2 ? std::vector<double>{s.x_calc[i], s.y_calc[i], s.y2_calc[i], s.y3_calc[i]}
                     : std::vector<double>{s.x_calc[i], s.y_calc[i]};
      // Exact equality requires every value to be written with enough digits to round-trip.
      EXPECT_EQ(values, expected);
    }
    EXPECT_EQ(i, range.last);
  }
}

TEST(DataExport, AnEmptyRangeIsAnErrorNamingTheFile) {
  testing::TempDir dir;
  const Spectra s = awkward_spectra(10);
  AtomicFile file(dir.file("none.jdx"));
  try {
    // A range {3, 3} holds no sample.
    write_jcamp(file, s.x_calc, s.y_calc, {3, 3}, {});
    FAIL();
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("none.jdx"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vibspec

namespace vibspec {
namespace {

// The measured column: interpolated inside the measured range (x falling in the file), empty
// outside it and throughout for a peak table, and a measured x that turns back named.
TEST(DataExport, CsvMeasuredColumnIsInterpolatedInsideItsRange) {
  testing::TempDir dir;
  Spectra s;
  for (double x : {400.0, 401.0, 402.0, 403.0, 404.0}) {
    s.x_calc.push_back(x);
    s.y_calc.push_back(x / 1000);
  }
  s.gxmin = 400;
  s.gxmax = 404;
  // The measured x fall from 403.5 to 400.5. At 401, a third of the way from 400.5 (y 0) to 402 (y
  // 1.5), the value is 0.5. At 403, two thirds of the way from 402 (1.5) to 403.5 (0.75), it is 1.
  // 400 and 404 lie outside and stay empty.
  const MeasuredTrace measured{"film.csv", "", {403.5, 402, 400.5}, {0.75, 1.5, 0.0}, false, {}};
  MeasuredTrace sticks = measured;
  // As a peak table the measured column is left empty on every row.
  sticks.sticks = true;
  MeasuredTrace turning = measured;
  // x going down then up is not in order: the CSV writer throws a ConversionError naming the
  // trace.
  turning.x = {403.5, 400.5, 402};
  struct Case {
    const char* name;
    const MeasuredTrace* measured;
    std::string csv;
  };
  const Case cases[] = {
      {"interpolated", &measured,
       "wavenumber_cm-1,S1,measured\r\n400,0.4,\r\n401,0.401,0.5\r\n402,0.402,1.5\r\n"
       "403,0.403,1\r\n404,0.404,\r\n"},
      {"peak table", &sticks,
       "wavenumber_cm-1,S1,measured\r\n400,0.4,\r\n401,0.401,\r\n402,0.402,\r\n403,0.403,\r\n"
       "404,0.404,\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("s.csv");
    write(path, [&](AtomicFile& f) { write_samples_csv(f, s, 1, shown_samples(s), c.measured); });
    EXPECT_EQ(testing::read_file(path), c.csv);
  }
  AtomicFile file(dir.file("turning.csv"));
  try {
    write_samples_csv(file, s, 1, shown_samples(s), &turning);
    FAIL();
  } catch (const ConversionError& e) {
    EXPECT_NE(std::string(e.what()).find("film.csv: the measured x values are not in order"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace vibspec

namespace vibspec {
namespace {

// The choices that make a spectrum differ from the plain one go into both exports: "#" lines
// before the CSV's header, "$$" lines of the JCAMP-DX file. A plain spectrum's files stay as
// they were, and our own readers read every one of them back to the same samples.
TEST(DataExport, ProvenanceOfTheFactorsTheLaserAndTheImaginaryModes) {
  testing::TempDir dir;
  struct Case {
    const char* name;
    std::array<double, 2> scales;
    std::optional<RamanLaser> laser;
    bool imaginary_left_out;
    std::vector<std::string> lines;
  };
  // 785 nm gives 1e7/785 = 12738.85 cm-1. A default RamanLaser is expected to read 532 nm
  // (18796.99 cm-1) at 298.15 K.
  const Case cases[] = {
      {"plain", {1, 1}, std::nullopt, false, {}},
      {"scaled", {0.9614, 1}, std::nullopt, false, {"frequency scale factors: 0.9614, 1"}},
      {"second factor only", {1, 0.97}, std::nullopt, false, {"frequency scale factors: 1, 0.97"}},
      {"Raman intensities",
       {1, 1},
       RamanLaser{785, 77},
       false,
       {"Raman intensities: laser 785 nm (12738.85 cm-1), 77 K"}},
      {"imaginary modes left out", {1, 1}, std::nullopt, true, {"imaginary modes: left out"}},
      {"all of them",
       {0.96, 1},
       RamanLaser{},
       true,
       {"frequency scale factors: 0.96, 1",
        "Raman intensities: laser 532 nm (18796.99 cm-1), "
        "298.15 K",
        "imaginary modes: left out"}},
  };
  const Controls controls;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    ws.spectra = awkward_spectra(11);
    ws.nspec = 1;
    ws.FileDum = {"co2.out", "co2.out", "", ""};
    // Raman is chosen exactly when the case has a laser.
    ws.vib_type = c.laser ? kRaman : kIr;
    ws.frequency_scale = c.scales;
    ws.raman_intensity = c.laser;
    ws.imaginary_left_out = c.imaginary_left_out;
    const std::string csv_path = dir.file("s.csv");
    const std::string jdx_path = dir.file("s.jdx");
    write(csv_path, [&](AtomicFile& f) { write_data_csv(f, ws); });
    write(jdx_path, [&](AtomicFile& f) { write_data_jcamp(f, ws, controls, 1, "0.1.0"); });

    std::string head;
    for (const std::string& line : c.lines) head += "# " + line + "\r\n";
    const std::string csv = testing::read_file(csv_path);
    // Twenty characters cover the header 'wavenumber_cm-1,S1' (18) plus CRLF, so the header must
    // follow the '#' lines directly.
    EXPECT_EQ(csv.substr(0, head.size() + 20), head + "wavenumber_cm-1,S1\r\n");
    const std::string jdx = testing::read_file(jdx_path);
    // The range comment comes first, then one '$$' line per choice, and XUNITS must come directly
    // after them. A plain spectrum gets the range line alone.
    std::string comments = "$$ range: 400 to 4000 cm-1\r\n";
    for (const std::string& line : c.lines) comments += "$$ " + line + "\r\n";
    EXPECT_NE(jdx.find(comments + "##XUNITS=1/CM\r\n"), std::string::npos) << jdx.substr(0, 600);

    // Both readers must pass over the added '#' and '$$' lines and return the written samples
    // exactly.
    for (const MeasuredSpectrum& back : {read_measured_spectrum(csv_path), read_jcamp(jdx_path)}) {
      EXPECT_EQ(back.x, ws.spectra.x_calc);
      EXPECT_EQ(back.y, ws.spectra.y_calc);
    }
  }
}

}  // namespace
}  // namespace vibspec
