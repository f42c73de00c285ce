#pragma once

// What a run of the batch command reads and where its output goes: the files its saves must
// leave alone, standard output for "-", and what standard output carries.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/save/save_door.h"

namespace vibspec {

struct Options;

// Every file the options make the command read: the FILEs (imported outputs, or the measured
// spectrum of `spectrum`), --exp (the measured spectrum) and --style (the style file).
std::vector<SaveInput> files_read(const Options& o);

// What the command writes to standard output, as its messages name it ("the report", "the
// table", "the CSV", ...); nullopt when it writes nothing there.
std::optional<std::string> standard_output_use(const Options& o);

// path opened through door, or for "-" the copy that the door sends to out on commit, named
// what ("the PNG picture"): "-" stands for standard output wherever a file is written.
AtomicFile& open_target(SaveDoor& door, std::ostream& out, const std::string& path,
                        const std::string& what);

}  // namespace vibspec
