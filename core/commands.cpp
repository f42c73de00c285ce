#include "core/commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/errors.h"
#include "core/picture/plot.h"
#include "core/read/freq_reader.h"
#include "core/read/program_reader.h"
#include "core/save/report.h"
#include "core/spectrum/synthesis.h"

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

// A text as a message can show it: control bytes escaped, so that a NUL cannot cut the message
// short and a line feed cannot break it, e.g. '61.\0 36'.
std::string escaped(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
    } else if (c == '\0') {
      out += "\\0";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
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
  const std::int32_t line = cell_line(source.origin, source.kind, e.col, e.row);
  if (line == 0 || source.path.empty()) return e.what();
  const std::string at = "line " + std::to_string(line) + " (mode " + std::to_string(e.row);
  if (source.kind == kRaman && !source.origin.raman_activities) {
    return source.path + ": no Raman activities at " + at +
           "); is this an IR-only output? Open it with \"Open Gaussian IR (Freq=Default)\"";
  }
  const std::string& column = header_texts(source.kind)[static_cast<std::size_t>(e.col)];
  if (source.origin.last_line > 0 && line > source.origin.last_line) {
    return source.path + ": the file ends at line " + std::to_string(source.origin.last_line) +
           ", before " + at + ", " + column + "); is the output truncated?";
  }
  return source.path + ": " + at + ", " + column + "): '" + escaped(e.text) +
         "' is not a valid floating point value";
}

// A row whose sum overflowed, named by its file, line and values.
std::string row_message(const RowError& e, const TableSource& source) {
  const std::int32_t line = cell_line(source.origin, source.kind, 1, e.row);
  if (line == 0 || source.path.empty() || e.row >= source.grid.row_count()) return e.what();
  const auto& header = header_texts(source.kind);
  return source.path + ": line " + std::to_string(line) + " (mode " + std::to_string(e.row) + ", " +
         header[1] + " '" + escaped(source.grid.cell(1, e.row)) + "', " + header[5] + " '" +
         escaped(source.grid.cell(5, e.row)) + "'): " + e.reason;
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
  FrequencyTable table = read_program_output(path, kind, ctx.program, 1 << 20, ctx.progress);
  const TextGrid& table1 = slot == 1 ? table.grid : ws.StringGrid1;
  const TextGrid& table2 = slot == 2 ? table.grid : ws.StringGrid2;
  SynthesisInput input{table1, table2, slot, table.n_freq, SynthesisVariant::kImport, ws.separator};
  input.outcome_only = ctx.samples_replaced_later;
  SynthesisTexts texts;
  const std::size_t other = slot == 1 ? 2 : 1;
  const TableSource read{path, table.origin, kind, table.grid};
  const TableSource kept{ws.FileDum[other], ws.origin[other], kind, other == 1 ? table1 : table2};
  synthesize_named(input, ctx, texts, slot == 1 ? read : kept, slot == 2 ? read : kept);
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
  ws.origin[static_cast<std::size_t>(slot)] = std::move(table.origin);
  ctx.controls.Xmin = std::move(texts.Xmin);
  ctx.controls.Xmax = std::move(texts.Xmax);

  ctx.dialogs.show_message(kTaskCompleted);
}

void redraw_command(CommandContext& ctx) {
  Workspace& ws = ctx.ws;
  // Without data there is nothing to update: said as Save says it, not as an empty cell.
  if (ws.nspec == 0) {
    ctx.dialogs.show_message("Error!! No data imported yet!!");
    return;
  }
  SynthesisInput input{
      ws.StringGrid1, ws.StringGrid2, ws.nspec, ws.n_freq, SynthesisVariant::kRedraw, ws.separator};
  SynthesisTexts texts;
  const auto kind = static_cast<ImportKind>(ws.vib_type);
  synthesize_named(input, ctx, texts, {ws.FileDum[1], ws.origin[1], kind, ws.StringGrid1},
                   {ws.FileDum[2], ws.origin[2], kind, ws.StringGrid2});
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
  for (TableOrigin& origin : ws.origin) origin = TableOrigin{};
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
