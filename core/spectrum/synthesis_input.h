#pragma once

// What a synthesis is asked to do, below both the plan that converts it and the facade that runs
// it.

#include <cstdint>
#include <optional>
#include <string>

#include "core/spectrum/raman_intensity.h"
#include "core/text_grid.h"

namespace vibspec {

enum class SynthesisVariant { kImport, kRedraw };

// A range of wavenumbers, lo < hi, that a grid is to reach.
struct GridCover {
  double lo = 0;
  double hi = 0;
};

struct SynthesisInput {
  const TextGrid& table1;
  const TextGrid& table2;
  std::int32_t nspec = 1;   // 1 or 2 spectra exist
  std::int32_t n_freq = 0;  // import: modes of the table just filled (slot nspec)
  SynthesisVariant variant = SynthesisVariant::kImport;
  char separator = '.';
  int threads = 0;                  // worker threads; 0: one per hardware thread
  bool skip_gaussian_tails = true;  // false computes every sample of every Gaussian band
  // Set when a later synthesis replaces these samples before anyone sees them (an import that
  // the batch command follows with another import or an Update): every sample is computed only
  // when the first ones cannot tell whether the synthesis fails. Otherwise out keeps the first
  // block of samples and a y range from them that is as empty (never) as the whole one.
  bool outcome_only = false;
  // Modes with a negative frequency (imaginary modes) add no band, and the data range starts
  // at the first mode that is not imaginary. The tables keep them.
  bool leave_out_imaginary = false;
  // Frequency scale factors of table 1 and table 2 (e.g. 0.9614 for a method's known error):
  // every frequency is multiplied by its table's factor as it is converted, so the bands and the
  // data range follow the scaled frequencies. The tables keep the frequencies as read.
  double scale1 = 1.0;
  double scale2 = 1.0;
  // Set for Raman spectra drawn as intensities: each activity is converted for this laser before
  // it is broadened. The tables keep the activities.
  std::optional<RamanLaser> raman_intensity = std::nullopt;
  // Wavenumbers the grid must reach, for a fit that scores every factor over one range: the
  // grid is extended by whole samples at either end on the same lattice (x = (i * delta) / N +
  // dxmin for i below 0 or above N), so that every sample of the grid as planned keeps its x
  // and its value. Absent, the grid is the planned one.
  std::optional<GridCover> grid_cover = std::nullopt;
};

// New texts of Xmin and Xmax, written by the import variant only.
struct SynthesisTexts {
  std::string Xmin;
  std::string Xmax;
};

}  // namespace vibspec
