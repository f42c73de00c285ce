// Small fuzzed tables and controls through both variants of the synthesis: either a clear error
// or samples that are all finite numbers, never a crash or a NaN in the data.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/spectrum/synthesis.h"

namespace {

// Splits the input at '|' into texts; missing texts are empty.
std::vector<std::string> fields(const std::uint8_t* data, std::size_t size) {
  // Starts with one empty text, so an input without '|' still gives one field; only the first 512
  // bytes count.
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < size && i < 512; ++i) {
    if (data[i] == '|') {
      out.emplace_back();
    } else {
      out.back() += static_cast<char>(data[i]);
    }
  }
  // Pads with empty texts or drops those past 32, so take() always has 32 to cycle through.
  out.resize(32);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // rows1 runs 1..4 and rows2 0..4; rows2 of 0 makes a single-spectrum run.
  const int rows1 = 1 + data[0] % 4;
  const int rows2 = data[1] % 4;
  const auto text = fields(data + 4, size - 4);
  std::size_t next = 0;
  // At most 6 + 2*4 + 2*4 = 22 takes, fewer than 32, so no text is used twice.
  auto take = [&]() -> const std::string& { return text[next++ % text.size()]; };

  vibspec::Controls controls;
  controls.function_selection.text = std::to_string(data[2] % 3);
  controls.broadening_factor = take();
  controls.broadening_lztn = take();
  // The two weights always sum to 100, e.g. data[3] = 250 gives 48 and 52.
  controls.SpinEdit3.text = std::to_string(data[3] % 101);
  controls.SpinEdit4.text = std::to_string(100 - data[3] % 101);
  controls.npoints.text = "1000";
  controls.Edit1 = take();
  controls.Edit2 = take();
  controls.Xmin = take();
  controls.Xmax = take();
  // One row more than the modes, for the header row.
  vibspec::TextGrid table1(rows1 + 1), table2(rows2 + 1);
  for (int r = 1; r <= rows1; ++r) {
    table1.set_cell(1, r, take());
    table1.set_cell(5, r, take());
  }
  for (int r = 1; r <= rows2; ++r) {
    table2.set_cell(1, r, take());
    table2.set_cell(5, r, take());
  }
  const std::int32_t nspec = rows2 > 0 ? 2 : 1;
  for (auto variant : {vibspec::SynthesisVariant::kImport, vibspec::SynthesisVariant::kRedraw}) {
    // The mode count passed is the second table's when two spectra are in use, otherwise the
    // first's.
    vibspec::SynthesisInput in{table1, table2, nspec, nspec == 2 ? rows2 : rows1, variant};
    in.threads = 1;
    vibspec::Spectra out;
    vibspec::SynthesisTexts texts;
    try {
      vibspec::synthesize(in, controls, out, texts, nullptr);
    } catch (const vibspec::AppError&) {
      continue;
    }
    // A run of 1000 points is expected to give 1001 samples in both x_calc and y3_calc.
    if (out.x_calc.size() != 1001 || out.y3_calc.size() != 1001) std::abort();
    for (const auto* samples : {&out.x_calc, &out.y_calc, &out.y2_calc, &out.y3_calc}) {
      for (double v : *samples) {
        if (!std::isfinite(v)) std::abort();
      }
    }
    for (double v : {out.dxmin, out.dxmax, out.gxmin, out.gxmax, out.gymin, out.gymax}) {
      if (!std::isfinite(v)) std::abort();
    }
  }
  return 0;
}
