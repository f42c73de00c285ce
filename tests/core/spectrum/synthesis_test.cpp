#include "core/spectrum/synthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/ports.h"
#include "core/read/num_text.h"
#include "core/read/table_origin.h"
#include "core/spectrum/line_shape.h"
#include "core/spectrum/raman_intensity.h"
#include "core/spectrum/synthesis_kernel.h"

namespace vibspec {
namespace {

using Mode = std::pair<std::string, std::string>;  // frequency and intensity texts

TextGrid make_table(ImportKind kind, const std::vector<Mode>& modes) {
  TextGrid grid(static_cast<int>(modes.size()) + 1);
  const char* ir[] = {"No.",      "Frequencies", "Red. masses", "Frc consts",
                      "IR Inten", "IR Inten",    "N/A",         "N/A"};
  const char* raman[] = {"No.",      "Frequencies", "Red. masses", "Frc consts",
                         "IR Inten", "Raman Activ", "Depolar (P)", "Depolar (P)"};
  for (int col = 0; col < TextGrid::kColumns; ++col) {
    grid.set_cell(col, 0, kind == kIr ? ir[col] : raman[col]);
  }
  for (std::size_t k = 0; k < modes.size(); ++k) {
    const int row = static_cast<int>(k) + 1;
    grid.set_cell(0, row, std::to_string(row));
    grid.set_cell(1, row, modes[k].first);
    grid.set_cell(2, row, "1.0800");
    grid.set_cell(3, row, "0.0500");
    grid.set_cell(4, row, modes[k].second);
    grid.set_cell(5, row, modes[k].second);
  }
  return grid;
}

// Spectra shaped like real molecules: a dozen modes from the far infrared to C-H stretches, some
// weak, one silent.
const std::vector<Mode> kModes1 = {{"152.4", "0.31"}, {"398.77", "12.5"}, {"611.0", "0.0"},
                                   {"790.2", "45.1"}, {"905.5", "3.3"},   {"990.0", "101.0"},
                                   {"1210.7", "7.7"}, {"1455.1", "60.2"}, {"1602.9", "22.2"},
                                   {"2210.0", "1.5"}, {"3010.4", "33.0"}, {"3101.9", "18.8"}};
const std::vector<Mode> kModes2 = {{"88.0", "2.0"},    {"420.1", "8.0"},   {"780.0", "50.0"},
                                   {"1000.3", "90.0"}, {"1500.0", "55.5"}, {"1300.0", "4.0"},
                                   {"1633.3", "20.0"}, {"2950.0", "12.0"}, {"3080.0", "25.0"},
                                   {"3300.7", "10.0"}};  // one mode out of order

struct Tables {
  TextGrid table1;
  TextGrid table2;
};

// A table of n modes spread over 100..3900 cm-1 with intensities of 0.5..10.
TextGrid many_modes(int n, int seed) {
  std::vector<Mode> modes;
  for (int k = 0; k < n; ++k) {
    const int f = (k * 7919 + seed * 104729) % 38000;
    modes.push_back({std::to_string(100 + f / 10) + "." + std::to_string(f % 10),
                     std::to_string(1 + (k * 31 + seed) % 20) + ".5"});
  }
  return make_table(kIr, modes);
}

TextGrid with_cell(TextGrid grid, int col, int row, const char* text) {
  grid.set_cell(col, row, text);
  return grid;
}

Tables default_tables(ImportKind kind = kIr) {
  return {make_table(kind, kModes1), make_table(kind, kModes2)};
}

enum class Command { kImport1, kImport2, kRedraw1, kRedraw2 };

SynthesisInput input_for(const Tables& t, Command run, char separator = '.') {
  const bool redraw = run == Command::kRedraw1 || run == Command::kRedraw2;
  const int nspec = run == Command::kImport1 || run == Command::kRedraw1 ? 1 : 2;
  const TextGrid& just_read = nspec == 1 ? t.table1 : t.table2;
  return SynthesisInput{t.table1,
                        t.table2,
                        nspec,
                        just_read.row_count() - 1,
                        redraw ? SynthesisVariant::kRedraw : SynthesisVariant::kImport,
                        separator};
}

// The controls as the main window starts.
const Controls kStartUp;

Controls controls_for(const std::string& selection, const std::string& sigma,
                      const std::string& sigma2, const std::string& npoints = "6000") {
  Controls c;
  c.function_selection.text = selection;
  c.broadening_factor = sigma;
  c.broadening_lztn = sigma2;
  c.npoints.text = npoints;
  c.Xmin = "500";
  c.Xmax = "2500";
  return c;
}

double num(std::string_view text, char separator = '.') { return text_to_number(text, separator); }

constexpr const char* kSum1Overflow =
    "Floating point overflow: spectrum 1 exceeds the range of double";
constexpr const char* kSum2Overflow =
    "Floating point overflow: spectrum 2 exceeds the range of double";
constexpr const char* kDifferenceOverflow =
    "Floating point overflow: the difference spectrum exceeds the range of double";

// An overflow of the difference that a factor causes: named by the factor, not the row.
struct FactorOverflow : FloatError {
  using FloatError::FloatError;
};

// A sum stored as a double, or the overflow that storing it would be.
double checked(long double v, const char* message) {
  if (!(std::fabs(v) < 0x1.fffffffffffff8p1023L)) throw FloatError(message);
  return static_cast<double>(v);
}

// The synthesis as the window's commands describe it, one sample after another in table order,
// with every cell, width and factor converted at each use and the line shape reading the controls
// at every call. Slow, single-threaded, and the measure of the fast path's bits and of the first
// floating point error, which it prefixes with the row as "table 1, row 4: ".
Spectra plain_synthesis(const SynthesisInput& in, const Controls& c, SynthesisTexts* texts) {
  const char sep = in.separator;
  const TextGrid& t1 = in.table1;
  const TextGrid& t2 = in.table2;
  const bool redraw = in.variant == SynthesisVariant::kRedraw;
  Spectra s;
  s.dxmin = num(t1.cell(1, 1), sep);
  s.dxmax = num(t1.cell(1, t1.row_count() - 1), sep);
  if (in.nspec == 2) {
    if (num(t2.cell(1, 1), sep) < s.dxmin) s.dxmin = num(t2.cell(1, 1), sep);
    if (num(t2.cell(1, t2.row_count() - 1), sep) > s.dxmax) {
      s.dxmax = num(t2.cell(1, t2.row_count() - 1), sep);
    }
  }
  double delta = static_cast<double>(static_cast<long double>(s.dxmax) - s.dxmin);
  s.dxmin = static_cast<double>(s.dxmin - 0.1L * delta);
  s.dxmax = static_cast<double>(s.dxmax + 0.1L * delta);
  if (!redraw) {
    s.gxmin = static_cast<double>(s.dxmin - 0.015L * (static_cast<long double>(s.dxmax) - s.dxmin));
    s.gxmax = static_cast<double>(s.dxmax + 0.015L * (static_cast<long double>(s.dxmax) - s.dxmin));
    texts->Xmin = number_to_text(s.gxmin, sep);
    texts->Xmax = number_to_text(s.gxmax, sep);
  }
  const int n = c.npoints.value();
  const auto samples = static_cast<std::size_t>(n) + 1;
  s.x_calc.assign(samples, 0.0);
  s.y_calc.assign(samples, 0.0);
  s.y2_calc.assign(samples, 0.0);
  s.y3_calc.assign(samples, 0.0);
  delta = static_cast<double>(static_cast<long double>(s.dxmax) - s.dxmin);
  for (std::size_t i = 0; i < samples; ++i) {
    s.x_calc[i] = static_cast<double>((static_cast<long double>(i) * delta) / n + s.dxmin);
  }
  if (redraw) {
    s.gxmin = num(c.Xmin, sep);
    s.gxmax = num(c.Xmax, sep);
  }
  auto in_row = [](int table, int r, const std::function<void()>& sum) {
    try {
      sum();
    } catch (const FactorOverflow&) {
      throw;
    } catch (const FloatError& e) {
      throw FloatError("table " + std::to_string(table) + ", row " + std::to_string(r) + ": " +
                       e.what());
    }
  };
  const int rows1 = !redraw && in.nspec == 1 ? in.n_freq : t1.row_count() - 1;
  for (int r = 1; r <= rows1; ++r) {
    in_row(1, r, [&] {
      for (std::size_t i = 0; i < samples; ++i) {
        const double pkpos = num(t1.cell(1, r), sep);
        const double inten = num(t1.cell(5, r), sep);
        s.y_calc[i] = checked(
            static_cast<long double>(gaus(s.x_calc[i], pkpos, c, sep)) * inten + s.y_calc[i],
            kSum1Overflow);
      }
    });
  }
  const int rows2 = in.nspec != 2 ? 0 : redraw ? t2.row_count() - 1 : in.n_freq;
  for (int r = 1; r <= rows2; ++r) {
    in_row(2, r, [&] {
      for (std::size_t i = 0; i < samples; ++i) {
        const double pkpos = num(t2.cell(1, r), sep);
        const double inten = num(t2.cell(5, r), sep);
        s.y2_calc[i] = checked(
            static_cast<long double>(gaus(s.x_calc[i], pkpos, c, sep)) * inten + s.y2_calc[i],
            kSum2Overflow);
        const long double e1 = text_to_long_double(c.Edit1, sep);
        const long double e2 = text_to_long_double(c.Edit2, sep);
        const long double scale = c.SpinEdit2.value();
        // A factor whose own term lies beyond double is named instead of the row.
        for (int k : {1, 2}) {
          const long double term = (k == 1 ? e1 * s.y_calc[i] : e2 * s.y2_calc[i]) * scale / 100.0L;
          if (!(std::fabs(term) < 0x1.fffffffffffff8p1023L)) {
            throw FactorOverflow("Edit" + std::to_string(k) +
                                 ": Floating point overflow: this factor times the scaling of " +
                                 std::to_string(c.SpinEdit2.value()) + " % times spectrum " +
                                 std::to_string(k) +
                                 " exceeds the range of double in the difference spectrum");
          }
        }
        s.y3_calc[i] =
            checked((e1 * s.y_calc[i] + e2 * s.y2_calc[i]) * scale / 100.0L, kDifferenceOverflow);
      }
    });
  }
  s.dymin = 1e14;
  s.dymax = -1e14;
  for (std::size_t i = 0; i < samples; ++i) {
    if (redraw && !(s.gxmin < s.x_calc[i] && s.x_calc[i] < s.gxmax)) continue;
    for (const auto* y : {&s.y_calc, &s.y2_calc, &s.y3_calc}) {
      if (s.dymin > (*y)[i]) s.dymin = (*y)[i];
      if (s.dymax < (*y)[i]) s.dymax = (*y)[i];
      if (in.nspec != 2) break;
    }
  }
  s.gymin = static_cast<double>(s.dymin - 0.01L * (static_cast<long double>(s.dymax) - s.dymin));
  s.gymax = static_cast<double>(s.dymax + 0.01L * (static_cast<long double>(s.dymax) - s.dymin));
  return s;
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Bit for bit, signs of zero included; names the first sample that differs.
void expect_same_bits(const std::vector<double>& actual, const std::vector<double>& expected,
                      const char* name) {
  ASSERT_EQ(actual.size(), expected.size()) << name;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    ASSERT_TRUE(same_bits(actual[i], expected[i]))
        << name << "[" << i << "] = " << actual[i] << ", expected " << expected[i];
  }
}

void expect_same_spectra(const Spectra& a, const Spectra& e) {
  expect_same_bits(a.x_calc, e.x_calc, "x_calc");
  expect_same_bits(a.y_calc, e.y_calc, "y_calc");
  expect_same_bits(a.y2_calc, e.y2_calc, "y2_calc");
  expect_same_bits(a.y3_calc, e.y3_calc, "y3_calc");
  const double actual[] = {a.dxmin, a.dxmax, a.gxmin, a.gxmax, a.dymin, a.dymax, a.gymin, a.gymax};
  const double expected[] = {e.dxmin, e.dxmax, e.gxmin, e.gxmax,
                             e.dymin, e.dymax, e.gymin, e.gymax};
  for (int k = 0; k < 8; ++k) EXPECT_TRUE(same_bits(actual[k], expected[k])) << "range " << k;
}

Spectra run_synthesis(const SynthesisInput& in, const Controls& c, SynthesisTexts* texts = nullptr,
                      Progress* progress = nullptr) {
  Spectra out;
  SynthesisTexts local;
  synthesize(in, c, out, texts != nullptr ? *texts : local, progress);
  return out;
}

struct SameBitsCase {
  const char* what;
  Controls controls;
  Command run;
  int threads;
  bool skip;
  Tables tables;
};

// The fast path (blocks, threads, converted inputs, Gaussian tails skipped) against the plain
// loop over gaus(): every sample bit for bit, for every shape and for widths where the skip
// leaves one sample per band, a hundred, or nothing to skip.
TEST(Synthesis, FastPathGivesThePlainLoopsBits) {
  Controls mixed = controls_for("2", "1", "2");
  mixed.SpinEdit3.text = "30";
  mixed.SpinEdit4.text = "70";
  Controls odd_shares = controls_for("2", "0.5", "20");
  odd_shares.SpinEdit3.text = "150";
  odd_shares.SpinEdit4.text = "-20";
  Controls factors = controls_for("1", "1", "1");
  factors.Edit1 = "0.37";
  factors.Edit2 = "-2.5E-1";
  factors.SpinEdit2.text = "333";
  // Tiny negative intensities round to -0 in the far tails of their Gaussian, where a positive
  // band further away then adds +0: the sum must turn +0 there too.
  const Tables signed_zero{make_table(kIr, {{"100", "1"}, {"1000", "-1E-300"}, {"2000", "5"}}),
                           make_table(kIr, {{"150", "-2"}, {"1900", "1"}})};
  // Intensities near the top of the double range make every sum a possible overflow, so the
  // sums go band by band over the whole grid; they still do not overflow and give the same bits.
  const Tables huge{make_table(kIr, {{"100", "1E300"}, {"500", "2E307"}, {"900", "1"}}),
                    make_table(kIr, {{"300", "3"}, {"700", "1E307"}})};
  const SameBitsCase cases[] = {
      {"Gauss sigma 1, first import", controls_for("0", "1", "1"), Command::kImport1, 1, true,
       default_tables()},
      {"Gauss sigma 1, second import", controls_for("0", "1", "1"), Command::kImport2, 2, true,
       default_tables()},
      {"Gauss sigma 0.01, redraw", controls_for("0", "0.01", "1"), Command::kRedraw2, 3, true,
       default_tables()},
      {"Gauss sigma 10, no skip", controls_for("0", "10", "1"), Command::kRedraw2, 2, false,
       default_tables()},
      {"Gauss sigma 100, all threads", controls_for("0", "100", "1"), Command::kImport2, 0, true,
       default_tables()},
      {"Gauss sigma -2: the zero is -0", controls_for("0", "-2", "1"), Command::kImport2, 2, true,
       default_tables()},
      {"Gauss, default points", controls_for("0", "1", "1", "20000"), Command::kImport2, 2, true,
       default_tables(kRaman)},
      {"Gauss, fine grid", controls_for("0", "1", "1", "200000"), Command::kRedraw2, 2, true,
       default_tables()},
      {"Gauss on a falling grid",
       controls_for("0", "3", "1"),
       Command::kImport1,
       2,
       true,
       {make_table(kIr, {{"3000", "5"}, {"1200", "7"}, {"2500", "1"}, {"400", "3"}}), TextGrid(1)}},
      {"Lorentz fwhm 1", controls_for("1", "1", "1"), Command::kImport2, 2, true, default_tables()},
      {"Lorentz fwhm 0.01, redraw of one", controls_for("1", "1", "0.01"), Command::kRedraw1, 3,
       true, default_tables()},
      {"mixed 30/70", mixed, Command::kImport2, 2, true, default_tables()},
      {"mixed 150/-20, one thread", odd_shares, Command::kRedraw2, 1, true, default_tables()},
      {"difference factors", factors, Command::kRedraw2, 2, true, default_tables()},
      {"signed zeros", controls_for("0", "1", "1"), Command::kImport2, 2, true, signed_zero},
      {"near overflow, Lorentz", controls_for("1", "1", "1"), Command::kImport2, 2, true, huge},
      {"near overflow, Gauss", controls_for("0", "2", "1"), Command::kRedraw2, 3, true, huge},
  };
  for (const SameBitsCase& c : cases) {
    SCOPED_TRACE(c.what);
    SynthesisInput in = input_for(c.tables, c.run);
    in.threads = c.threads;
    in.skip_gaussian_tails = c.skip;
    SynthesisTexts texts, plain_texts;
    const Spectra fast = run_synthesis(in, c.controls, &texts);
    expect_same_spectra(fast, plain_synthesis(in, c.controls, &plain_texts));
    EXPECT_EQ(texts.Xmin, plain_texts.Xmin);
    EXPECT_EQ(texts.Xmax, plain_texts.Xmax);
  }
}

struct ErrorOrderCase {
  const char* what;
  Controls controls;
  Command run;
  int threads;
  Tables tables;
  const char* error;  // nullptr: the same bits as the plain loop
};

// Inputs near the limits of double go through the checked engine, several blocks on several
// threads, and must give the plain loop's bits or its first error. "*" in the error stands for
// the message of the line shape or of the sum.
TEST(Synthesis, ErrorOrderEngineAgreesWithThePlainLoop) {
  auto with = [](Controls c, const std::function<void(Controls&)>& set) {
    set(c);
    return c;
  };
  const Controls lorentz = controls_for("1", "1", "1", "100000");
  // Spectrum 1 passes the double range at row 3 near 900 cm-1 (late blocks) and again at row 4
  // near 100 cm-1 (early blocks): the plain loop meets row 3 first.
  const Tables crossing{make_table(kIr, {{"100", "1.5E308"},
                                         {"900", "1.5E308"},
                                         {"900", "1.5E308"},
                                         {"100", "1.5E308"},
                                         {"900", "1"}}),
                        TextGrid(1)};
  // A Gaussian of sigma 3.2E-152 has its exponent beyond double from about 607 cm-1 off centre:
  // on the grid from 20 to 980 the band at 100 fails near 707, past its centre, and on the
  // falling grid from 980 to 20 the band at 900 fails near 293.
  const Controls narrow = controls_for("0", "3.2E-152", "1", "50000");
  const Tables rising{make_table(kIr, {{"100", "1"}, {"500", "1"}, {"900", "1"}}), TextGrid(1)};
  const Tables falling{make_table(kIr, {{"900", "1"}, {"500", "1"}, {"100", "1"}}), TextGrid(1)};
  // Bands at 100, 150 and 200 on a grid of 10000 intervals from 90 to 210: the one at 150 lies
  // exactly on sample 5000, in the second block.
  const Tables on_grid{make_table(kIr, {{"100", "1"}, {"150", "2"}, {"200", "3"}}), TextGrid(1)};
  const Tables huge{make_table(kIr, {{"100", "1E300"}, {"500", "2E307"}, {"900", "1"}}),
                    make_table(kIr, {{"300", "3"}, {"700", "1E307"}})};
  const Tables t = default_tables();
  const ErrorOrderCase cases[] = {
      {"Lorentz fwhm 1E-300: nothing fails", controls_for("1", "1", "1E-300", "20000"),
       Command::kImport2, 2, t, nullptr},
      {"mixed fwhm 1E-300", controls_for("2", "1", "1E-300", "20000"), Command::kRedraw2, 3, t,
       nullptr},
      {"near overflow, difference checked",
       with(controls_for("1", "1", "1"), [](Controls& c) { c.Edit1 = "1E-8"; }), Command::kImport2,
       2, huge, nullptr},
      // With factors of 1 only the bands can take the difference beyond double.
      {"difference beyond double by the bands",
       with(controls_for("1", "1", "1", "20000"),
            [](Controls& c) {
              c.Edit2 = "1";
              c.SpinEdit2.text = "100";
            }),
       Command::kImport2, 2,
       Tables{make_table(kIr, {{"400", "1"}, {"500", "1.5E308"}}),
              make_table(kIr, {{"400", "1"}, {"500", "1.5E308"}})},
       "table 2, row 2: Floating point overflow: the difference spectrum*"},
      {"a later row fails in an earlier block", lorentz, Command::kImport1, 3, crossing,
       "table 1, row 3: *"},
      {"exponent beyond double past the centre", narrow, Command::kImport1, 2, rising,
       "table 1, row 1: *"},
      {"exponent beyond double on a falling grid", narrow, Command::kImport1, 2, falling,
       "table 1, row 1: *"},
      {"mixed, exponent beyond double",
       with(narrow, [](Controls& c) { c.function_selection.text = "2"; }), Command::kImport1, 1,
       rising, "table 1, row 1: *"},
      {"zero Lorentzian width on a sample of the second block",
       controls_for("1", "1", "0", "10000"), Command::kImport1, 2, on_grid, "table 1, row 2: *"},
      {"difference beyond double on the way",
       with(controls_for("1", "1", "1", "20000"),
            [](Controls& c) {
              c.Edit1 = "1E306";
              c.Edit2 = "-1E306";
              c.SpinEdit2.text = "100000";
            }),
       Command::kImport2, 2, Tables{t.table1, t.table1}, "Edit1: *"},
  };
  for (const ErrorOrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    SynthesisInput in = input_for(c.tables, c.run);
    in.threads = c.threads;
    SynthesisTexts texts, plain_texts;
    std::string fast_error, plain_error;
    Spectra fast, plain;
    try {
      fast = run_synthesis(in, c.controls, &texts);
    } catch (const FloatError& e) {
      fast_error = e.what();
    }
    try {
      plain = plain_synthesis(in, c.controls, &plain_texts);
    } catch (const FloatError& e) {
      plain_error = e.what();
    }
    EXPECT_EQ(fast_error, plain_error);
    if (c.error == nullptr) {
      EXPECT_EQ(fast_error, "");
      expect_same_spectra(fast, plain);
    } else {
      const std::string prefix(c.error, std::string_view(c.error).find('*'));
      EXPECT_EQ(fast_error.substr(0, prefix.size()), prefix);
      EXPECT_GT(fast_error.size(), prefix.size());
    }
  }
}

// Edit1 and Edit2 enter the difference as extended numbers: every sample against the formula with
// the factors as strtold reads them, for factors that a double would round.
TEST(Synthesis, DifferenceTakesTheFactorsAsExtendedNumbers) {
  const Tables t = default_tables();
  const char* weights[] = {"0.7474292618359178", "0.1",  "0.37", "-0.3333333333333333",
                           "2.718281828459045",  "-0.6", "1E-3", "1.0000",
                           "123.456789012345678"};
  const int percentages[] = {1, 3, 7, 33, 80, 99, 333, 1000, 100000};
  for (std::size_t k = 0; k < std::size(weights); ++k) {
    const char* e1_text = weights[k];
    const char* e2_text = weights[(k + 4) % std::size(weights)];
    for (int percentage : percentages) {
      SCOPED_TRACE(std::string(e1_text) + ", " + e2_text + " at " + std::to_string(percentage));
      Controls c = controls_for("1", "1", "1", "1000");
      c.Edit1 = e1_text;
      c.Edit2 = e2_text;
      c.SpinEdit2.text = std::to_string(percentage);
      const Spectra s = run_synthesis(input_for(t, Command::kImport2), c);
      const long double e1 = std::strtold(e1_text, nullptr);
      const long double e2 = std::strtold(e2_text, nullptr);
      for (std::size_t i = 0; i < s.y3_calc.size(); ++i) {
        const double expected =
            static_cast<double>((e1 * s.y_calc[i] + e2 * s.y2_calc[i]) * percentage / 100.0L);
        ASSERT_TRUE(same_bits(s.y3_calc[i], expected)) << "sample " << i;
      }
    }
  }
}

// The mixed shape's far tails go the short way for Lorentzian shares of 25, 50 and 100 % (either
// sign) and the long way for others, and for Lorentzian values below 2^-1020: every case against
// the plain loop. A width of 3E-300 makes the Lorentzian tails cross into the subnormal range
// over a few thousand cm-1 while the peaks stay below the overflow guard.
TEST(Synthesis, MixedShapeTailsGiveThePlainLoopsBits) {
  const Tables wide{make_table(kIr, {{"100", "1"}, {"3300", "0.5"}, {"1700", "-0.25"}}),
                    make_table(kIr, {{"50", "0.75"}, {"3900", "1E-300"}, {"2000", "-1"}})};
  // Frequencies that fall from the first row to the last lay out a falling grid, whose tails
  // meet the band from the other side.
  const Tables falling{make_table(kIr, {{"3300", "0.5"}, {"1700", "-0.25"}, {"100", "1"}}),
                       make_table(kIr, {{"3900", "1E-300"}, {"2000", "-1"}, {"50", "0.75"}})};
  const std::pair<const char*, const char*> shares[] = {
      {"50", "50"}, {"75", "25"}, {"0", "100"},  {"100", "0"},    {"25", "75"},
      {"30", "70"}, {"60", "50"}, {"50", "-50"}, {"-100", "-25"}, {"0", "99"}};
  const std::pair<const char*, const char*> widths[] = {
      {"1", "1"}, {"0.01", "20"}, {"30", "0.5"}, {"-2", "-3"}, {"1", "3E-300"}, {"2", "1E-299"}};
  for (const auto& [gauss, lorentz] : shares) {
    for (const auto& [sigma, fwhm] : widths) {
      SCOPED_TRACE(std::string(gauss) + "/" + lorentz + " % at widths " + sigma + ", " + fwhm);
      Controls c = controls_for("2", sigma, fwhm, "3000");
      c.SpinEdit3.text = gauss;
      c.SpinEdit4.text = lorentz;
      for (const Tables& tables : {wide, falling, default_tables()}) {
        SynthesisInput in = input_for(tables, Command::kRedraw2);
        in.threads = 2;
        SynthesisTexts texts, plain_texts;
        expect_same_spectra(run_synthesis(in, c, &texts), plain_synthesis(in, c, &plain_texts));
      }
    }
  }
}

// Raman intensities are the activities converted row by row before broadening: the spectrum of a
// table that holds the intensities, and the table itself unchanged. A zero and an imaginary
// mode add no band; a mode a hair above 0 cm-1 has an intensity beyond double, named by its row.
TEST(Synthesis, RamanIntensityBroadensTheConvertedActivities) {
  const std::vector<Mode> modes = {
      {"-210.5", "3.0"}, {"0.0", "7.0"}, {"152.4", "0.31"}, {"790.2", "45.1"}, {"3010.4", "33"}};
  const RamanLaser laser{785, 77};
  std::vector<Mode> converted;
  for (const auto& [nu, activity] : modes) {
    converted.push_back(
        {nu,
         number_to_text(static_cast<double>(raman_intensity(laser, num(nu), num(activity))), '.')});
  }
  // The converted table holds the intensities to 15 digits, so the samples agree to about that.
  const Tables activities{make_table(kRaman, modes), TextGrid(1)};
  const TextGrid before = activities.table1;
  SynthesisInput in = input_for(activities, Command::kImport1);
  in.raman_intensity = laser;
  const Controls c = controls_for("2", "3", "5");
  const Spectra got = run_synthesis(in, c);
  EXPECT_EQ(activities.table1, before);
  const Tables intensities{make_table(kRaman, converted), TextGrid(1)};
  const Spectra expected = run_synthesis(input_for(intensities, Command::kImport1), c);
  ASSERT_EQ(got.y_calc.size(), expected.y_calc.size());
  for (std::size_t i = 0; i < got.y_calc.size(); i += 97) {
    EXPECT_NEAR(got.y_calc[i], expected.y_calc[i], 1e-13 * std::fabs(expected.y_calc[i]) + 1e-300)
        << i;
  }

  const Tables tiny{make_table(kRaman, {{"500", "1"}, {"1E-200", "1"}}), TextGrid(1)};
  SynthesisInput tiny_in = input_for(tiny, Command::kImport1);
  tiny_in.raman_intensity = laser;
  try {
    run_synthesis(tiny_in, c);
    ADD_FAILURE() << "no error";
  } catch (const RowError& e) {
    EXPECT_EQ(e.row, 2);
    EXPECT_EQ(std::string(e.what()),
              "table 1, row 2: Floating point overflow: the Raman intensity of this mode is too "
              "high for a double (frequency too close to 0)");
  }
}

TEST(Synthesis, ImportLaysOutTheGridAndThePlotRange) {
  const Tables t{make_table(kIr, {{"200", "10"}, {"450", "30"}, {"700", "20"}}), TextGrid(1)};
  SynthesisTexts texts;
  const Spectra s = run_synthesis(input_for(t, Command::kImport1), kStartUp, &texts);
  EXPECT_EQ(s.dxmin, 150);
  EXPECT_EQ(s.dxmax, 750);
  EXPECT_EQ(texts.Xmin, "141");
  EXPECT_EQ(texts.Xmax, "759");
  EXPECT_EQ(s.gxmin, 141);
  EXPECT_EQ(s.gxmax, 759);
  ASSERT_EQ(s.x_calc.size(), 20001u);
  EXPECT_EQ(s.x_calc.front(), 150);
  EXPECT_EQ(s.x_calc.back(), 750);
  EXPECT_EQ(s.x_calc[10000], 450);
  EXPECT_NEAR(s.x_calc[1] - s.x_calc[0], 0.03, 1e-12);
  for (std::size_t i = 0; i < s.x_calc.size(); ++i) {
    ASSERT_EQ(s.y2_calc[i], 0.0);
    ASSERT_EQ(s.y3_calc[i], 0.0);
  }
  // Lorentz of fwhm 1 at the start-up: the 30 band's peak 30 * 2/pi is the largest sample.
  EXPECT_EQ(s.dymax, s.y_calc[10000]);
  EXPECT_NEAR(s.dymax, 60 / std::numbers::pi, 1e-3);
  EXPECT_GT(s.dymin, 0);
  EXPECT_DOUBLE_EQ(s.gymax, s.dymax + 0.01 * (s.dymax - s.dymin));
  EXPECT_DOUBLE_EQ(s.gymin, s.dymin - 0.01 * (s.dymax - s.dymin));
}

TEST(Synthesis, SecondImportSpansBothTablesAndFormsTheDifference) {
  const Tables t{make_table(kIr, {{"500", "10"}, {"1000", "30"}, {"1500", "20"}}),
                 make_table(kIr, {{"300", "5"}, {"1000", "40"}, {"1800", "7"}})};
  const Spectra s = run_synthesis(input_for(t, Command::kImport2), kStartUp);
  EXPECT_EQ(s.dxmin, 150);
  EXPECT_EQ(s.dxmax, 1950);
  bool any = false;
  for (std::size_t i = 0; i < s.x_calc.size(); ++i) {
    const double expected = 0.8 * (s.y_calc[i] - s.y2_calc[i]);
    ASSERT_NEAR(s.y3_calc[i], expected,
                1e-15 * (std::fabs(s.y_calc[i]) + std::fabs(s.y2_calc[i])) + 1e-300)
        << i;
    any = any || s.y3_calc[i] != 0;
  }
  EXPECT_TRUE(any);
}

TEST(Synthesis, RedrawOfOneSpectrumLeavesSpectrum2AtZero) {
  const Tables t = default_tables();
  Spectra out = run_synthesis(input_for(t, Command::kRedraw2), controls_for("1", "1", "1"));
  SynthesisTexts texts{"kept", "kept"};
  synthesize(input_for(t, Command::kRedraw1), controls_for("1", "1", "1"), out, texts, nullptr);
  for (std::size_t i = 0; i < out.x_calc.size(); ++i) {
    ASSERT_TRUE(same_bits(out.y2_calc[i], 0.0));
    ASSERT_TRUE(same_bits(out.y3_calc[i], 0.0));
  }
  EXPECT_EQ(texts.Xmin, "kept");  // a redraw never writes Xmin and Xmax
}

TEST(Synthesis, RedrawOverANarrowerRangeKeepsTheSamples) {
  const Tables t{make_table(kIr, {{"200", "10"}, {"450", "30"}, {"700", "20"}}), TextGrid(1)};
  const Spectra imported = run_synthesis(input_for(t, Command::kImport1), kStartUp);
  Controls c;
  c.Xmin = "450";  // exactly x_calc[10000], the peak: not strictly inside, so not considered
  c.Xmax = "600";
  const Spectra s = run_synthesis(input_for(t, Command::kRedraw1), c);
  expect_same_bits(s.x_calc, imported.x_calc, "x_calc");
  expect_same_bits(s.y_calc, imported.y_calc, "y_calc");
  EXPECT_EQ(s.gxmin, 450);
  EXPECT_EQ(s.gxmax, 600);
  EXPECT_EQ(s.dymax, s.y_calc[10001]);
  EXPECT_LT(s.dymax, s.y_calc[10000]);
}

TEST(Synthesis, RedrawWithoutSamplesInRangeKeepsTheStartValues) {
  const Tables t = default_tables();
  for (auto [xmin, xmax] : {std::pair{"2500", "500"}, std::pair{"9000", "9100"}}) {
    SCOPED_TRACE(xmin);
    Controls c = controls_for("1", "1", "1");
    c.Xmin = xmin;
    c.Xmax = xmax;
    const Spectra s = run_synthesis(input_for(t, Command::kRedraw2), c);
    EXPECT_EQ(s.dymin, 1e14);
    EXPECT_EQ(s.dymax, -1e14);
    EXPECT_EQ(s.gymin, 1.02e14);
    EXPECT_EQ(s.gymax, -1.02e14);
  }
}

// A single band position (carbon monoxide) gives a range 100 cm-1 wide around it, widened as any
// other: 2083 to 2203, plotted from 2081.2 to 2204.8.
TEST(Synthesis, ZeroDataRangeGetsADefaultWidthAroundTheBand) {
  struct Case {
    Tables tables;
    Command run;
    char separator;
    const char* xmin;
    const char* xmax;
  };
  const Case cases[] = {
      {{make_table(kIr, {{"2143.2", "60"}}), TextGrid(1)},
       Command::kImport1,
       '.',
       "2081.4",
       "2205"},
      {{make_table(kIr, {{"2143", "60"}}), make_table(kIr, {{"2143", "9"}})},
       Command::kImport2,
       ',',
       "2081,2",
       "2204,8"},
      {{make_table(kIr, {{"2143", "60"}, {"900", "1"}, {"2143", "3"}}), TextGrid(1)},
       Command::kImport1,
       '.',
       "2081.2",
       "2204.8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xmin);
    SynthesisTexts texts;
    const Spectra s = run_synthesis(input_for(c.tables, c.run, c.separator), kStartUp, &texts);
    EXPECT_EQ(texts.Xmin, c.xmin);
    EXPECT_EQ(texts.Xmax, c.xmax);
    EXPECT_NEAR(s.dxmax - s.dxmin, 120, 1e-9);
    EXPECT_GT(s.dymax, 0);
    EXPECT_GT(s.gymax, s.gymin);
    for (double y : s.y_calc) ASSERT_TRUE(std::isfinite(y));
  }
}

TEST(Synthesis, AFlatSpectrumStillGetsAPlotRange) {
  // A homonuclear diatomic: its one mode has no IR intensity, so every sample is 0.
  const Tables t{make_table(kIr, {{"4401.2", "0.0000"}}), TextGrid(1)};
  const Spectra s = run_synthesis(input_for(t, Command::kImport1), kStartUp, nullptr);
  EXPECT_EQ(s.dymin, 0);
  EXPECT_EQ(s.dymax, 0);
  EXPECT_EQ(s.gymin, -1);
  EXPECT_EQ(s.gymax, 1);
}

TEST(Synthesis, FrequenciesOutOfOrderTakeTheRangeFromFirstAndLastRow) {
  const Tables t{make_table(kIr, {{"500", "1"}, {"100", "2"}, {"300", "3"}}), TextGrid(1)};
  const Spectra s = run_synthesis(input_for(t, Command::kImport1), controls_for("1", "1", "1"));
  EXPECT_EQ(s.dxmin, 520);
  EXPECT_EQ(s.dxmax, 280);
  EXPECT_EQ(s.x_calc.front(), 520);
  EXPECT_EQ(s.x_calc.back(), 280);
}

// A grid extended to reach a range (as a fit scores every factor over one range) adds samples
// on the same lattice at either end, no more than it needs; the planned samples keep their x and
// every spectrum value bit for bit, for a rising and a falling grid and every shape.
TEST(Synthesis, GridCoverExtendsTheGridAndKeepsThePlannedSamples) {
  const Tables rising = default_tables();  // grid -143 to 3397 cm-1
  const Tables falling{make_table(kIr, {{"3300", "0.5"}, {"1700", "2"}, {"400", "1"}}),
                       TextGrid(1)};  // grid 3590 to 110 cm-1
  const GridCover covers[] = {{-500, 4000}, {1000, 2000}, {0, 3600}, {-200, 1000}};
  for (const char* shape : {"0", "1", "2"}) {
    const Controls c = controls_for(shape, "8", "10", "3000");
    for (const Tables* tables : {&rising, &falling}) {
      const SynthesisInput in = input_for(*tables, Command::kImport1);
      const Spectra plain = run_synthesis(in, c);
      for (const GridCover& cover : covers) {
        SCOPED_TRACE(std::string("shape ") + shape + (tables == &rising ? " rising" : " falling") +
                     " cover " + std::to_string(cover.lo) + " to " + std::to_string(cover.hi));
        SynthesisInput wide = in;
        wide.grid_cover = cover;
        const Spectra ext = run_synthesis(wide, c);
        const std::vector<double>& x = ext.x_calc;
        const auto at = std::find(x.begin(), x.end(), plain.x_calc.front());
        ASSERT_NE(at, x.end());
        const auto k0 = static_cast<std::size_t>(at - x.begin());
        ASSERT_GE(x.size(), k0 + plain.x_calc.size());
        for (std::size_t i = 0; i < plain.x_calc.size(); ++i) {
          ASSERT_TRUE(same_bits(x[k0 + i], plain.x_calc[i])) << i;
          ASSERT_TRUE(same_bits(ext.y_calc[k0 + i], plain.y_calc[i])) << i;
        }
        // The ends reach the cover, one sample short of them would not; the ranges shown stay.
        const std::size_t n = x.size();
        const bool up = x[1] > x[0];
        const double low = up ? x.front() : x.back(), high = up ? x.back() : x.front();
        const double next_low = up ? x[1] : x[n - 2], next_high = up ? x[n - 2] : x[1];
        const double plain_low = std::min(plain.x_calc.front(), plain.x_calc.back());
        const double plain_high = std::max(plain.x_calc.front(), plain.x_calc.back());
        if (cover.lo < plain_low) {
          EXPECT_LE(low, cover.lo);
          EXPECT_GT(next_low, cover.lo);
        } else {
          EXPECT_EQ(low, plain_low);
        }
        if (cover.hi > plain_high) {
          EXPECT_GE(high, cover.hi);
          EXPECT_LT(next_high, cover.hi);
        } else {
          EXPECT_EQ(high, plain_high);
        }
        EXPECT_EQ(ext.dxmin, plain.dxmin);
        EXPECT_EQ(ext.gxmax, plain.gxmax);
      }
    }
  }
}

TEST(Synthesis, BuffersAreReusedWhenLargeEnough) {
  const Tables t = default_tables();
  Spectra out;
  SynthesisTexts texts;
  synthesize(input_for(t, Command::kImport2), controls_for("1", "1", "1", "20000"), out, texts,
             nullptr);
  const double* buffers[] = {out.x_calc.data(), out.y_calc.data(), out.y2_calc.data(),
                             out.y3_calc.data()};
  synthesize(input_for(t, Command::kImport2), controls_for("1", "1", "1", "1000"), out, texts,
             nullptr);
  EXPECT_EQ(out.x_calc.size(), 1001u);
  synthesize(input_for(t, Command::kImport2), controls_for("1", "1", "1", "20000"), out, texts,
             nullptr);
  EXPECT_EQ(out.x_calc.size(), 20001u);
  const double* again[] = {out.x_calc.data(), out.y_calc.data(), out.y2_calc.data(),
                           out.y3_calc.data()};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(buffers[k], again[k]);
}

class RecordingProgress : public Progress {
 public:
  explicit RecordingProgress(int cancel_at = -1) : cancel_at_(cancel_at) {}
  bool advance(double fraction) override {
    fractions.push_back(fraction);
    threads.push_back(std::this_thread::get_id());
    return static_cast<int>(fractions.size()) != cancel_at_;
  }
  std::vector<double> fractions;
  std::vector<std::thread::id> threads;

 private:
  int cancel_at_;
};

TEST(Synthesis, ProgressComesFromTheCallingThreadAFewDozenTimes) {
  const Tables t = default_tables();
  SynthesisInput in = input_for(t, Command::kImport2);
  in.threads = 3;
  RecordingProgress progress;
  run_synthesis(in, controls_for("1", "1", "1", "1000000"), nullptr, &progress);
  ASSERT_FALSE(progress.fractions.empty());
  EXPECT_LE(progress.fractions.size(), 40u);
  for (std::size_t k = 0; k < progress.fractions.size(); ++k) {
    EXPECT_EQ(progress.threads[k], std::this_thread::get_id());
    EXPECT_LE(progress.fractions[k], 1.0);
    if (k > 0) {
      EXPECT_GE(progress.fractions[k], progress.fractions[k - 1]);
    }
  }
}

TEST(Synthesis, CancelEndsTheCommand) {
  const Tables t = default_tables();
  SynthesisInput in = input_for(t, Command::kImport2);
  in.threads = 2;
  RecordingProgress progress(2);
  EXPECT_THROW(run_synthesis(in, controls_for("0", "1", "1", "1000000"), nullptr, &progress),
               CancelledError);
  EXPECT_EQ(progress.fractions.size(), 2u);
}

// A table of many modes takes long over one block; between slices of its bands the block reports
// progress and hears Cancel, instead of only when it ends. The same holds for the checked sums
// that one intensity near the top of the double range calls for.
TEST(Synthesis, ABlockOfManyBandsReportsProgressAndHearsCancelBeforeItEnds) {
  const TextGrid near_overflow = with_cell(many_modes(20000, 2), 5, 5, "1E307");
  for (const bool checked : {false, true}) {
    SCOPED_TRACE(checked ? "checked sums" : "fast path");
    const Tables t{many_modes(20000, 1), checked ? near_overflow : many_modes(20000, 2)};
    SynthesisInput in = input_for(t, Command::kImport2);
    in.threads = 2;
    RecordingProgress progress(2);
    EXPECT_THROW(run_synthesis(in, controls_for("1", "1", "1", "4000"), nullptr, &progress),
                 CancelledError);
    ASSERT_EQ(progress.fractions.size(), 2u);
    EXPECT_GT(progress.fractions[0], 0.0);
    EXPECT_LT(progress.fractions[1], 1.0);  // 4,001 samples make one block: it was not finished
  }
}

// Two blocks on two threads: the calling thread's block ends at once, the helper's goes on until
// it is told to stop. A Cancel said while the calling thread waits for that last block must still
// reach the helper (a window could not answer its Cancel button while the calling thread waits).
TEST(Synthesis, CancelIsHeardWhileTheCallingThreadWaitsForAHelpersLastBlock) {
  const std::thread::id caller = std::this_thread::get_id();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::atomic<bool> helper_started{false};
  std::atomic<bool> helper_stopped{false};
  auto work = [&](std::size_t, const BlockPause& pause) {
    if (std::this_thread::get_id() == caller) {
      while (!helper_started && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return;
    }
    helper_started = true;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!pause(0.5)) {
        helper_stopped = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  RecordingProgress progress(2);
  ProgressMeter meter(&progress);
  EXPECT_THROW(run_blocks(2, 2, work, &meter), CancelledError);
  EXPECT_TRUE(helper_stopped);
  EXPECT_EQ(progress.fractions.size(), 2u);
}

enum class Kind { kConversion, kFloat, kOther };

struct ErrorCase {
  const char* what;
  Tables tables;
  Command run;
  std::function<void(Controls&)> set;
  Kind kind;
  std::string message;
};

// Each failure names what is wrong, and when several inputs are wrong the one reported is the one
// the sums meet first: data range, grid, Xmin/Xmax, then the bands in table order, each band's
// cells before its line shape, the widths at the first band, Edit1/Edit2 at the first band of
// spectrum 2.
TEST(Synthesis, ErrorsNameTheFirstFaultMet) {
  const auto t = default_tables();
  const auto raman = default_tables(kRaman);
  const auto none = [](Controls&) {};
  const std::string nan = " is not a valid floating point value";
  // Bands at 100, 150 and 200 on a grid of 1000 intervals from 90 to 210: the one at 150 lies
  // exactly on sample 500.
  const auto on_grid = make_table(kIr, {{"100", "1"}, {"150", "2"}, {"200", "3"}});
  const std::string zero_on_centre =
      "table 1, row 2: Invalid floating point operation (0/0): the Lorentzian width "
      "broadening_lztn is 0 and a sample lies exactly on a band centre";
  const auto lorentz0 = [](Controls& c) {
    c.broadening_lztn = "0";
    c.npoints.text = "1000";
  };
  // Three bands of 1E308 at 500 cm-1 exceed double at the third (row 4); row 5's weight is bad.
  const auto heavy = make_table(
      kIr, {{"100", "1"}, {"500", "1E308"}, {"500", "1E308"}, {"500", "1E308"}, {"900", "abc"}});
  const ErrorCase cases[] = {
      {"no mode rows",
       {make_table(kIr, {}), TextGrid(1)},
       Command::kImport1,
       none,
       Kind::kConversion,
       "table 1, row 1, Frequencies: ''" + nan},
      {"redraw after reset",
       {TextGrid(5), TextGrid(5)},
       Command::kRedraw1,
       none,
       Kind::kConversion,
       "table 1, row 1, column 1: ''" + nan},
      {"bad frequency in table 2",
       {t.table1, with_cell(t.table2, 1, 7, "********")},
       Command::kRedraw2,
       none,
       Kind::kConversion,
       "table 2, row 7, Frequencies: '********'" + nan},
      {"bad Raman activity",
       {with_cell(raman.table1, 5, 3, "abc"), raman.table2},
       Command::kImport2,
       none,
       Kind::kConversion,
       "table 1, row 3, Raman Activ: 'abc'" + nan},
      {"table 1 before table 2",
       {with_cell(t.table1, 5, 4, "x1"), with_cell(t.table2, 5, 1, "x2")},
       Command::kRedraw2,
       none,
       Kind::kConversion,
       "table 1, row 4, IR Inten: 'x1'" + nan},
      {"cells of the first band before the widths",
       {with_cell(t.table1, 5, 1, "x1"), t.table2},
       Command::kImport2,
       [](Controls& c) { c.broadening_factor = "zz"; },
       Kind::kConversion,
       "table 1, row 1, IR Inten: 'x1'" + nan},
      {"unreadable width", t, Command::kImport2, [](Controls& c) { c.broadening_factor = "zz"; },
       Kind::kConversion, "broadening_factor: 'zz'" + nan},
      {"zero Gaussian width at the first band, whatever the shape",
       {with_cell(t.table1, 5, 3, "x3"), t.table2},
       Command::kImport2,
       [](Controls& c) { c.broadening_factor = "0"; },
       Kind::kFloat,
       "Division by zero: the Gaussian width broadening_factor is 0"},
      {"Gaussian exponent beyond double", t, Command::kImport1,
       [](Controls& c) {
         c.broadening_factor = "1E-200";
         c.function_selection.text = "0";
       },
       Kind::kFloat,
       "Floating point overflow in the Gaussian exponent: a band is too far from the samples for "
       "the width broadening_factor"},
      {"selector outside the shapes", t, Command::kImport1,
       [](Controls& c) { c.function_selection.text = "33"; }, Kind::kOther,
       "function_selection: 33 is no line shape (0 Gauss, 1 Lorentz, 2 mixed)"},
      {"Edit1", t, Command::kImport2, [](Controls& c) { c.Edit1 = "1.0.0"; }, Kind::kConversion,
       "Edit1: '1.0.0'" + nan},
      {"Edit2", t, Command::kRedraw2, [](Controls& c) { c.Edit2 = ""; }, Kind::kConversion,
       "Edit2: ''" + nan},
      {"Edit1 after the cells of the first band of table 2",
       {t.table1, with_cell(t.table2, 5, 1, "w")},
       Command::kImport2,
       [](Controls& c) { c.Edit1 = "e1"; },
       Kind::kConversion,
       "table 2, row 1, IR Inten: 'w'" + nan},
      {"Xmin", t, Command::kRedraw2, [](Controls& c) { c.Xmin = "abc"; }, Kind::kConversion,
       "Xmin: 'abc'" + nan},
      {"Xmax before any band",
       {with_cell(t.table1, 5, 2, "x"), t.table2},
       Command::kRedraw2,
       [](Controls& c) { c.Xmax = ""; },
       Kind::kConversion,
       "Xmax: ''" + nan},
      {"no sample interval before Xmin", t, Command::kRedraw2,
       [](Controls& c) {
         c.npoints.text = "0";
         c.Xmin = "abc";
       },
       Kind::kOther, "npoints: 0 sample intervals; at least 1 is needed for a spectrum"},
      {"negative sample count", t, Command::kImport1, [](Controls& c) { c.npoints.text = "-5"; },
       Kind::kOther, "npoints: -5 sample intervals; at least 1 is needed for a spectrum"},
      {"zero Lorentzian width on a sample",
       {on_grid, TextGrid(1)},
       Command::kImport1,
       lorentz0,
       Kind::kFloat,
       zero_on_centre},
      {"zero Lorentzian width on a sample before a bad cell",
       {with_cell(on_grid, 5, 3, "bad"), TextGrid(1)},
       Command::kImport1,
       lorentz0,
       Kind::kFloat,
       zero_on_centre},
      {"sum beyond double before a later bad cell",
       {heavy, TextGrid(1)},
       Command::kImport1,
       [](Controls& c) { c.npoints.text = "6000"; },
       Kind::kFloat,
       "table 1, row 4: Floating point overflow: spectrum 1 exceeds the range of double"},
      // The factor's term alone is beyond double: the factor is named, not the first band.
      {"difference beyond double", t, Command::kImport2,
       [](Controls& c) {
         c.Edit1 = "1E306";
         c.SpinEdit2.text = "100000";
       },
       Kind::kFloat,
       "Edit1: Floating point overflow: this factor times the scaling of 100000 % times spectrum "
       "1 exceeds the range of double in the difference spectrum"},
      {"difference beyond double by the factor of spectrum 2", t, Command::kImport2,
       [](Controls& c) { c.Edit2 = "-1E308"; }, Kind::kFloat,
       "Edit2: Floating point overflow: this factor times the scaling of 80 % times spectrum 2 "
       "exceeds the range of double in the difference spectrum"},
      // The difference of identical spectra ends at 0, but on the way, with only the first band
      // of spectrum 2 in, it is too large.
      {"difference beyond double on the way",
       {t.table1, t.table1},
       Command::kImport2,
       [](Controls& c) {
         c.Edit1 = "1E306";
         c.Edit2 = "-1E306";
         c.SpinEdit2.text = "100000";
       },
       Kind::kFloat,
       "Edit1: Floating point overflow: this factor times the scaling of 100000 % times spectrum "
       "1 exceeds the range of double in the difference spectrum"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    Controls controls;
    controls.Xmin = "500";
    controls.Xmax = "2500";
    c.set(controls);
    Spectra out;
    SynthesisTexts texts{"old", "old"};
    try {
      synthesize(input_for(c.tables, c.run), controls, out, texts, nullptr);
      ADD_FAILURE() << "no error";
    } catch (const ConversionError& e) {
      EXPECT_EQ(c.kind, Kind::kConversion);
      EXPECT_EQ(e.what(), c.message);
    } catch (const FloatError& e) {
      EXPECT_EQ(c.kind, Kind::kFloat);
      EXPECT_EQ(e.what(), c.message);
    } catch (const AppError& e) {
      EXPECT_EQ(c.kind, Kind::kOther);
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_EQ(texts.Xmin, "old");
  }
}

// What is not met is not read: one spectrum never reads Edit1 or Edit2, an import never Xmin.
TEST(Synthesis, InputsThatAreNotMetDoNotFail) {
  const Tables t = default_tables();
  // 6001 intervals: with 6000 the first and last band would lie exactly on samples.
  Controls c = controls_for("1", "1", "1", "6001");
  c.Edit1 = "x";
  c.Edit2 = "y";
  c.Xmin = "z";
  EXPECT_NO_THROW(run_synthesis(input_for(t, Command::kImport1), c));
  c.broadening_lztn = "0";  // zero width, no sample on a band: zero everywhere, no error
  const Spectra s = run_synthesis(input_for(t, Command::kImport1), c);
  for (double y : s.y_calc) ASSERT_EQ(y, 0.0);
}

}  // namespace
}  // namespace vibspec
