#pragma once

#include <iosfwd>

#include "cli/options.h"
#include "core/save/save_door.h"
#include "core/workspace.h"

namespace vibspec {

// The files of the export command, opened through the command's save door with its other
// targets ("-" as the copy for standard output, out), then written from the workspace after the
// imports.
struct ExportFiles {
  AtomicFile* csv = nullptr;
  AtomicFile* jcamp = nullptr;
  AtomicFile* jcamp2 = nullptr;
};
ExportFiles open_export_files(SaveDoor& door, const Options& o, std::ostream& out);
void write_export_files(const ExportFiles& files, const Workspace& ws, const Controls& controls);

}  // namespace vibspec
