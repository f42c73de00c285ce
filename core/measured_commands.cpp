#include "core/measured_commands.h"

#include <optional>
#include <string>
#include <utility>

#include "core/picture/axes.h"
#include "core/picture/overlay.h"
#include "core/read/measured_spectrum.h"

namespace vibspec {
namespace {

// Draws the stored spectra on the view with measured (or none) as the view's Redraw does.
void draw_view(CommandContext& ctx, const MeasuredTrace* measured) {
  Workspace& ws = ctx.ws;
  if (ctx.view_surface == nullptr) return;
  PlotLabels labels =
      plot_labels(ws.FileDum[1], ws.FileDum[2], ws.vib_type, ctx.controls, ws.separator);
  labels.symmetry = {ws.origin[1].symmetry, ws.origin[2].symmetry};
  const PlotMap map = draw_picture(
      *ctx.view_surface, ws.spectra, ws.nspec, true, ctx.view_style, labels,
      plan_overlay(ws.spectra, ws.nspec, measured, ctx.view_normalisation, ctx.view_layout));
  ws.gwidth = map.gwidth;
  ws.gheight = map.gheight;
}

}  // namespace

void show_measured_command(CommandContext& ctx) {
  const std::optional<std::string> chosen = ctx.dialogs.open_file(initial_directory(ctx.ws));
  if (!chosen) return;
  MeasuredChoice choice;
  try {
    load_measured(ctx, *chosen);
  } catch (const SpectrumChoiceError& several) {
    // The file holds several spectra: the user picks one (a block, or the x and y columns) and
    // the file is read again with that choice; a cancel leaves everything as it was.
    const std::string name = file_label(*chosen);
    if (several.kind == SpectrumChoiceError::Kind::kBlock) {
      const auto block = ctx.dialogs.choose_item(name + " holds several spectra. Show which one?",
                                                 several.items, 0);
      if (!block) return;
      choice.block = static_cast<int>(*block) + 1;
    } else {
      const auto x = ctx.dialogs.choose_item(
          name + " holds several columns of numbers. Which one is x (the wavenumber)?",
          several.items, 0);
      if (!x) return;
      const auto y = ctx.dialogs.choose_item(name + ": which column is y (the measured intensity)?",
                                             several.items, *x == 0 ? 1 : 0);
      if (!y) return;
      choice.x_column = std::to_string(*x + 1);
      choice.y_column = std::to_string(*y + 1);
    }
    load_measured(ctx, *chosen, choice);
  }
  if (ctx.remember_directories) remember_directory(ctx.ws, *chosen, ctx.dialogs);
}

void load_measured(CommandContext& ctx, const std::string& path, const MeasuredChoice& choice) {
  MeasuredTrace trace = read_measured_trace(path, ctx.progress, choice);
  // Drawn before it is kept: a plot range the trace cannot be drawn over changes nothing.
  draw_view(ctx, &trace);
  const std::vector<std::string> notes = trace.notes;
  ctx.ws.measured = std::move(trace);
  for (const std::string& note : notes) ctx.dialogs.show_note(file_label(path) + ": " + note);
}

void remove_measured_command(CommandContext& ctx) {
  ctx.ws.measured.reset();
  draw_view(ctx, nullptr);
}

}  // namespace vibspec
