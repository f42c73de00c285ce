// Synthesis against its arithmetic floor: the same long double formula summed over the same grid
// and rows by a bare loop in blocks on the same number of threads, with nothing else (no
// conversions, no difference, no y range, no skipping). The Gaussian also runs with its zero
// tails computed, to show what skipping them saves.
//
// Run with e.g. --benchmark_filter=20000 for the default load only, or /1000000/ for the
// error-order engine beside the fast path. The 10,000,000-sample cases take seconds to a minute
// each: the fast ones run three times, the slow ones (Gaussian without the skip, its floor, sigma
// 100) once. CPU time is that of all threads of the process, the figure to compare on a busy
// machine. The mixed shape's floor is the Lorentzian's plus the Gaussian part near each band:
// what its formula needs at the least.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/controls.h"
#include "core/read/num_text.h"
#include "core/spectrum/line_shape.h"
#include "core/spectrum/synthesis.h"
#include "core/text_grid.h"
#include "core/workspace.h"

namespace vibspec {
namespace {

constexpr int kModes = 100;
constexpr std::size_t kBlock = 4096;

// Two spectra of 100 modes each, spread like those of a mid-sized organic molecule: skeletal
// modes from 40 cm-1, a crowded fingerprint region, C-H stretches near 3000 cm-1.
TextGrid make_table(std::uint32_t seed, double shift) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> fingerprint(40.0, 1700.0);
  std::uniform_real_distribution<double> stretch(2850.0, 3250.0);
  std::uniform_real_distribution<double> intensity(0.05, 250.0);
  std::vector<double> freqs;
  for (int k = 0; k < kModes; ++k) {
    freqs.push_back(k < 85 ? fingerprint(random) : stretch(random));
  }
  std::sort(freqs.begin(), freqs.end());
  TextGrid grid(kModes + 1);
  grid.set_cell(1, 0, "Frequencies");
  grid.set_cell(5, 0, "IR Inten");
  for (int k = 0; k < kModes; ++k) {
    grid.set_cell(0, k + 1, std::to_string(k + 1));
    grid.set_cell(
        1, k + 1,
        number_to_text(std::round((freqs[static_cast<std::size_t>(k)] + shift) * 1e4) / 1e4, '.'));
    grid.set_cell(5, k + 1, number_to_text(std::round(intensity(random) * 1e4) / 1e4, '.'));
  }
  return grid;
}

struct Load {
  TextGrid table1 = make_table(11, 0.0);
  TextGrid table2 = make_table(12, 7.5);
};

const Load& load() {
  static const Load instance;
  return instance;
}

// Both widths sigma, unless a Lorentzian width of its own is given.
Controls controls_for(int shape, double sigma, int n, double fwhm = 0) {
  Controls c;
  c.function_selection.text = std::to_string(shape);
  c.broadening_factor = number_to_text(sigma, '.');
  c.broadening_lztn = number_to_text(fwhm != 0 ? fwhm : sigma, '.');
  c.npoints.text = std::to_string(n);
  return c;
}

SynthesisInput input_for(bool skip) {
  SynthesisInput in{load().table1, load().table2, 2, kModes, SynthesisVariant::kImport, '.'};
  in.skip_gaussian_tails = skip;
  return in;
}

void synthesis(benchmark::State& state, int shape, double sigma, int n, bool skip, double fwhm) {
  const Controls c = controls_for(shape, sigma, n, fwhm);
  const SynthesisInput in = input_for(skip);
  Spectra out;
  SynthesisTexts texts;
  synthesize(in, c, out, texts, nullptr);  // the buffers, as a command finds them after the first
  for (auto _ : state) {
    synthesize(in, c, out, texts, nullptr);
    benchmark::DoNotOptimize(out.y3_calc.data());
  }
  state.counters["threads"] = std::max(1u, std::thread::hardware_concurrency());
}

struct FloorBand {
  long double pkpos, inten;
};

// One spectrum's bands added over samples i0..i1 with nothing but the formula.
template <int kShape>
void floor_sum(const double* x, double* y, const std::vector<FloorBand>& bands, std::size_t i0,
               std::size_t i1, long double sigma) {
  const long double s = sigma;
  const long double factor = 1.0L / (std::sqrt(2.0L * std::numbers::pi_v<long double>) / s);
  const long double numerator = s / std::numbers::pi_v<long double> / 2.0L;
  const long double half_squared = (s / 2.0L) * (s / 2.0L);
  for (const FloorBand& b : bands) {
    const long double p = b.pkpos;
    const long double w = b.inten;
    for (std::size_t i = i0; i < i1; ++i) {
      const long double d = static_cast<long double>(x[i]) - p;
      double g;
      if constexpr (kShape == 0) {
        const double value = static_cast<double>(d * d / 2.0L / s / s);
        g = static_cast<double>(exp_extended(-static_cast<long double>(value)) * factor);
      } else {
        g = static_cast<double>(numerator / (d * d + half_squared));
      }
      y[i] = static_cast<double>(static_cast<long double>(g) * w + y[i]);
    }
  }
}

// The mixed shape of equal shares: the Lorentzian at half the intensity over the whole block,
// the mixed formula within the Gaussian's cutoff, split by index as a bare loop would.
void floor_mixed(const double* x, double* y, std::size_t samples,
                 const std::vector<FloorBand>& bands, std::size_t i0, std::size_t i1,
                 long double sigma, long double cutoff) {
  const long double s = sigma;
  const long double factor = 1.0L / (std::sqrt(2.0L * std::numbers::pi_v<long double>) / s);
  const long double numerator = s / std::numbers::pi_v<long double> / 2.0L;
  const long double half_squared = (s / 2.0L) * (s / 2.0L);
  for (const FloorBand& b : bands) {
    const long double p = b.pkpos;
    const long double w = b.inten;
    const long double half_w = w / 2.0L;
    auto lorentz = [&](std::size_t i) {
      const long double d = static_cast<long double>(x[i]) - p;
      return static_cast<double>(numerator / (d * d + half_squared));
    };
    auto tail = [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; ++i) {
        y[i] = static_cast<double>(static_cast<long double>(lorentz(i)) * half_w + y[i]);
      }
    };
    const std::size_t lo = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::lower_bound(x, x + samples, static_cast<double>(p - cutoff)) -
                                 x),
        i0, i1);
    const std::size_t hi = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::lower_bound(x, x + samples, static_cast<double>(p + cutoff)) -
                                 x),
        lo, i1);
    tail(i0, lo);
    for (std::size_t i = lo; i < hi; ++i) {
      const long double d = static_cast<long double>(x[i]) - p;
      const double value = static_cast<double>(d * d / 2.0L / s / s);
      const double e = static_cast<double>(exp_extended(-static_cast<long double>(value)) * factor);
      const double g = static_cast<double>((static_cast<long double>(e) + lorentz(i)) / 2.0L);
      y[i] = static_cast<double>(static_cast<long double>(g) * w + y[i]);
    }
    tail(hi, i1);
  }
}

