#include "core/commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/errors.h"
#include "core/freq_reader.h"
#include "core/plot.h"
#include "core/report.h"
#include "core/synthesis.h"

namespace vibspec {
namespace {

constexpr const char* kTaskCompleted = "Task Completed!";

// The legend and axis titles of a picture of the files in the two slots.
PlotLabels picture_labels(const CommandContext& ctx, const std::string& file1,
                          const std::string& file2, std::int32_t kind) {
  return plot_labels(file1, file2, kind, ctx.controls, ctx.ws.separator);
}

PlotLabels picture_labels(const CommandContext& ctx) {
  return picture_labels(ctx, ctx.ws.FileDum[1], ctx.ws.FileDum[2], ctx.ws.vib_type);
}

// Draws the freshly computed spectra on the main window's surface, then on the view's.
void draw_both(CommandContext& ctx, const Spectra& spectra, std::int32_t nspec, bool clipping,
               const PlotLabels& labels) {
  // Refused whether or not a surface is there, so the batch command fails where a window would.
  if (!spectra.x_calc.empty()) check_plot_range(spectra, ctx.ws.separator);
  PlotMap map;
  bool drawn = false;
  for (PlotSurface* surface : {ctx.main_surface, ctx.view_surface}) {
    if (surface == nullptr) continue;
    map = surface == ctx.view_surface
              ? draw_picture(*surface, spectra, nspec, clipping, ctx.view_style, labels)
              : draw_plot(*surface, spectra, nspec, clipping);
    drawn = true;
  }
  if (drawn) {
    ctx.ws.gwidth = map.gwidth;
    ctx.ws.gheight = map.gheight;
  }
}

}  // namespace

void import_command(CommandContext& ctx, ImportKind kind) {
  Workspace& ws = ctx.ws;
  if (!admission_check(ws, kind, ctx.dialogs)) return;
  const std::optional<std::string> chosen = ctx.dialogs.open_file(initial_directory(ws));
  if (!chosen) return;
  const std::string& path = *chosen;
  const std::int32_t slot = next_slot(ws, ctx.dialogs);
  if (ctx.remember_directories) remember_directory(ws, path, ctx.dialogs);

  // Everything below works on new values; the workspace changes only once all of it succeeded.
  FrequencyTable table = read_frequency_output(path, kind);
  const TextGrid& table1 = slot == 1 ? table.grid : ws.StringGrid1;
  const TextGrid& table2 = slot == 2 ? table.grid : ws.StringGrid2;
  SynthesisInput input{table1, table2, slot, table.n_freq, SynthesisVariant::kImport, ws.separator};
  SynthesisTexts texts;
  synthesize(input, ctx.controls, ws.spare, texts, ctx.progress);
  std::array<std::string, 4> file_names = ws.FileDum;
  file_names[0] = path;
  file_names[static_cast<std::size_t>(slot)] = path;
  draw_both(ctx, ws.spare, slot, false,
            picture_labels(ctx, file_names[1], file_names[2], slot == 1 ? kind : ws.vib_type));

  // The commit only swaps, moves and assigns numbers: nothing here can throw, so a failure above
  // leaves the workspace wholly as it was.
  static_assert(std::is_nothrow_swappable_v<Spectra> &&
                std::is_nothrow_move_assignable_v<TextGrid>);
  std::swap(ws.spectra, ws.spare);
  (slot == 1 ? ws.StringGrid1 : ws.StringGrid2) = std::move(table.grid);
  ws.nspec = slot;
  if (slot == 1) ws.vib_type = kind;
  ws.FileDum.swap(file_names);
  ws.n_freq = table.n_freq;
  ws.n_freq_set = table.n_freq_set;
  ws.pos_freq_set = std::move(table.pos_freq_set);
  ctx.controls.Xmin = std::move(texts.Xmin);
  ctx.controls.Xmax = std::move(texts.Xmax);

  ctx.dialogs.show_message(kTaskCompleted);
}

void redraw_command(CommandContext& ctx) {
  Workspace& ws = ctx.ws;
  SynthesisInput input{
      ws.StringGrid1, ws.StringGrid2, ws.nspec, ws.n_freq, SynthesisVariant::kRedraw, ws.separator};
  SynthesisTexts texts;
  synthesize(input, ctx.controls, ws.spare, texts, ctx.progress);
  draw_both(ctx, ws.spare, ws.nspec, true, picture_labels(ctx));
  std::swap(ws.spectra, ws.spare);
  ctx.dialogs.show_message(kTaskCompleted);
}

void view_redraw_command(CommandContext& ctx) {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (ctx.view_surface == nullptr) return;
  const PlotMap map = draw_picture(*ctx.view_surface, ctx.ws.spectra, ctx.ws.nspec, true,
                                   ctx.view_style, picture_labels(ctx));
  ctx.ws.gwidth = map.gwidth;
  ctx.ws.gheight = map.gheight;
}

void reset_all_command(CommandContext& ctx) {
  Workspace& ws = ctx.ws;
  ws.nspec = 0;
  ws.vib_type = kIr;
  ws.StringGrid1.set_row_count(ws.n_freq + 1);
  ws.StringGrid1.clear_cells();
  ws.StringGrid2.clear_cells();
  for (auto* samples : {&ws.spectra.y_calc, &ws.spectra.y2_calc, &ws.spectra.y3_calc}) {
    std::fill(samples->begin(), samples->end(), 0.0);
  }
  if (ctx.main_surface != nullptr) {
    const PlotMap map = clear_plot(*ctx.main_surface, ws.spectra);
    ws.gwidth = map.gwidth;
    ws.gheight = map.gheight;
  }
}

void save_command(CommandContext& ctx) {
  Workspace& ws = ctx.ws;
  if (ws.nspec == 0) {
    ctx.dialogs.show_message("Error!! No data imported yet!!");
    return;
  }
  const std::optional<std::string> chosen = ctx.dialogs.save_file(initial_directory(ws));
  if (!chosen) return;
  if (ctx.remember_directories) remember_directory(ws, *chosen, ctx.dialogs);
  write_report(*chosen, ws, ctx.controls, ctx.progress);
}

}  // namespace vibspec
