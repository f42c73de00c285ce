#include "cli/export_command.h"

#include "core/export_commands.h"

namespace vibspec {

ExportFiles open_export_files(SaveDoor& door, const Options& o) {
  ExportFiles files;
  if (o.csv) files.csv = &door.open(*o.csv);
  if (o.jcamp) files.jcamp = &door.open(*o.jcamp);
  if (o.jcamp2) files.jcamp2 = &door.open(*o.jcamp2);
  return files;
}

void write_export_files(const ExportFiles& files, const Workspace& ws, const Controls& controls) {
  // The same writers as the view's "Export data" items.
  if (files.csv) write_data_csv(*files.csv, ws);
  if (files.jcamp) write_data_jcamp(*files.jcamp, ws, controls, 1, VIBSPEC_VERSION);
  if (files.jcamp2) write_data_jcamp(*files.jcamp2, ws, controls, 2, VIBSPEC_VERSION);
}

}  // namespace vibspec