// The bare loop: the grid and bands as the synthesis has them, then for every block each band's
// line shape times its intensity added in long double, nothing else.
void floor_loop(benchmark::State& state, int shape, double sigma, int n) {
  const Controls c = controls_for(shape, sigma, n);
  Spectra grid;
  SynthesisTexts texts;
  synthesize(input_for(true), c, grid, texts, nullptr);
  const double* x = grid.x_calc.data();
  const std::size_t samples = grid.x_calc.size();
  std::vector<FloorBand> bands1, bands2;
  for (int r = 1; r <= kModes; ++r) {
    bands1.push_back({text_to_number(load().table1.cell(1, r), '.'),
                      text_to_number(load().table1.cell(5, r), '.')});
    bands2.push_back({text_to_number(load().table2.cell(1, r), '.'),
                      text_to_number(load().table2.cell(5, r), '.')});
  }
  std::vector<double> y1(samples), y2(samples);
  const long double cutoff = LineShape(line_shape_params(c, '.')).gauss_cutoff();
  const std::size_t blocks = (samples + kBlock - 1) / kBlock;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  auto work = [&](unsigned t) {
    for (std::size_t b = t; b < blocks; b += threads) {
      const std::size_t i0 = b * kBlock;
      const std::size_t i1 = std::min(i0 + kBlock, samples);
      std::fill(y1.data() + i0, y1.data() + i1, 0.0);
      std::fill(y2.data() + i0, y2.data() + i1, 0.0);
      if (shape == 0) {
        floor_sum<0>(x, y1.data(), bands1, i0, i1, sigma);
        floor_sum<0>(x, y2.data(), bands2, i0, i1, sigma);
      } else if (shape == 2) {
        floor_mixed(x, y1.data(), samples, bands1, i0, i1, sigma, cutoff);
        floor_mixed(x, y2.data(), samples, bands2, i0, i1, sigma, cutoff);
      } else {
        floor_sum<1>(x, y1.data(), bands1, i0, i1, sigma);
        floor_sum<1>(x, y2.data(), bands2, i0, i1, sigma);
      }
    }
  };
  for (auto _ : state) {
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (auto& th : pool) th.join();
    benchmark::DoNotOptimize(y1.data());
    benchmark::DoNotOptimize(y2.data());
  }
  state.counters["threads"] = threads;
}

