/*
 * Opens the export command's CSV and JCAMP-DX targets through the save door. After the imports, it
 * writes each opened target from the workspace; a target not asked for stays null and is skipped.
 */
#include "cli/export_command.h"

#include "cli/targets.h"
#include "core/export_commands.h"

namespace vibspec {

ExportFiles open_export_files(SaveDoor& door, const Options& o, std::ostream& out) {
  ExportFiles files;
  if (o.csv) files.csv = &open_target(door, out, *o.csv, "the CSV");
  if (o.jcamp) files.jcamp = &open_target(door, out, *o.jcamp, "the JCAMP-DX of spectrum 1");
  if (o.jcamp2) files.jcamp2 = &open_target(door, out, *o.jcamp2, "the JCAMP-DX of spectrum 2");
  return files;
}

void write_export_files(const ExportFiles& files, const Workspace& ws, const Controls& controls) {
  // The same writers as the view's "Export data" items.
  if (files.csv) write_data_csv(*files.csv, ws);
  // The fourth argument selects spectrum 1 or spectrum 2.
  if (files.jcamp) write_data_jcamp(*files.jcamp, ws, controls, 1, VIBSPEC_VERSION);
  if (files.jcamp2) write_data_jcamp(*files.jcamp2, ws, controls, 2, VIBSPEC_VERSION);
}

}  // namespace vibspec
