#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/read/freq_reader.h"
#include "core/read/program_detect.h"

namespace vibspec {

class Progress;

// Reads the modes of a frequency output: the program named by `forced`, else the one the
// detector recognises in the file; a file of no recognised program is read as a Gaussian output
// (Turbomole's vib.out and xtb's g98.out copy its layout), and when that finds no modes the error
// names every program vibspec reads. Fills table.origin.info with the program, its version and
// what the reader noted. Throws IoError naming the file, the program and the line.
FrequencyTable read_program_output(const std::string& path, ImportKind kind,
                                   std::optional<Program> forced, std::size_t buffer_size = 1 << 20,
                                   Progress* progress = nullptr);

// The programs that have a reader, as a message lists them: "Gaussian, ORCA, ... and Molden
// files".
std::string supported_programs_text();

// What an import read, one line each, e.g. "program: ORCA 6.0.1", "scaling: ...", "note: ...".
std::vector<std::string> info_lines(const ReadInfo& info);

}  // namespace vibspec