void register_all() {
  struct Case {
    const char* name;
    int shape;
    double sigma;
    int n;
    bool floor;
    bool no_skip;
  };
  const Case cases[] = {
      {"lorentz/fwhm1/20000", 1, 1, 20000, true, false},
      {"gauss/sigma1/20000", 0, 1, 20000, true, true},
      {"mixed/width1/20000", 2, 1, 20000, true, false},
      {"lorentz/fwhm1/10000000", 1, 1, 10000000, true, false},
      {"mixed/width1/10000000", 2, 1, 10000000, true, false},
      {"gauss/sigma1/10000000", 0, 1, 10000000, true, true},
      {"gauss/sigma10/10000000", 0, 10, 10000000, true, true},
      {"gauss/sigma100/10000000", 0, 100, 10000000, true, false},
  };
  // A Lorentzian of width 1E-300 peaks near 6E299 per unit intensity: the bound of the sums
  // passes the safe magnitude, and the error-order engine runs although nothing fails. Beside it
  // the same load with the fast path.
  for (double fwhm : {1.0, 1e-300}) {
    const std::string name = "synthesis/lorentz/fwhm" + number_to_text(fwhm, '.') + "/1000000";
    benchmark::RegisterBenchmark(name.c_str(), synthesis, 1, 1.0, 1000000, true, fwhm)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  for (const Case& c : cases) {
    const bool large = c.n > 100000;
    auto tune = [&](benchmark::internal::Benchmark* b, bool slow) {
      b->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
      if (large) {
        b->Iterations(1)->Repetitions(slow ? 1 : 3)->ReportAggregatesOnly(!slow);
      } else {
        b->Repetitions(5)->ReportAggregatesOnly(true);
      }
    };
    tune(benchmark::RegisterBenchmark((std::string("synthesis/") + c.name).c_str(), synthesis,
                                      c.shape, c.sigma, c.n, true, 0.0),
         c.shape == 0 && c.sigma >= 100);
    if (c.no_skip) {
      tune(benchmark::RegisterBenchmark((std::string("synthesis_no_skip/") + c.name).c_str(),
                                        synthesis, c.shape, c.sigma, c.n, false, 0.0),
           true);
    }
    if (c.floor) {
      tune(benchmark::RegisterBenchmark((std::string("floor/") + c.name).c_str(), floor_loop,
                                        c.shape, c.sigma, c.n),
           c.shape == 0);
    }
  }
}

}  // namespace
}  // namespace vibspec

int main(int argc, char** argv) {
  vibspec::register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
