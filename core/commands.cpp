#include "core/commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/errors.h"
#include "core/message_text.h"
#include "core/picture/plot.h"
#include "core/read/freq_reader.h"
#include "core/read/num_text.h"
#include "core/read/program_reader.h"
#include "core/save/report.h"
#include "core/save/save_door.h"
#include "core/spectrum/frequency_scale.h"
#include "core/spectrum/spectrum_notes.h"
#include "core/spectrum/synthesis.h"

namespace vibspec {
namespace {

constexpr const char* kTaskCompleted = "Task Completed!";

// The legend and axis titles of a picture of the files in the two slots, computed with the
// frequency scale factors scales.
PlotLabels picture_labels(const CommandContext& ctx, const std::string& file1,
                          const std::string& file2, std::int32_t kind,
                          const std::array<double, 2>& scales) {
  PlotLabels labels =
      picture_labels(file1, file2, kind, ctx.controls, ctx.ws.separator, ctx.raman_intensity);
  add_frequency_scales(labels, scales);
  return labels;
}

PlotLabels picture_labels(const CommandContext& ctx, const std::array<double, 2>& scales) {
  PlotLabels labels =
      picture_labels(ctx, ctx.ws.FileDum[1], ctx.ws.FileDum[2], ctx.ws.vib_type, scales);
  labels.symmetry = {ctx.ws.origin[1].symmetry, ctx.ws.origin[2].symmetry};
  return labels;
}

// What the view adds to the computed traces of spectra: the measured one, the normalisation, the
// layout.
std::optional<Overlay> view_overlay(const CommandContext& ctx, const Spectra& spectra,
                                    std::int32_t nspec) {
  const MeasuredTrace* measured = ctx.ws.measured ? &*ctx.ws.measured : nullptr;
  return plan_overlay(spectra, nspec, measured, ctx.view_normalisation, ctx.view_layout);
}

// Draws the freshly computed spectra on the main window's surface and on the view's. Both
// pictures are planned first (everything that can fail: the range check, the layout, memory),
// and only then drawn, so that a failure leaves both surfaces as they were, as it leaves the
// workspace; drawing a plan fails no more, so the command's commit follows it safely.
void draw_both(CommandContext& ctx, const Spectra& spectra, std::int32_t nspec, bool clipping,
               const PlotLabels& labels) {
  // Refused whether or not a surface is there, so the batch command fails where a window would.
  if (!spectra.x_calc.empty()) check_plot_range(spectra, ctx.ws.separator);
  std::optional<TracePlan> main_plan;
  std::optional<PicturePlan> view_plan;
  if (ctx.main_surface != nullptr) {
    main_plan.emplace(ctx.main_surface->width(), ctx.main_surface->height(), spectra, nspec,
                      clipping);
  }
  if (ctx.view_surface != nullptr) {
    view_plan.emplace(*ctx.view_surface, spectra, nspec, clipping, ctx.view_style, labels,
                      view_overlay(ctx, spectra, nspec));
  }
  PlotMap map;
  if (main_plan) map = main_plan->draw(*ctx.main_surface);
  if (view_plan) map = view_plan->draw(*ctx.view_surface);
  if (main_plan || view_plan) {
    ctx.ws.gwidth = map.gwidth;
    ctx.ws.gheight = map.gheight;
  }
}

// Where the rows of one table came from.
struct TableSource {
  const std::string& path;
  const TableOrigin& origin;
  ImportKind kind;
  const TextGrid& grid;
};

// A cell that is no number, named by its file, the line in that file, the mode and the column.
// A Raman read of an output without Raman activities fails on the first activity: that is an IR
// output opened with the wrong command, and the message says so.
std::string cell_message(const CellError& e, const TableSource& source) {
  const std::int64_t line = cell_line(source.origin, source.kind, e.col, e.row);
  if (line == 0 || source.path.empty()) return e.what();
  const std::string file = file_name(source.path);
  const std::string at = "line " + std::to_string(line) + " (mode " + std::to_string(e.row);
  const std::string& column = header_texts(source.kind)[static_cast<std::size_t>(e.col)];
  // A block that the end of the file cuts: its missing lines read as empty, and its values on
  // the last line may be cut anywhere, so a cell that is no number there is the cut's doing.
  const TableOrigin& origin = source.origin;
  if (origin.last_line > 0 && line > origin.last_line) {
    return file + ": the file ends at line " + std::to_string(origin.last_line) + ", before " + at +
           ", " + column + "); is the output truncated?";
  }
  if (origin.cut_from != 0 && line == origin.last_line &&
      origin.row_lines[static_cast<std::size_t>(e.row)] >= origin.cut_from) {
    return file + ": the file ends inside " + at + ", " + column + " " + quoted(e.text) +
           "); is the output truncated?";
  }
  if (source.kind == kRaman && !origin.raman_activities) {
    return file + ": no Raman activities at " + at +
           "); is this an IR-only output? Open it with \"Open Gaussian IR (Freq=Default)\"";
  }
  return file + ": " + at + ", " + column + "): " + quoted(e.text) +
         " is not a valid floating point value";
}

// A row whose sum overflowed, named by its file, line and values.
std::string row_message(const RowError& e, const TableSource& source) {
  const std::int64_t line = cell_line(source.origin, source.kind, 1, e.row);
  if (line == 0 || source.path.empty() || e.row >= source.grid.row_count()) return e.what();
  const auto& header = header_texts(source.kind);
  return file_name(source.path) + ": line " + std::to_string(line) + " (mode " +
         std::to_string(e.row) + ", " + header[1] + " " + quoted(source.grid.cell(1, e.row)) +
         ", " + header[5] + " " + quoted(source.grid.cell(5, e.row)) + "): " + e.reason;
}

// Runs the synthesis; a cell that is no number is then named by its file and line.
void synthesize_named(const SynthesisInput& input, CommandContext& ctx, SynthesisTexts& texts,
                      const TableSource& table1, const TableSource& table2) {
  try {
    synthesize(input, ctx.controls, ctx.ws.spare, texts, ctx.progress);
  } catch (const CellError& e) {
    throw ConversionError(cell_message(e, e.table == 1 ? table1 : table2));
  } catch (const RowError& e) {
    throw FloatError(row_message(e, e.table == 1 ? table1 : table2));
  }
}

// Xmin above Xmax would draw the spectrum mirrored and upside down over a y range of +-1e14:
// refused as an empty range is. A chemist who reads IR spectra from high to low wavenumber gets
// that from the view's "High to low wavenumber" item. (A table whose frequencies fall gives a
// falling grid, whose import writes Xmin above Xmax; that order is left as it is.)
void refuse_reversed_range(const Spectra& s, char separator) {
  if (s.x_calc.size() < 2 || !(s.x_calc.back() > s.x_calc.front())) return;
  if (!(s.gxmin > s.gxmax)) return;
  throw FloatError("The plot range is reversed: Xmin (" + number_to_text(s.gxmin, separator) +
                   ") is above Xmax (" + number_to_text(s.gxmax, separator) +
                   "); type the lower wavenumber into Xmin (the resizable view's Plot menu has "
                   "\"High to low wavenumber\")");
}

}  // namespace

PlotLabels picture_labels(const std::string& file1, const std::string& file2, std::int32_t kind,
                          const Controls& controls, char separator,
                          const std::optional<RamanLaser>& raman_intensity) {
  PlotLabels labels = plot_labels(file1, file2, kind, controls, separator);
  if (kind == kRaman && raman_intensity) {
    labels.y_title = raman_intensity_title(*raman_intensity);
    // Beside a measured spectrum or a picture drawn with activities, each entry says what it is.
    for (std::string* name : {&labels.name1, &labels.name2}) {
      if (!name->empty()) *name += " (intensity)";
    }
  }
  return labels;
}

void import_command(CommandContext& ctx, ImportKind kind) {
  Workspace& ws = ctx.ws;
  if (!admission_check(ws, kind, ctx.dialogs)) return;
  const std::optional<std::string> chosen = ctx.dialogs.open_file(initial_directory(ws));
  if (!chosen) return;
  const std::string& path = *chosen;
  const std::int32_t slot = next_slot(ws, ctx.dialogs);
  if (ctx.remember_directories) remember_directory(ws, path, ctx.dialogs);

  // Everything below works on new values; the workspace changes only once all of it succeeded.
  FrequencyTable table = read_program_output(path, kind, ctx.program, 1 << 20, ctx.progress);
  const TextGrid& table1 = slot == 1 ? table.grid : ws.StringGrid1;
  const TextGrid& table2 = slot == 2 ? table.grid : ws.StringGrid2;
  SynthesisInput input{table1, table2, slot, table.n_freq, SynthesisVariant::kImport, ws.separator};
  input.outcome_only = ctx.samples_replaced_later;
  input.leave_out_imaginary = ctx.leave_out_imaginary;
  input.scale1 = ctx.frequency_scale[0];
  input.scale2 = ctx.frequency_scale[1];
  if (kind == kRaman) input.raman_intensity = ctx.raman_intensity;
  SynthesisTexts texts;
  const std::size_t other = slot == 1 ? 2 : 1;
  const TableSource read{path, table.origin, kind, table.grid};
  const TableSource kept{ws.FileDum[other], ws.origin[other], kind, other == 1 ? table1 : table2};
  synthesize_named(input, ctx, texts, slot == 1 ? read : kept, slot == 2 ? read : kept);
  std::array<std::string, 4> file_names = ws.FileDum;
  file_names[0] = path;
  file_names[static_cast<std::size_t>(slot)] = path;
  PlotLabels labels = picture_labels(ctx, file_names[1], file_names[2],
                                     slot == 1 ? kind : ws.vib_type, ctx.frequency_scale);
  labels.symmetry = {slot == 1 ? table.origin.symmetry : ws.origin[1].symmetry,
                     slot == 2 ? table.origin.symmetry : ws.origin[2].symmetry};
  draw_both(ctx, ws.spare, slot, false, labels);

  // The commit only swaps, moves and assigns numbers: nothing here can throw, so a failure above
  // leaves the workspace wholly as it was.
  static_assert(std::is_nothrow_swappable_v<Spectra> &&
                std::is_nothrow_move_assignable_v<TextGrid>);
  std::swap(ws.spectra, ws.spare);
  (slot == 1 ? ws.StringGrid1 : ws.StringGrid2) = std::move(table.grid);
  ws.nspec = slot;
  ws.frequency_scale = ctx.frequency_scale;
  ws.raman_intensity = kind == kRaman ? ctx.raman_intensity : std::nullopt;
  ws.imaginary_left_out = ctx.leave_out_imaginary;
  if (slot == 1) ws.vib_type = kind;
  ws.FileDum.swap(file_names);
  ws.n_freq = table.n_freq;
  ws.n_freq_set = table.n_freq_set;
  ws.pos_freq_set = std::move(table.pos_freq_set);
  ws.origin[static_cast<std::size_t>(slot)] = std::move(table.origin);
  ctx.controls.Xmin = std::move(texts.Xmin);
  ctx.controls.Xmax = std::move(texts.Xmax);
  ws.import_range = {ctx.controls.Xmin, ctx.controls.Xmax};

  // What the reader noticed (a file cut inside a mode block) and what the spectrum holds go to
  // the notes, which cost no extra click; the completion message stays as it is.
  for (const std::string& note : table.notes) ctx.dialogs.show_note(note);
  // Another program's output says what was read (program, version, a scaling it already applied,
  // which of several calculations); a plain Gaussian output reads as it always has, silently.
  const ReadInfo& info = ws.origin[static_cast<std::size_t>(slot)].info;
  if ((!info.program.empty() && info.program != "Gaussian") || !info.scaling.empty() ||
      !info.notes.empty()) {
    std::string said;
    for (const std::string& line : info_lines(info)) said += (said.empty() ? "" : "; ") + line;
    ctx.dialogs.show_note(file_name(path) + ": " + said);
  }
  const TextGrid& read_table = slot == 1 ? ws.StringGrid1 : ws.StringGrid2;
  // Raman intensities give an imaginary mode no band: it is left out as well.
  const bool no_imaginary_band = ctx.leave_out_imaginary || (kind == kRaman && ctx.raman_intensity);
  if (auto note = imaginary_modes_note(path, read_table, no_imaginary_band,
                                       ctx.how_to_leave_out_imaginary, ws.separator)) {
    ctx.dialogs.show_note(*note);
  }
  if (auto note = sampling_note(ws.spectra, ctx.controls, ws.separator)) {
    ctx.dialogs.show_note(*note);
  }
  ctx.dialogs.show_message(kTaskCompleted);
}

namespace {

void redraw(CommandContext& ctx, bool say_done) {
  Workspace& ws = ctx.ws;
  // Without data there is nothing to update: said as Save says it, not as an empty cell.
  if (ws.nspec == 0) {
    ctx.dialogs.show_message("Error!! No data imported yet!!");
    return;
  }
  SynthesisInput input{
      ws.StringGrid1, ws.StringGrid2, ws.nspec, ws.n_freq, SynthesisVariant::kRedraw, ws.separator};
  input.leave_out_imaginary = ctx.leave_out_imaginary;
  input.scale1 = ctx.frequency_scale[0];
  input.scale2 = ctx.frequency_scale[1];
  const auto kind = static_cast<ImportKind>(ws.vib_type);
  if (kind == kRaman) input.raman_intensity = ctx.raman_intensity;
  SynthesisTexts texts;
  synthesize_named(input, ctx, texts, {ws.FileDum[1], ws.origin[1], kind, ws.StringGrid1},
                   {ws.FileDum[2], ws.origin[2], kind, ws.StringGrid2});
  refuse_reversed_range(ws.spare, ws.separator);
  draw_both(ctx, ws.spare, ws.nspec, true, picture_labels(ctx, ctx.frequency_scale));
  std::swap(ws.spectra, ws.spare);
  ws.frequency_scale = ctx.frequency_scale;
  ws.raman_intensity = kind == kRaman ? ctx.raman_intensity : std::nullopt;
  ws.imaginary_left_out = ctx.leave_out_imaginary;
  if (auto note = sampling_note(ws.spectra, ctx.controls, ws.separator)) {
    ctx.dialogs.show_note(*note);
  }
  if (say_done) ctx.dialogs.show_message(kTaskCompleted);
}

}  // namespace

void redraw_command(CommandContext& ctx) { redraw(ctx, true); }

void zoom_command(CommandContext& ctx, const std::string& xmin, const std::string& xmax) {
  ctx.controls.Xmin = xmin;
  ctx.controls.Xmax = xmax;
  redraw(ctx, false);
}

void full_range_command(CommandContext& ctx) {
  if (ctx.ws.nspec > 0) {
    ctx.controls.Xmin = ctx.ws.import_range[0];
    ctx.controls.Xmax = ctx.ws.import_range[1];
  }
  redraw(ctx, false);
}

void view_redraw_command(CommandContext& ctx) {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (ctx.view_surface == nullptr) return;
  const PlotMap map = draw_picture(*ctx.view_surface, ctx.ws.spectra, ctx.ws.nspec, true,
                                   ctx.view_style, picture_labels(ctx, ctx.ws.frequency_scale),
                                   view_overlay(ctx, ctx.ws.spectra, ctx.ws.nspec));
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
  for (TableOrigin& origin : ws.origin) origin = TableOrigin{};
  for (auto* samples : {&ws.spectra.y_calc, &ws.spectra.y2_calc, &ws.spectra.y3_calc}) {
    std::fill(samples->begin(), samples->end(), 0.0);
  }
  // The view keeps no traces, legend or read-out of data that are gone.
  if (ctx.view_surface != nullptr) clear_plot(*ctx.view_surface, ws.spectra);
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

void save_picture_command(CommandContext& ctx, const std::function<void(AtomicFile&)>& write) {
  Workspace& ws = ctx.ws;
  const std::optional<std::string> chosen = ctx.dialogs.save_file_asking(initial_directory(ws));
  if (!chosen) return;
  if (ctx.remember_directories) remember_directory(ws, *chosen, ctx.dialogs);
  SaveDoor door(read_files(ws));
  write(door.open(*chosen));
  door.commit();
}

}  // namespace vibspec
