// Reading a large frequency output, beside `wc -l` on the same file in the same run: Gaussian
// outputs of three shapes (a real output repeated, nothing but mode blocks, a million modes) and
// a real output of each other program repeated to about 100 MB; and what taking the lines alone
// costs, through the line reader they all share.
// The BM_First* runs time one import only: run each alone in a fresh process
// (--benchmark_filter=BM_FirstReadBlocksOnly) to see the first import of a session, when no table
// has given memory back yet.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/read/freq_reader.h"
#include "core/read/line_reader.h"
#include "core/read/program_reader.h"
#include "support/output_generator.h"

namespace {

// A real output (divinylbenzene, a Gaussian 09 Raman run: 54 modes in 147 kB) repeated to
// about 100 MB, so that the mode blocks stand among the rest of an output as they do in life;
// and a file of nothing but mode blocks (135,000 modes in 100 MB), the worst case for the table.
std::string make_file(const std::string& name, const std::string& unit) {
  if (unit.empty()) {
    std::fprintf(stderr, "nothing to repeat for %s (no real outputs at %s?)\n", name.c_str(),
                 VIBSPEC_TESTDATA);
    std::exit(1);
  }
  const std::string p = (std::filesystem::temp_directory_path() / name).string();
  if (!std::filesystem::exists(p) || std::filesystem::file_size(p) < (100u << 20)) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < (100u << 20); written += unit.size()) out << unit;
  }
  return p;
}

const std::string& real_output() {
  static const std::string path = [] {
    std::ifstream in(std::string(VIBSPEC_TESTDATA) + "/dvb_raman.g09.out", std::ios::binary);
    const std::string unit((std::istreambuf_iterator<char>(in)), {});
    return make_file("vibspec-bench-dvb-100MB.out", unit);
  }();
  return path;
}

const std::string& blocks_only() {
  static const std::string path = [] {
    std::string unit;
    for (int mode = 1; mode <= 300; mode += 3) unit += vibspec::testing::mode_group(mode, 20);
    return make_file("vibspec-bench-blocks-100MB.out", unit);
  }();
  return path;
}

// One Gaussian listing of 1,000,002 modes with one atom line each (272 MB).
const std::string& million_modes() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / "vibspec-bench-million-modes.out").string();
    if (!std::filesystem::exists(p) || std::filesystem::file_size(p) < (250u << 20)) {
      if (!vibspec::testing::write_output(p, 1000002, 1)) std::exit(1);
    }
    return p;
  }();
  return path;
}

// A real output of another program, repeated to about 100 MB: a listing every few hundred kB.
const std::string& program_output(int which) {
  static const char* const files[] = {"ORCA/ORCA6.0/dvb_ir.out",
                                      "QChem/QChem5.4/dvb_ir.out",
                                      "NWChem/NWChem7.0/dvb_ir.out",
                                      "Psi4/Psi4-1.7/dvb_ir_rks.out",
                                      "GAMESS/GAMESS-US2018/dvb_ir.out",
                                      "Molpro/Molpro2018/dvb_ir.out",
                                      "Turbomole/Turbomole5.9/dvb_ir/aoforce.out"};
  static std::string paths[std::size(files)];
  std::string& path = paths[which];
  if (path.empty()) {
    std::ifstream in(std::string(VIBSPEC_TESTDATA) + "/programs/" + files[which], std::ios::binary);
    const std::string unit((std::istreambuf_iterator<char>(in)), {});
    path = make_file("vibspec-bench-program-" + std::to_string(which) + "-100MB.out", unit);
  }
  return path;
}

void read_file(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    auto table = vibspec::read_frequency_output(path, vibspec::kRaman);
    benchmark::DoNotOptimize(table.n_freq);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

// What the lines cost before any reader looks at them: every line of the file taken through the
// line reader that all readers share, and nothing done with it.
void take_lines(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    vibspec::LineReader reader(path);
    std::string_view line;
    long long lines = 0;
    while (reader.next(line)) ++lines;
    benchmark::DoNotOptimize(lines);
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

void BM_FirstReadBlocksOnly(benchmark::State& state) { read_file(state, blocks_only()); }
void BM_ReadRealOutput(benchmark::State& state) { read_file(state, real_output()); }
void BM_WcRealOutput(benchmark::State& state) { count_lines(state, real_output()); }
void BM_LinesRealOutput(benchmark::State& state) { take_lines(state, real_output()); }
void BM_ReadBlocksOnly(benchmark::State& state) { read_file(state, blocks_only()); }
void BM_WcBlocksOnly(benchmark::State& state) { count_lines(state, blocks_only()); }
void BM_LinesBlocksOnly(benchmark::State& state) { take_lines(state, blocks_only()); }
void BM_ReadMillionModes(benchmark::State& state) { read_file(state, million_modes()); }
void BM_WcMillionModes(benchmark::State& state) { count_lines(state, million_modes()); }
void BM_LinesMillionModes(benchmark::State& state) { take_lines(state, million_modes()); }
// 0 ORCA 6, 1 Q-Chem 5.4, 2 NWChem 7, 3 Psi4 1.7, 4 GAMESS-US 2018, 5 Molpro 2018, 6 Turbomole.
void BM_ReadProgram(benchmark::State& state) {
  const std::string& path = program_output(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto table = vibspec::read_program_output(path, vibspec::kIr, std::nullopt);
    benchmark::DoNotOptimize(table.n_freq);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}
void BM_WcProgram(benchmark::State& state) {
  count_lines(state, program_output(static_cast<int>(state.range(0))));
}
void BM_LinesProgram(benchmark::State& state) {
  take_lines(state, program_output(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_FirstReadBlocksOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReadRealOutput)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_WcRealOutput)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_LinesRealOutput)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ReadBlocksOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_WcBlocksOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_LinesBlocksOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ReadMillionModes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_WcMillionModes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_LinesMillionModes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_ReadProgram)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WcProgram)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LinesProgram)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
