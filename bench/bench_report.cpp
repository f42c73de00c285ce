// Saving the report of a 10-million-sample synthesis, beside its floor measured in the same
// process: the same 40 million numbers formatted by std::to_chars into memory, plus writing as
// many bytes as the report holds to the same disk in 1 MiB pieces and an fsync (what
// `dd bs=1M conv=fsync` does). The floor is run with to_chars' shortest round-trip form (the
// faster one, so the stricter floor) and with its 15-significant-digit general form.
//
// Files go to $VIBSPEC_BENCH_DIR, else the current directory; each run writes some 700 MB.
// After the runs the last report is compared byte for byte with one built by the plain to_chars
// formatter that the tests check the fast one against.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/controls.h"
#include "core/read/num_text.h"
#include "core/save/report.h"
#include "core/workspace.h"
#include "support/reference_number_text.h"

namespace {

using vibspec::Controls;
using vibspec::Workspace;

constexpr std::size_t kIntervals = 10'000'000;

std::string bench_dir() {
  const char* dir = std::getenv("VIBSPEC_BENCH_DIR");
  return dir != nullptr ? dir : ".";
}

std::string report_path() { return bench_dir() + "/bench_report.txt"; }

// Two spectra of a few bands each on the grid 0..4000 cm-1, so that every sample is written.
Workspace& workspace() {
  static Workspace ws = [] {
    Workspace w;
    w.FileDum[1] = "/data/dvb_ir.g09.out";
    w.FileDum[2] = "/data/dvb_ir.g16.out";
    auto& s = w.spectra;
    const std::size_t n = kIntervals + 1;
    s.x_calc.resize(n);
    s.y_calc.resize(n);
    s.y2_calc.resize(n);
    s.y3_calc.resize(n);
    const double bands[][2] = {{450, 12}, {1180, 40}, {1610, 95}, {2950, 30}, {3080, 22}};
    for (std::size_t i = 0; i < n; ++i) {
      const double x = static_cast<double>(static_cast<long double>(i) * 4000.0L / kIntervals);
      double y = 0, y2 = 0;
      for (const auto& band : bands) {
        const double d1 = (x - band[0]) / 5.0;
        const double d2 = (x - band[0] - 7.5) / 6.0;
        y += band[1] / (1 + d1 * d1);
        y2 += band[1] * 0.9 / (1 + d2 * d2);
      }
      s.x_calc[i] = x;
      s.y_calc[i] = y;
      s.y2_calc[i] = y2;
      s.y3_calc[i] = static_cast<double>(0.8L * y + -0.8L * y2);
    }
    for (vibspec::TextGrid* grid : {&w.StringGrid1, &w.StringGrid2}) {
      grid->set_row_count(101);
      for (int row = 1; row <= 100; ++row) {
        grid->set_cell(0, row, std::to_string(row));
        grid->set_cell(1, row, std::to_string(30 * row) + ".1234");
        grid->set_cell(5, row, "12.3456");
      }
    }
    return w;
  }();
  return ws;
}

std::uintmax_t g_report_bytes = 0;

void BM_WriteReport(benchmark::State& state) {
  const Workspace& ws = workspace();
  const Controls controls;
  for (auto _ : state) vibspec::write_report(report_path(), ws, controls, nullptr);
  g_report_bytes = std::filesystem::file_size(report_path());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_report_bytes));
}

// Writes bytes from buffer (cycled) to a new file beside the report and syncs it, like dd.
void dd_like(const std::vector<char>& buffer, std::uintmax_t bytes) {
  const std::string path = bench_dir() + "/bench_floor.bin";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  while (bytes > 0) {
    const std::size_t n = std::min<std::uintmax_t>(bytes, buffer.size());
    if (::write(fd, buffer.data(), n) != static_cast<ssize_t>(n)) std::abort();
    bytes -= n;
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) std::abort();
  ::unlink(path.c_str());
}

template <typename Format>
void floor_run(benchmark::State& state, Format format) {
  const auto& s = workspace().spectra;
  if (g_report_bytes == 0) {
    vibspec::write_report(report_path(), workspace(), Controls{}, nullptr);
    g_report_bytes = std::filesystem::file_size(report_path());
  }
  std::vector<char> buffer(1 << 20);
  double format_seconds = 0, disk_seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    char* p = buffer.data();
    char* const refill = buffer.data() + buffer.size() - 128;
    for (std::size_t i = 0; i < s.x_calc.size(); ++i) {
      p = format(p, s.x_calc[i]);
      p = format(p, s.y_calc[i]);
      p = format(p, s.y2_calc[i]);
      p = format(p, s.y3_calc[i]);
      if (p > refill) p = buffer.data();
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
    const auto t1 = std::chrono::steady_clock::now();
    dd_like(buffer, g_report_bytes);
    const auto t2 = std::chrono::steady_clock::now();
    format_seconds += std::chrono::duration<double>(t1 - t0).count();
    disk_seconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["format_s"] = format_seconds / static_cast<double>(state.iterations());
  state.counters["disk_s"] = disk_seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_report_bytes));
}

