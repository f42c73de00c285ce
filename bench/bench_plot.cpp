// Draw plot of three traces of 10,000,001 samples into the image surface, every segment against
// the fast way, and the memory floor: one pass that only reads the four arrays drawn. Then the
// framed picture (axes and legend) into the image and as SVG, with the SVG's size, and as a
// vector picture (SVG and PDF) without and with sticks and peak labels.
#include <benchmark/benchmark.h>

#include <emmintrin.h>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

#include "core/picture/axes.h"
#include "core/picture/overlay.h"
#include "core/picture/plot.h"
#include "core/workspace.h"
#include "render/image_surface.h"
#include "render/svg_surface.h"
#include "render/vector_picture.h"

namespace {

using vibspec::DrawMode;
using vibspec::Spectra;

constexpr std::size_t kNpoints = 10'000'000;

double band(double x, double centre, double width, double height) {
  const double d = (x - centre) / width;
  return height / (1 + d * d);
}

// Two noisy IR-like spectra and their difference on an even grid, as an import leaves them.
const Spectra& spectra() {
  static const Spectra s = [] {
    Spectra r;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-0.01, 0.01);
    r.x_calc.resize(kNpoints + 1);
    r.y_calc.resize(kNpoints + 1);
    r.y2_calc.resize(kNpoints + 1);
    r.y3_calc.resize(kNpoints + 1);
    for (std::size_t i = 0; i <= kNpoints; ++i) {
      const double x = 400.0 + 3200.0 * static_cast<double>(i) / static_cast<double>(kNpoints);
      r.x_calc[i] = x;
      r.y_calc[i] =
          band(x, 800, 12, 1.0) + band(x, 1600, 6, 0.7) + band(x, 3050, 20, 0.4) + noise(rng);
      r.y2_calc[i] = band(x, 805, 12, 0.8) + band(x, 1610, 6, 0.9) + noise(rng);
      r.y3_calc[i] = r.y_calc[i] - r.y2_calc[i];
    }
    r.gxmin = 300;
    r.gxmax = 3700;
    r.gymin = -1.1;
    r.gymax = 1.1;
    return r;
  }();
  return s;
}

void draw(benchmark::State& state, DrawMode mode) {
  const Spectra& s = spectra();
  vibspec::ImageSurface surface(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                QColor(240, 240, 240));
  for (auto _ : state) {
    vibspec::draw_plot(surface, s, 2, true, mode);
    surface.end();
  }
  benchmark::DoNotOptimize(surface.image().constBits());
}

void BM_DrawPlotEverySegment(benchmark::State& state) { draw(state, DrawMode::kEverySegment); }
void BM_DrawPlotFast(benchmark::State& state) { draw(state, DrawMode::kFast); }

const vibspec::PlotLabels kLabels{"IR intensity (broadened, scaled)", "a.out", "b.out",
                                  "(1.0000 \u00d7 S1 + -1.0000 \u00d7 S2) \u00d7 80/100", '.'};

void BM_DrawPictureWithAxes(benchmark::State& state) {
  const Spectra& s = spectra();
  vibspec::ImageSurface surface(1047, 585, QColor(240, 240, 240));
  for (auto _ : state) {
    vibspec::draw_picture(surface, s, 2, true, {true, false}, kLabels);
    surface.end();
  }
  benchmark::DoNotOptimize(surface.image().constBits());
}

// The same picture with a measured spectrum of 1,000,001 points over it, under each
// normalisation (0 none, 1 highest point, 2 area): the overlay's scans and the fourth trace.
void BM_DrawPictureWithMeasured(benchmark::State& state) {
  const Spectra& s = spectra();
  static const vibspec::MeasuredTrace measured = [] {
    vibspec::MeasuredTrace m;
    m.label = "measured";
    for (std::size_t i = 0; i <= 1'000'000; ++i) {
      const double x = 3600.0 - 3200.0 * static_cast<double>(i) / 1e6;
      m.x.push_back(x);
      m.y.push_back(band(x, 790, 15, 0.6) + band(x, 1590, 8, 0.5));
    }
    return m;
  }();
  const auto normalisation = static_cast<vibspec::Normalisation>(state.range(0));
  vibspec::ImageSurface surface(1047, 585, QColor(240, 240, 240));
  for (auto _ : state) {
    vibspec::draw_picture(surface, s, 2, true, {true, false}, kLabels,
                          vibspec::plan_overlay(s, 2, &measured, normalisation));
    surface.end();
  }
  benchmark::DoNotOptimize(surface.image().constBits());
}

void BM_SvgPictureWithAxes(benchmark::State& state) {
  const Spectra& s = spectra();
  std::size_t bytes = 0;
  for (auto _ : state) {
    vibspec::SvgSurface surface(1047, 585);
    vibspec::draw_picture(surface, s, 2, true, {true, false}, kLabels);
    bytes = static_cast<std::size_t>(surface.finish().size());
  }
  state.counters["svg_bytes"] = static_cast<double>(bytes);
}

