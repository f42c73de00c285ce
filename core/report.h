#pragma once

#include <string>

#include "core/controls.h"
#include "core/workspace.h"

namespace vibspec {

class Progress;

// Writes the saved spectra report to path through a temporary file that replaces path only when
// complete. Throws IoError naming the path, ConversionError for Edit1/Edit2, CancelledError.
void write_report(const std::string& path, const Workspace& ws, const Controls& controls,
                  Progress* progress);

}  // namespace vibspec
