#pragma once

#include <optional>

#include "core/controls.h"
#include "core/picture/axes.h"
#include "core/ports.h"
#include "core/read/program_detect.h"
#include "core/workspace.h"

namespace vibspec {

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
  // The batch command sets this for an import that another import or an Update follows: that
  // command recomputes every spectrum, so this import's samples only have to tell whether it
  // fails (see SynthesisInput::outcome_only). Messages and failures stay those of a full import.
  bool samples_replaced_later = false;
  // The program whose reader an import uses; detected from each file when absent.
  std::optional<Program> program = std::nullopt;
};

// "Open Gaussian IR (Freq=Default)" and "Open Gaussian Raman (Freq=Raman)": admission check,
// open dialog, read, synthesis, drawing on both surfaces, "Task Completed!". A failure after the
// dialog leaves slots, tables, spectra and Xmin/Xmax as they were and throws.
void import_command(CommandContext& ctx, ImportKind kind);

// "Redraw" and both "Update" buttons: synthesis over the typed Xmin..Xmax, drawing, message.
void redraw_command(CommandContext& ctx);

// The resizable view's "Redraw": a pause of 100 ms, then the stored plot on the view, clipped.
void view_redraw_command(CommandContext& ctx);

// "Reset All": empty slots, tables and samples, clear the main plot.
void reset_all_command(CommandContext& ctx);

// "Save Calculated Spectra".
void save_command(CommandContext& ctx);

}  // namespace vibspec
