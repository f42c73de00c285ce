#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/picture/layout.h"
#include "core/ports.h"
#include "core/read/measured_spectrum.h"
#include "core/spectrum/spectra.h"

namespace vibspec {

// How the traces of the view are brought to one height for comparing them with a measurement.
enum class Normalisation {
  kNone,     // as computed and as measured
  kHighest,  // each trace's highest point in the shown range is 1
  kArea,     // each trace's area in the shown range is 1
};

// "none", "max" or "area" (as the batch command spells them), or nullopt.
std::optional<Normalisation> normalisation_from_name(std::string_view name);

// The measured spectrum as the view draws it: absorbance where the file gave transmittance (a
// band is then a peak, as in the computed spectra), any other ordinate as the file gives it.
struct MeasuredTrace {
  std::string path;       // the file it was read from: no picture or report may replace it
  std::string label;      // the legend's words: the file's title, else its name
  std::vector<double> x;  // cm-1, in file order
  std::vector<double> y;
  bool sticks = false;  // a peak table, drawn as a line from zero to each peak
  std::vector<std::string> notes;
};

// The fourth trace's colour: a dark orange, apart from the blue, green and red ones.
inline constexpr Rgb kMeasuredColour{204, 102, 0};

// Reads a measured spectrum (JCAMP-DX or two-column text) for the view: the spectrum or the
// columns choice names where the file holds several. Throws IoError naming the file, the line and
// what is wrong (SpectrumChoiceError where the file holds several spectra and choice names none).
MeasuredTrace read_measured_trace(const std::string& path, Progress* progress = nullptr,
                                  const MeasuredChoice& choice = {});

// The measured value at wavenumber x, linear between the two points around it; nullopt outside
// the measured range and for a peak table.
std::optional<double> measured_at(const MeasuredTrace& trace, double x);

// The factor that gives y (over x, count points) a highest point or an area of 1 between lo and
// hi. The area is the trapezoid sum over the segments with both ends in the range (for a peak
// table the sum of its peaks there). A trace with no point in the range, or whose highest point
// or area there is not above zero, keeps its height: the factor is 1.
double normalising_factor(const double* x, const double* y, std::size_t count, double lo, double hi,
                          Normalisation normalisation, bool sticks);

// What a picture of the view adds to the computed traces: a factor per trace and the y range
// that holds them all, the measured trace included.
struct Overlay {
  std::array<double, 3> scale{1, 1, 1};  // spectrum 1, spectrum 2, the difference
  double measured_scale = 1;
  const MeasuredTrace* measured = nullptr;  // must outlive the overlay, unchanged
  double gymin = 0, gymax = 0;
  Normalisation normalisation = Normalisation::kNone;
  PictureLayout layout = {};
  // Stacked: per trace (spectrum 1, spectrum 2, the difference, the measured one) the y range
  // of its values times its factor that puts it into its band; gymin .. gymax is then 0 .. the
  // number of bands, band k (from the top) of n lying between n - k - 1 and n - k.
  std::array<double, 4> band_ymin{0, 0, 0, 0};
  std::array<double, 4> band_ymax{0, 0, 0, 0};
};

// The trace numbers of an overlay: 0 spectrum 1, 1 spectrum 2, 2 the difference, 3 measured.
inline constexpr std::size_t kDifferenceTrace = 2;
inline constexpr std::size_t kMeasuredTrace = 3;

// Whether the computed trace t is drawn with nspec spectra: spectrum 1 always, spectrum 2 with
// two, the difference with two unless the layout leaves it out.
bool trace_drawn(const std::optional<Overlay>& overlay, std::int32_t nspec, std::size_t t);

// The traces drawn, from the top band to the lowest one (the measured one last, where shown).
std::vector<std::size_t> drawn_traces(const std::optional<Overlay>& overlay, std::int32_t nspec);

// The y range over which trace t is drawn, its values times its factor: the overlay's own, or
// stacked, the range of its band.
std::array<double, 2> trace_y_range(const Overlay& overlay, std::size_t t);

// Stacked: the trace whose band holds row (0 the top) of a plot area height rows high; nullopt
// outside the area or when the traces are not stacked.
std::optional<std::size_t> trace_at_row(const std::optional<Overlay>& overlay, std::int32_t nspec,
                                        int height, int row);

// The y axis title of normalised traces, e.g. "Intensity, each trace's highest point = 1";
// empty for none.
std::string normalised_title(Normalisation normalisation);

// The overlay of a measured trace (or none), a normalisation and a layout over the spectra's
// shown x range; nullopt when there is nothing to add, and the picture is then drawn exactly as
// without one. The y range is that of the traces drawn, with the 1 % margins of the computed
// one; a stacked band holds its trace and zero, with 5 % margins so that bands stay apart.
std::optional<Overlay> plan_overlay(const Spectra& spectra, std::int32_t nspec,
                                    const MeasuredTrace* measured, Normalisation normalisation,
                                    const PictureLayout& layout = {});

}  // namespace vibspec
