#include "cli/export_command.h"

#include "core/save/data_export.h"
#include "core/save/provenance.h"

namespace vibspec {

ExportFiles open_export_files(SaveDoor& door, const Options& o) {
  ExportFiles files;
  if (o.csv) files.csv = &door.open(*o.csv);
  if (o.jcamp) files.jcamp = &door.open(*o.jcamp);
  if (o.jcamp2) files.jcamp2 = &door.open(*o.jcamp2);
  return files;
}

void write_export_files(const ExportFiles& files, const Workspace& ws, const Controls& controls) {
  const SampleRange range = shown_samples(ws.spectra);
  if (files.csv) write_samples_csv(*files.csv, ws.spectra, ws.nspec, range);
  const std::vector<std::string> made = provenance(ws, controls, VIBSPEC_VERSION);
  auto jcamp = [&](AtomicFile* file, int slot, const std::vector<double>& y) {
    if (file == nullptr) return;
    JcampText text;
    text.title = base_name(ws.FileDum[static_cast<std::size_t>(slot)]);
    text.raman = ws.vib_type == kRaman;
    text.comments = made;
    write_jcamp(*file, ws.spectra.x_calc, y, range, text);
  };
  jcamp(files.jcamp, 1, ws.spectra.y_calc);
  jcamp(files.jcamp2, 2, ws.spectra.y2_calc);
}

}  // namespace vibspec
