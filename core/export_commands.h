#pragma once

// The data behind the view's picture, for other programs: the view's "Export data" items and the
// writers that "vibspec-cli export" shares with them, so that both write the same bytes.

#include <string>

#include "core/commands.h"

namespace vibspec {

class AtomicFile;

// What an export writes: the shown samples as CSV, or one computed spectrum as JCAMP-DX.
enum class DataExport { kCsv, kJcamp1, kJcamp2 };

// The shown range's samples as CSV (write_samples_csv), with the measured column when a
// measured spectrum is shown, and the choices of synthesis_about that differ from a plain
// spectrum as "#" lines before the header.
void write_data_csv(AtomicFile& file, const Workspace& ws);

// Spectrum slot (1 or 2) over the shown range as JCAMP-DX, titled with its file's name, the
// provenance lines and the choices of synthesis_about that differ from a plain spectrum as $$
// comments. version: the program's, e.g. "0.1.0".
void write_data_jcamp(AtomicFile& file, const Workspace& ws, const Controls& controls, int slot,
                      const std::string& version);

// The view's "Export data" items: the save dialog that asks before replacing a file, the
// directory memory as for the pictures, then the file written through the save door, which
// refuses the imported outputs and the measured file. Nothing computed: an error message.
void export_data_command(CommandContext& ctx, DataExport what, const std::string& version);

}  // namespace vibspec
