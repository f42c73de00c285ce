#pragma once

#include <string>
#include <vector>

#include "core/controls.h"
#include "core/save/save_door.h"
#include "core/workspace.h"

namespace vibspec {

class AtomicFile;
class Progress;

// Writes the saved spectra report to path through the save door (core/save/save_door.h): a
// temporary file that replaces path only when complete; an imported output is refused. Throws
// IoError naming the path, ConversionError for Edit1/Edit2, CancelledError.
void write_report(const std::string& path, const Workspace& ws, const Controls& controls,
                  Progress* progress);

// The steps of write_report for a command that writes several files and puts them in place
// together: the checks that need no file, then the report into an open file, not committed.
void check_report(const Workspace& ws, const Controls& controls);
void write_report_to(AtomicFile& file, const Workspace& ws, const Controls& controls,
                     Progress* progress);

// The files the workspace's data were read from (the imported outputs and the measured
// spectrum), for the save door: a save must not replace any of them.
std::vector<SaveInput> read_files(const Workspace& ws);

}  // namespace vibspec
