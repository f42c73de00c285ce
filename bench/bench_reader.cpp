// Reading a large Gaussian frequency output, beside `wc -l` on the same file in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/freq_reader.h"

namespace {

// A realistic mode group of a Raman run: the header lines, the seven value lines and the
// displacements of 20 atoms, about 2.3 kB.
std::string block(int first_mode) {
  char line[256];
  std::string text;
  std::snprintf(line, sizeof line, "%23d%23d%23d\n", first_mode, first_mode + 1, first_mode + 2);
  text += line;
  text += "                     AG                     BU                     AG\n";
  const char* labels[] = {"Frequencies --", "Red. masses --", "Frc consts  --", "IR Inten    --",
                          "Raman Activ --", "Depolar (P) --", "Depolar (U) --"};
  for (const char* label : labels) {
    std::snprintf(line, sizeof line, " %s %11.4f %22.4f %22.4f\n", label, 100.0 + first_mode,
                  200.5 + first_mode, 300.25 + first_mode);
    text += line;
  }
  text += "  Atom  AN      X      Y      Z        X      Y      Z        X      Y      Z\n";
  for (int atom = 1; atom <= 20; ++atom) {
    std::snprintf(line, sizeof line, "%6d%4d%9.2f%7.2f%7.2f%9.2f%7.2f%7.2f%9.2f%7.2f%7.2f\n", atom,
                  6, 0.01, -0.02, 0.03, 0.04, -0.05, 0.06, 0.07, 0.08, -0.09);
    text += line;
  }
  return text;
}

const std::string& big_output() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / "vibspec-bench-100MB.out").string();
    if (!std::filesystem::exists(p) || std::filesystem::file_size(p) < (100u << 20)) {
      std::ofstream out(p, std::ios::binary | std::ios::trunc);
      std::size_t written = 0;
      for (int mode = 1; written < (100u << 20); mode += 3) {
        const std::string b = block(mode);
        out << b;
        written += b.size();
      }
    }
    return p;
  }();
  return path;
}

void BM_ReadFrequencyOutput(benchmark::State& state) {
  const std::string& path = big_output();
  for (auto _ : state) {
    auto table = vibspec::read_frequency_output(path, vibspec::kRaman);
    benchmark::DoNotOptimize(table.n_freq);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadFrequencyOutput)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The floor: counting the lines of the same file with wc.
void BM_WcLines(benchmark::State& state) {
  const std::string command = "wc -l < " + big_output();
  for (auto _ : state) {
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    }
    ::pclose(pipe);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(big_output())));
}
BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