// The same framed picture as a vector picture in real coordinates (0: SVG, 1: PDF): the traces
// thinned per column of the plot area and clipped to it, with the document's size.
void BM_VectorPictureWithAxes(benchmark::State& state) {
  const Spectra& s = spectra();
  const bool pdf = state.range(0) == 1;
  vibspec::VectorPicture picture;
  picture.width = 1047;
  picture.height = 585;
  picture.creator = "vibspec bench";
  const vibspec::VectorTraceSource source{&s, 2, std::nullopt, {}, 1.0};
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto draw = [&](vibspec::PlotSurface& surface) {
      vibspec::draw_picture(surface, s, 2, true, {true, false}, kLabels);
    };
    const QByteArray document = pdf ? vibspec::pdf_document(picture, source, draw)
                                    : vibspec::svg_document(picture, source, draw);
    bytes = static_cast<std::size_t>(document.size());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The same spectra with their modes: the three bands' modes and 147 weaker ones of each
// spectrum, as a large molecule's output gives them, for the sticks.
const Spectra& marked_spectra() {
  static const Spectra s = [] {
    Spectra r = spectra();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> where(400.0, 3600.0);
    std::uniform_real_distribution<double> weak(0.001, 0.05);
    r.sticks1 = {
        {1, 800, 12 * 3.14159}, {2, 1600, 6 * 0.7 * 3.14159}, {3, 3050, 20 * 0.4 * 3.14159}};
    r.sticks2 = {{1, 805, 12 * 0.8 * 3.14159}, {2, 1610, 6 * 0.9 * 3.14159}};
    for (int k = 0; k < 147; ++k) {
      r.sticks1.push_back({4 + k, where(rng), weak(rng)});
      r.sticks2.push_back({3 + k, where(rng), weak(rng)});
    }
    return r;
  }();
  return s;
}

// The framed vector picture (0: SVG, 1: PDF) with marks (1): each mode as a stick and the ten
// strongest maxima of each spectrum labelled; without (0), as BM_VectorPictureWithAxes. The
// goal: within twice the time of the framed SVG of today's writer (BM_SvgPictureWithAxes) and
// under 300 KB.
void BM_VectorPictureWithMarks(benchmark::State& state) {
  const bool pdf = state.range(0) == 1;
  const bool marks = state.range(1) == 1;
  const Spectra& s = marked_spectra();
  vibspec::VectorPicture picture;
  picture.width = 1047;
  picture.height = 585;
  picture.creator = "vibspec bench";
  const vibspec::VectorTraceSource source{&s, 2, std::nullopt, {}, 1.0};
  const vibspec::PlotStyle style{true, false, marks, marks ? 10 : 0};
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto draw = [&](vibspec::PlotSurface& surface) {
      vibspec::draw_picture(surface, s, 2, true, style, kLabels);
    };
    const QByteArray document = pdf ? vibspec::pdf_document(picture, source, draw)
                                    : vibspec::svg_document(picture, source, draw);
    bytes = static_cast<std::size_t>(document.size());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Reads x_calc and the three y arrays once, as any drawing of them must: their smallest and
// largest values, two at a time with independent accumulators, so only memory limits it.
void BM_MemoryFloor(benchmark::State& state) {
  const Spectra& s = spectra();
  for (auto _ : state) {
    double sum = 0;
    for (const std::vector<double>* v : {&s.x_calc, &s.y_calc, &s.y2_calc, &s.y3_calc}) {
      const double* p = v->data();
      const std::size_t n = v->size();
      __m128d lo0 = _mm_set1_pd(p[0]), lo1 = lo0, hi0 = lo0, hi1 = lo0;
      std::size_t i = 0;
      for (; i + 4 <= n; i += 4) {
        const __m128d a = _mm_loadu_pd(p + i), b = _mm_loadu_pd(p + i + 2);
        lo0 = _mm_min_pd(a, lo0);
        lo1 = _mm_min_pd(b, lo1);
        hi0 = _mm_max_pd(a, hi0);
        hi1 = _mm_max_pd(b, hi1);
      }
      double lo[2], hi[2];
      _mm_storeu_pd(lo, _mm_min_pd(lo0, lo1));
      _mm_storeu_pd(hi, _mm_max_pd(hi0, hi1));
      double l = std::min(lo[0], lo[1]), h = std::max(hi[0], hi[1]);
      for (; i < n; ++i) {
        l = std::min(l, p[i]);
        h = std::max(h, p[i]);
      }
      sum += l + h;
    }
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(BM_DrawPlotEverySegment)
    ->Args({697, 297})
    ->Args({1047, 585})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_DrawPlotFast)
    ->Args({697, 297})
    ->Args({1047, 585})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9);
BENCHMARK(BM_MemoryFloor)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_DrawPictureWithAxes)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_DrawPictureWithMeasured)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK(BM_SvgPictureWithAxes)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_VectorPictureWithAxes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_VectorPictureWithMarks)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

// The axes' text needs the fonts of a GUI application (any platform, offscreen too).
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
