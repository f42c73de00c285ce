/*
 * Writes the computed spectra for other programs, either the shown samples as CSV or one slot as
 * JCAMP-DX, and runs the export command that picks the file. The command first checks that
 * something has been imported and asks for a path. It may remember that path's directory, then
 * opens the file through a SaveDoor built from the files that were read. It writes the chosen
 * format and commits the door last.
 */
#include "core/export_commands.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/save/data_export.h"
#include "core/save/provenance.h"
#include "core/save/report.h"
#include "core/save/save_door.h"

namespace vibspec {

void write_data_csv(AtomicFile& file, const Workspace& ws) {
  write_samples_csv(file, ws.spectra, ws.nspec, shown_samples(ws.spectra),
                    ws.measured ? &*ws.measured : nullptr, synthesis_about(ws, false));
}

void write_data_jcamp(AtomicFile& file, const Workspace& ws, const Controls& controls, int slot,
                      const std::string& version) {
  JcampText text;
  // The slot indexes FileDum directly, so slot 1 titles with FileDum[1] and slot 2 with
  // FileDum[2].
  text.title = base_name(ws.FileDum[static_cast<std::size_t>(slot)]);
  text.raman = ws.vib_type == kRaman;
  text.comments = provenance(ws, controls, version);
  for (std::string& line : synthesis_about(ws, false)) text.comments.push_back(std::move(line));
  // Slot 2 takes y2_calc; any other slot takes y_calc.
  write_jcamp(file, ws.spectra.x_calc, slot == 2 ? ws.spectra.y2_calc : ws.spectra.y_calc,
              shown_samples(ws.spectra), text);
}

void export_data_command(CommandContext& ctx, DataExport what, const std::string& version) {
  Workspace& ws = ctx.ws;
  // Having nothing imported only shows a message, while a missing spectrum 2 below throws.
  if (ws.nspec == 0) {
    ctx.dialogs.show_message("Error!! No data imported yet!!");
    return;
  }
  if (what == DataExport::kJcamp2 && ws.nspec < 2) {
    throw ConversionError("There is no spectrum 2 to export: import a second file first.");
  }
  const std::optional<std::string> chosen = ctx.dialogs.save_file_asking(initial_directory(ws));
  // Cancel in the dialog returns before any file is opened.
  if (!chosen) return;
  if (ctx.remember_directories) remember_directory(ws, *chosen, ctx.dialogs);
  SaveDoor door(read_files(ws));
  AtomicFile& file = door.open(*chosen);
  if (what == DataExport::kCsv) {
    write_data_csv(file, ws);
  } else {
    write_data_jcamp(file, ws, ctx.controls, what == DataExport::kJcamp1 ? 1 : 2, version);
  }
  door.commit();
}

}  // namespace vibspec
