#pragma once

#include "core/commands.h"

namespace vibspec {

// The view's "Show measured spectrum...": the open dialog, the read (with progress), the view
// drawn with the measured trace, then the trace kept and the reader's notes shown (a
// transmittance converted to absorbance among them). Where the file holds several spectra (the
// blocks of a compound JCAMP-DX file, the columns of a text file), a list asks which. A failure
// leaves the view and the measured spectrum shown before as they were, and throws.
void show_measured_command(CommandContext& ctx);

// Reads path as the measured spectrum, as show_measured_command does after its dialog, the
// spectrum or columns that choice names where the file holds several.
void load_measured(CommandContext& ctx, const std::string& path, const MeasuredChoice& choice = {});

// The view's "Remove measured spectrum": the view is drawn again without it.
void remove_measured_command(CommandContext& ctx);

}  // namespace vibspec
