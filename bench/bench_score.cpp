// Scoring a computed spectrum against a measured one, beside its floor, and the cost of a fit.
//
// score/N scores a computed spectrum of 10,000,000 samples against a measured trace of N points:
// 7,205 (every 0.5 cm-1, as an instrument writes) or 10,000,000 (a point between every two
// samples, so each sample is interpolated in an interval of its own). dot is the plain dot
// product of two arrays of 10,000,000, the least any score over those samples must do. The
// fit broadens 100 modes on 20,000 intervals per evaluation and reports how many evaluations it
// took as the counter "evaluations".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/controls.h"
#include "core/read/measured_spectrum.h"
#include "core/read/num_text.h"
#include "core/spectrum/scale_fit.h"
#include "core/spectrum/score.h"
#include "core/spectrum/spectra.h"
#include "core/spectrum/synthesis.h"
#include "core/text_grid.h"

namespace vibspec {
namespace {

constexpr std::size_t kSamples = 10'000'000;

auto band(double x) { return 1.0 / (1.0 + std::pow(std::fmod(x, 97.0) - 48.5, 2)); }

struct Computed {
  std::vector<double> x_calc, y_calc;
};

// Bands every 97 cm-1 over 400..4000 cm-1 on 10,000,000 samples.
const Computed& computed() {
  static const Computed c = [] {
    Computed v;
    v.x_calc.resize(kSamples);
    v.y_calc.resize(kSamples);
    const double step = 3600.0 / static_cast<double>(kSamples - 1);
    for (std::size_t i = 0; i < kSamples; ++i) {
      v.x_calc[i] = 400.0 + static_cast<double>(i) * step;
      v.y_calc[i] = band(v.x_calc[i]);
    }
    return v;
  }();
  return c;
}

// The same bands 3 cm-1 lower, measured at n points over 399..4001 cm-1: as many as the grid
// (every sample interpolated in an interval of its own) or as an instrument writes (0.5 cm-1).
ScoringTrace measured(std::size_t n) {
  MeasuredSpectrum m;
  m.x.resize(n);
  m.y.resize(n);
  const double step = 3602.0 / static_cast<double>(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    m.x[i] = 399.0 + static_cast<double>(i) * step;
    m.y[i] = band(m.x[i] + 3.0);
  }
  return scoring_trace(m);
}

void score(benchmark::State& state) {
  const Computed& c = computed();
  const ScoringTrace m = measured(static_cast<std::size_t>(state.range(0)));
  const WavenumberRange all{c.x_calc.front(), c.x_calc.back()};
  for (auto _ : state) {
    const MatchScore s = score_in_range(m, c.x_calc, c.y_calc, all);
    benchmark::DoNotOptimize(s.pearson);
  }
}

// The floor: the plain dot product of the computed ordinates and the measured values at the
// same samples, each read from an array of 10,000,000.
void dot(benchmark::State& state) {
  const Computed& c = computed();
  std::vector<double> b(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) b[i] = band(c.x_calc[i] + 3.0);
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 0; i < kSamples; ++i) sum += c.y_calc[i] * b[i];
    benchmark::DoNotOptimize(sum);
  }
}

// 100 modes of a mid-sized organic molecule, as bench_synthesis makes them.
TextGrid make_table() {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> fingerprint(400.0, 1700.0);
  std::uniform_real_distribution<double> stretch(2850.0, 3250.0);
  std::uniform_real_distribution<double> intensity(0.05, 250.0);
  std::vector<double> freqs;
  for (int k = 0; k < 100; ++k) freqs.push_back(k < 85 ? fingerprint(random) : stretch(random));
  std::sort(freqs.begin(), freqs.end());
  TextGrid grid(101);
  grid.set_cell(1, 0, "Frequencies");
  grid.set_cell(5, 0, "IR Inten");
  for (int k = 0; k < 100; ++k) {
    grid.set_cell(0, k + 1, std::to_string(k + 1));
    grid.set_cell(1, k + 1, number_to_text(freqs[static_cast<std::size_t>(k)], '.'));
    grid.set_cell(5, k + 1, number_to_text(intensity(random), '.'));
  }
  return grid;
}

// Lorentzian bands of 10 cm-1.
Controls broad_controls() {
  Controls controls;
  controls.broadening_lztn = "10";
  return controls;
}

void fit(benchmark::State& state) {
  const TextGrid table = make_table();
  const Controls controls = broad_controls();
  const FitTable fit_table{table, 100, controls, '.', false, 0};
  // The "measured" spectrum: the same modes at 0.9614.
  const TextGrid empty;
  SynthesisInput in{table, empty, 1, 100, SynthesisVariant::kImport, '.'};
  in.scale1 = 0.9614;
  Spectra truth;
  SynthesisTexts texts;
  synthesize(in, controls, truth, texts, nullptr);
  MeasuredSpectrum as_measured;
  as_measured.x = truth.x_calc;
  as_measured.y = truth.y_calc;
  const ScoringTrace measured = scoring_trace(as_measured);
  ScaleFit result;
  for (auto _ : state) {
    result = fit_table_scale(fit_table, 0.85, 1.10, measured, std::nullopt);
    // An int: the "+m,r" constraint of this DoNotOptimize can hand a double back through a
    // general register as garbage (GCC 12, Google Benchmark 1.7).
    benchmark::DoNotOptimize(result.evaluations);
  }
  state.counters["evaluations"] = result.evaluations;
  state.counters["scale"] = result.scale;
}

BENCHMARK(score)->Arg(7'205)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(dot)->Unit(benchmark::kMillisecond);
BENCHMARK(fit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vibspec

BENCHMARK_MAIN();
