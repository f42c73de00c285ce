// Reading measured spectra of 1,000,000 points, beside `wc -l` on the same file in the same run:
// JCAMP-DX in AFFN (integers, ten to a line, as most instruments write), in DIFDUP (the most
// compressed form) and as two-column CSV with decimals.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/read/measured_spectrum.h"

namespace {

constexpr int kPoints = 1'000'000;

// A smooth spectrum with bands and a little noise, as integers of a few digits.
std::vector<long> ordinates() {
  std::vector<long> y(kPoints);
  unsigned noise = 12345;
  for (int i = 0; i < kPoints; ++i) {
    noise = noise * 1103515245u + 12345u;
    const double x = i * 0.0035;
    y[static_cast<std::size_t>(i)] =
        std::lround(20000 + 15000 * std::exp(-std::pow(std::fmod(x, 300) - 150, 2) / 50) +
                    static_cast<double>((noise >> 16) % 7));
  }
  return y;
}

std::string path_of(const std::string& name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

std::string header(const char* form) {
  return std::string("##TITLE= bench\n##JCAMP-DX= 4.24\n##DATA TYPE= INFRARED SPECTRUM\n") +
         "##XUNITS= 1/CM\n##YUNITS= ABSORBANCE\n##XFACTOR= 0.001\n##YFACTOR= 0.0001\n" +
         "##FIRSTX= 400\n##LASTX= " + std::to_string(400 + (kPoints - 1) * 0.0035) +
         "\n##NPOINTS= " + std::to_string(kPoints) + "\n##$FORM= " + form +
         "\n##XYDATA= (X++(Y..Y))\n";
}

// x in thousandths of cm-1, as XFACTOR 0.001 reads them.
std::string line_x(int i) { return std::to_string(std::lround((400 + i * 0.0035) * 1000)); }

const std::string& affn_file() {
  static const std::string path = [] {
    const std::string p = path_of("vibspec-bench-affn-1M.jdx");
    const std::vector<long> y = ordinates();
    std::string text = header("AFFN");
    for (int i = 0; i < kPoints; i += 10) {
      text += line_x(i);
      for (int k = i; k < i + 10 && k < kPoints; ++k) {
        text += ' ';
        text += std::to_string(y[static_cast<std::size_t>(k)]);
      }
      text += '\n';
    }
    std::ofstream(p, std::ios::binary) << text << "##END=\n";
    return p;
  }();
  return path;
}

// A number with its first digit and sign as one of the pseudo-digits in table ("@ABC.." with
// "abc.." for negatives).
std::string pseudo(long value, const char* positive, const char* negative) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  return (value < 0 ? negative[digits[0] - '1'] : positive[digits[0] - '0']) + digits.substr(1);
}

const std::string& difdup_file() {
  static const std::string path = [] {
    const std::string p = path_of("vibspec-bench-difdup-1M.jdx");
    const std::vector<long> y = ordinates();
    std::string text = header("DIFDUP");
    int i = 0;
    while (i < kPoints) {
      // A line: the abscissa, the ordinate as SQZ, then up to 40 differences as DIF with
      // repeats as DUP; the next line starts again at the last point, as the check.
      text += line_x(i) + pseudo(y[static_cast<std::size_t>(i)], "@ABCDEFGHI", "abcdefghi");
      int k = i + 1;
      for (int written = 0; written < 40 && k < kPoints; ++written) {
        const long d = y[static_cast<std::size_t>(k)] - y[static_cast<std::size_t>(k - 1)];
        int run = 1;
        while (k + run < kPoints &&
               y[static_cast<std::size_t>(k + run)] - y[static_cast<std::size_t>(k + run - 1)] ==
                   d) {
          ++run;
        }
        text += pseudo(d, "%JKLMNOPQR", "jklmnopqr");
        if (run > 1) text += pseudo(run, "?STUVWXYZs", "");
        k += run;
      }
      text += '\n';
      i = k >= kPoints ? kPoints : k - 1;
      if (k >= kPoints) break;
    }
    std::ofstream(p, std::ios::binary) << text << "##END=\n";
    return p;
  }();
  return path;
}

const std::string& csv_file() {
  static const std::string path = [] {
    const std::string p = path_of("vibspec-bench-1M.csv");
    const std::vector<long> y = ordinates();
    std::string text = "XUNITS,1/CM\nYUNITS,ABSORBANCE\n";
    char line[64];
    for (int i = 0; i < kPoints; ++i) {
      std::snprintf(line, sizeof line, "%.4f,%.6f\n", 400 + i * 0.0035,
                    static_cast<double>(y[static_cast<std::size_t>(i)]) * 1e-4);
      text += line;
    }
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }();
  return path;
}

void read_file(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    const vibspec::MeasuredSpectrum s = vibspec::read_measured_spectrum(path);
    if (s.y.size() != static_cast<std::size_t>(kPoints)) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(s.y.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

// The floor: counting the lines of the same file with wc.
void count_lines(benchmark::State& state, const std::string& path) {
  const std::string command = "wc -l < " + path;
  for (auto _ : state) {
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    }
    ::pclose(pipe);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

void BM_ReadAffn(benchmark::State& state) { read_file(state, affn_file()); }
void BM_WcAffn(benchmark::State& state) { count_lines(state, affn_file()); }
void BM_ReadDifdup(benchmark::State& state) { read_file(state, difdup_file()); }
void BM_WcDifdup(benchmark::State& state) { count_lines(state, difdup_file()); }
void BM_ReadCsv(benchmark::State& state) { read_file(state, csv_file()); }
void BM_WcCsv(benchmark::State& state) { count_lines(state, csv_file()); }
BENCHMARK(BM_ReadAffn)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_WcAffn)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ReadDifdup)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_WcDifdup)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_WcCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
