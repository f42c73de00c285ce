#pragma once

#include <array>
#include <functional>
#include <optional>

#include "core/controls.h"
#include "core/picture/axes.h"
#include "core/ports.h"
#include "core/read/program_detect.h"
#include "core/spectrum/raman_intensity.h"
#include "core/workspace.h"

namespace vibspec {

class AtomicFile;

// What a command works on: the shared state, the main window's controls, the user's dialogs
// and the two plot surfaces (the main window's and the resizable view's; either may be absent).
struct CommandContext {
  Workspace& ws;
  Controls& controls;
  Dialogs& dialogs;
  PlotSurface* main_surface = nullptr;
  PlotSurface* view_surface = nullptr;
  Progress* progress = nullptr;
  // The batch command opens files by the names it was given and keeps no directory memory.
  bool remember_directories = true;
  // How pictures on the view's surface are framed (axes, legend, direction).
  PlotStyle view_style = {};
  // How the view's traces are brought to one height (the measured one among them).
  Normalisation view_normalisation = Normalisation::kNone;
  // Whether the view's traces are stacked and whether the difference is among them.
  PictureLayout view_layout = {};
  // The batch command sets this for an import that another import or an Update follows: that
  // command recomputes every spectrum, so this import's samples only have to tell whether it
  // fails (see SynthesisInput::outcome_only). Messages and failures stay those of a full import.
  bool samples_replaced_later = false;
  // The user's choice to leave imaginary modes (negative frequencies) out of the spectra.
  bool leave_out_imaginary = false;
  // How the user can leave them out, said after an import that has some.
  std::string how_to_leave_out_imaginary = {};
  // The user's frequency scale factors of spectrum 1 and 2 for the next synthesis.
  std::array<double, 2> frequency_scale = {1.0, 1.0};
  // Raman spectra drawn as intensities for this laser instead of as the activities read; IR
  // spectra ignore it.
  std::optional<RamanLaser> raman_intensity = std::nullopt;
  // The program whose reader an import uses; detected from each file when absent.
  std::optional<Program> program = std::nullopt;
};

// The words of a picture of the files in the two slots (plot_labels); when Raman intensities are
// drawn, the y title names the laser and temperature and each legend entry says "(intensity)".
PlotLabels picture_labels(const std::string& file1, const std::string& file2, std::int32_t kind,
                          const Controls& controls, char separator,
                          const std::optional<RamanLaser>& raman_intensity);

// "Open Gaussian IR (Freq=Default)" and "Open Gaussian Raman (Freq=Raman)": admission check,
// open dialog, read, synthesis, drawing on both surfaces, "Task Completed!". A failure after the
// dialog leaves slots, tables, spectra and Xmin/Xmax as they were and throws.
void import_command(CommandContext& ctx, ImportKind kind);

// "Redraw" and both "Update" buttons: synthesis over the typed Xmin..Xmax, drawing, message.
void redraw_command(CommandContext& ctx);

// A drag over a plot and its "Full range": Xmin and Xmax become xmin and xmax (the range the
// latest import showed), then the redraw runs without "Task Completed!", since the user sees
// the new plot at once.
void zoom_command(CommandContext& ctx, const std::string& xmin, const std::string& xmax);
void full_range_command(CommandContext& ctx);

// The resizable view's "Redraw": a pause of 100 ms, then the stored plot on the view, clipped.
void view_redraw_command(CommandContext& ctx);

// "Reset All": empty slots, tables and samples, clear the main plot and the view.
void reset_all_command(CommandContext& ctx);

// "Save Calculated Spectra".
void save_command(CommandContext& ctx);

// The view's "Save PNG..." and "Save SVG...": the save dialog that asks before replacing a file,
// the directory memory as for the report, then write puts the picture into the file that the
// save door opened; an imported output is refused as the report's save refuses it.
void save_picture_command(CommandContext& ctx, const std::function<void(AtomicFile&)>& write);

}  // namespace vibspec
