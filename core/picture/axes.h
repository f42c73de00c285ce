#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/controls.h"
#include "core/picture/overlay.h"
#include "core/picture/peak_labels.h"
#include "core/picture/plot.h"
#include "core/picture/sticks.h"
#include "core/ports.h"
#include "core/spectrum/spectra.h"

namespace vibspec {

// How a picture is framed. Without axes it is the plain plot over the whole surface.
struct PlotStyle {
  bool axes = false;
  // Wavenumbers fall from left to right, as IR spectra are usually printed.
  bool high_to_low = false;
  bool sticks = false;  // the modes as sticks under the curves (see sticks.h)
  int peak_labels = 0;  // wavenumber labels over this many maxima per spectrum (see peak_labels.h)
  friend bool operator==(const PlotStyle&, const PlotStyle&) = default;
};

// The words around a framed picture.
struct PlotLabels {
  std::string y_title;
  std::string name1;    // spectrum 1 (blue)
  std::string name2;    // spectrum 2 (green)
  std::string formula;  // the difference (red)
  char separator = '.';
  // [spectrum][row] the modes' irreducible representations, for the peak labels; may be empty.
  std::array<std::vector<std::string>, 2> symmetry = {};
};

// Tick values at whole multiples of one step of 1, 2 or 5 x 10^k.
struct Ticks {
  double step = 0;
  std::vector<double> values;
};

// The smallest round step that puts at most max_count ticks into [lo, hi] (either order), and
// its ticks in rising order. No ticks for an empty or non-finite range or max_count < 1.
Ticks round_ticks(double lo, double hi, int max_count);

// A tick value with as many decimals as its step needs, e.g. 1500 for step 500, 0.0002 for step
// 1E-4, -0 written 0.
std::string tick_text(double value, double step, char separator);

// What the y axis title adds when the traces are stacked, each band on its own scale: the
// axis has no numbers then.
inline constexpr std::string_view kStackedNote = ", stacked";

// Where the traces go on a surface: the whole surface without axes.
struct PlotArea {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool mirrored = false;
};

PlotArea plot_area(const PlotSurface& surface, const Spectra& spectra, const PlotStyle& style,
                   char separator, const std::optional<Overlay>& overlay = std::nullopt);

// The difference as the user typed it, e.g. "(1.0000 × S1 + -1.0000 × S2) × 80/100".
std::string formula_text(const std::string& edit1, const std::string& edit2,
                         const std::string& scaling);
// What the y axis shows for an import kind: "IR intensity (broadened, scaled)" or "Raman
// activity (broadened, scaled)".
std::string y_title(std::int32_t kind);
// The file name of a path without its folder.
std::string file_label(const std::string& path);
// The words for a picture of the two files: their names, the import kind's y title and the
// difference formula from the controls Edit1, Edit2 and SpinEdit2.
PlotLabels plot_labels(const std::string& file1, const std::string& file2, std::int32_t kind,
                       const Controls& controls, char separator);

// A picture worked out before its surface is touched: the layout, the ticks and their texts, the
// legend and the trace plan; everything that can fail happens here, so that drawing it does not.
class PicturePlan {
 public:
  // Refuses an empty plot range as draw_plot does. spectra must outlive the plan, unchanged. An
  // overlay adds the measured trace and its legend entry and sets the y range (see TracePlan).
  PicturePlan(const PlotSurface& surface, const Spectra& spectra, std::int32_t nspec, bool clipping,
              const PlotStyle& style, const PlotLabels& labels,
              const std::optional<Overlay>& overlay = std::nullopt);
  // Draws the picture on the surface it was planned for. Allocates nothing; returns the mapping
  // the traces were drawn with.
  PlotMap draw(PlotSurface& surface) const;

 private:
  struct Label {
    int at;  // column of an x tick, row of a y tick
    std::string text;
  };
  struct LegendEntry {
    Rgb colour;
    std::string text;
  };
  bool framed_ = false;
  TracePlan traces_;
  PlotArea area_;
  int height_ = 0;
  int th_ = 0, tick_ = 0, gap_ = 0;
  std::vector<std::int32_t> zero_rows_;  // the grey lines at zero: one, or one per band
  std::vector<Label> x_labels_, y_labels_;
  std::string y_title_;
  int legend_x_ = 0, legend_y_ = 0, legend_w_ = 0, legend_h_ = 0;
  int pad_ = 0, sample_ = 0, line_gap_ = 0;
  std::vector<LegendEntry> legend_;
  std::vector<StickLine> sticks_;
  std::vector<PeakLabel> peak_labels_;
};

// draw_plot framed: without axes exactly draw_plot. With axes: a white picture with a frame,
// round ticks and their values on both axes, the axis titles, a grey line at zero, the traces
// inside the frame (draw_plot on the plot area) and a legend in the corner that hides the
// strongest band least. Stacked (the overlay's layout): each band its own zero line, and the y
// axis no ticks or numbers, its title saying so (kStackedNote). Refuses an empty plot range as
// draw_plot does, before drawing anything.
PlotMap draw_picture(PlotSurface& surface, const Spectra& spectra, std::int32_t nspec,
                     bool clipping, const PlotStyle& style, const PlotLabels& labels,
                     const std::optional<Overlay>& overlay = std::nullopt);

}  // namespace vibspec