void BM_FloorToCharsShortest(benchmark::State& state) {
  floor_run(state, [](char* p, double v) { return std::to_chars(p, p + 64, v).ptr; });
}

void BM_FloorToChars15Digits(benchmark::State& state) {
  floor_run(state, [](char* p, double v) {
    return std::to_chars(p, p + 64, v, std::chars_format::general, 15).ptr;
  });
}

// For the breakdown: the report's own formatter over the same numbers, into memory only.
void BM_FormatOnlyWriteNumberText(benchmark::State& state) {
  const auto& s = workspace().spectra;
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    char* p = buffer.data();
    char* const refill = buffer.data() + buffer.size() - 256;
    for (std::size_t i = 0; i < s.x_calc.size(); ++i) {
      p = vibspec::write_number_text(p, s.x_calc[i], '.');
      p = vibspec::write_number_text(p, s.y_calc[i], '.');
      p = vibspec::write_number_text(p, s.y2_calc[i], '.');
      p = vibspec::write_number_text(p, s.y3_calc[i], '.');
      if (p > refill) p = buffer.data();
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}

#define REPORT_BENCH(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime()
REPORT_BENCH(BM_WriteReport);
REPORT_BENCH(BM_FloorToCharsShortest);
REPORT_BENCH(BM_FloorToChars15Digits);
REPORT_BENCH(BM_FormatOnlyWriteNumberText);

// Prints the usual table, then the report's median against each floor's median.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto report = medians_.find("BM_WriteReport");
    if (report == medians_.end()) return;
    for (const auto& [name, median] : medians_) {
      if (name.rfind("BM_Floor", 0) == 0) {
        std::printf("report / %s: %.0f ms / %.0f ms = %.2f\n", name.c_str(), report->second, median,
                    report->second / median);
      }
    }
  }

 private:
  std::map<std::string, double> medians_;
};

// Rebuilds the report piece by piece with the plain formatter and compares it with the file.
bool same_as_plain_path() {
  const Workspace& ws = workspace();
  std::ifstream in(report_path(), std::ios::binary);
  std::string expected, actual;
  auto check = [&]() {
    actual.resize(expected.size());
    in.read(actual.data(), static_cast<std::streamsize>(expected.size()));
    const bool same =
        in.gcount() == static_cast<std::streamsize>(expected.size()) && actual == expected;
    expected.clear();
    return same;
  };
  auto text = [&](double v) { return vibspec::testing::reference_number_text(v, '.'); };
  expected =
      "Calculated using the following two Gaussian log files.\r\nFirst  File: " + ws.FileDum[1] +
      "   Scaling Factor (sf1) = " + text(0.8) + "\r\nSecond File: " + ws.FileDum[2] +
      "   Scaling Factor (sf2) = " + text(-0.8) +
      "\r\nSubtraction = sf1*Spectrum(1) + sf2*Spectrum(2)\r\n"
      "Wavenumber (cm-1)\tSpectrum(1)\tSpectrum(2)\tSubtraction\r\n";
  if (!check()) return false;
  const auto& s = ws.spectra;
  for (std::size_t i = 0; i < s.x_calc.size(); ++i) {
    expected += text(s.x_calc[i]) + '\t' + text(s.y_calc[i]) + '\t' + text(s.y2_calc[i]) + '\t' +
                text(s.y3_calc[i]) + "\r\n";
    if (expected.size() > (1 << 16) && !check()) return false;
  }
  for (std::size_t t = 1; t <= 2; ++t) {
    expected +=
        "\r\n\r\n\r\nComputed vibrational frequencies taken from: " + ws.FileDum[t] + "\r\n\r\n";
    const vibspec::TextGrid& grid = t == 1 ? ws.StringGrid1 : ws.StringGrid2;
    for (int row = 0; row < grid.row_count(); ++row) {
      for (int col = 0; col < vibspec::TextGrid::kColumns; ++col) {
        expected.append(grid.cell(col, row)).append(col < 7 ? "\t" : "\r\n");
      }
    }
  }
  return check() && in.peek() == std::char_traits<char>::eof();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (std::filesystem::exists(report_path())) {
    std::printf("report byte-identical to the plain formatter path: %s\n",
                same_as_plain_path() ? "yes" : "NO");
    std::filesystem::remove(report_path());
  }
  benchmark::Shutdown();
  return 0;
}
