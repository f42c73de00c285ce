/*
 * Reads a program's frequency output by choosing a reader and passing it one ReadRequest. The
 * detector names the program unless a forced program overrides it, and a file of no recognised
 * program is read in Gaussian's layout. kReaders maps each Program to its reader function, and
 * reader_of looks it up. After the read, notes go into table.origin.info, and info_lines turns
 * that info into display lines.
 */
#include "core/read/program_reader.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "core/errors.h"
#include "core/read/table_builder.h"

namespace vibspec {
namespace {

using ReaderFunction = FrequencyTable (*)(const ReadRequest&);

struct ProgramReader {
  Program program;
  ReaderFunction read;
};

// Adapts the Gaussian reader, which takes separate arguments, to the ReaderFunction signature that
// kReaders needs.
FrequencyTable read_gaussian_request(const ReadRequest& request) {
  return read_gaussian_output(request.path, request.kind, request.buffer_size, request.progress);
}

// One row a program: a new reader adds its row here and its detection rule in program_detect.cpp.
constexpr std::array<ProgramReader, 9> kReaders = {{
    {Program::kGaussian, read_gaussian_request},
    {Program::kOrca, read_orca_output},
    {Program::kQchem, read_qchem_output},
    {Program::kNwchem, read_nwchem_output},
    {Program::kPsi4, read_psi4_output},
    {Program::kMolden, read_molden_file},
    {Program::kGamess, read_gamess_output},
    {Program::kMolpro, read_molpro_output},
    {Program::kTurbomole, read_turbomole_output},
}};

// Linear search of kReaders; nullptr when no row names the program, which read_program_output
// reports as an IoError.
const ProgramReader* reader_of(Program program) {
  for (const ProgramReader& reader : kReaders) {
    if (reader.program == program) return &reader;
  }
  return nullptr;
}

// A note on another program's output after the one read, e.g. an ORCA output with a Gaussian
// output appended.
void note_other_output(const Detection& detection, ReadInfo& info) {
  if (!detection.other) return;
  const OtherBanner& other = *detection.other;
  info.notes.push_back("the file also holds a " + other.name + " output: its banner \"" +
                       other.banner + "\" at line " + std::to_string(other.line) + " follows the " +
                       std::string(program_name(detection.program)) +
                       " output read, and is not read; split the file to read it");
}

}  // namespace

std::string supported_programs_text() {
  std::vector<std::string_view> names;
  bool molden = false;
  for (const ProgramReader& reader : kReaders) {
    // Molden is kept out of the list so the text ends "outputs and Molden files"; names A, B, C
    // give "A, B and C outputs".
    if (reader.program == Program::kMolden) {
      molden = true;
    } else {
      names.push_back(program_name(reader.program));
    }
  }
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) text += k + 1 == names.size() ? " and " : ", ";
    text += names[k];
  }
  text += " outputs";
  if (molden) text += " and Molden files";
  return text;
}

FrequencyTable read_program_output(const std::string& path, ImportKind kind,
                                   std::optional<Program> forced, std::size_t buffer_size,
                                   Progress* progress) {
  std::optional<Detection> detected = detect_program(path);
  // A forced program that differs from the detection replaces it with an empty version and no
  // other banner; a forced program that matches keeps the detected name, version and banner.
  if (forced && (!detected || detected->program != *forced)) {
    detected = Detection{*forced, std::string(program_name(*forced)), {}};
  }
  // With neither a detection nor a forced program, the file is read in Gaussian's layout.
  const ReadRequest request{path, kind, buffer_size, progress,
                            detected.value_or(Detection{Program::kGaussian, "Gaussian", {}})};
  const ProgramReader* reader = reader_of(request.detection.program);
  if (reader == nullptr) {
    const std::string name =
        request.detection.name +
        (request.detection.version.empty() ? "" : " " + request.detection.version);
    throw IoError(path + ": " + name + " output: vibspec does not read " +
                  std::string(program_name(request.detection.program)) + " outputs yet; it reads " +
                  supported_programs_text());
  }
  // Other programs' readers fill their own info, and their errors pass through unchanged.
  if (request.detection.program != Program::kGaussian) {
    FrequencyTable table = reader->read(request);
    note_other_output(request.detection, table.origin.info);
    return table;
  }

  FrequencyTable table;
  try {
    table = reader->read(request);
  } catch (const NoModesError& e) {
    // Only the fallback read, with no program detected, gets the longer message listing every
    // supported program.
    if (detected) throw;
    // The detector reads the head of a file only: a banner after a long preamble (a job
    // script's log) is not seen.
    std::error_code ec;
    // On error, file_size sets ec, so the !ec check keeps long_file false for a file whose size
    // cannot be read.
    const bool long_file = std::filesystem::file_size(path, ec) > kDetectBytes && !ec;
    throw NoModesError(path +
                       ": no vibrational frequencies found (no program recognised from its banner "
                       "or tables, and no line starts with \"IR Inten    --\" as in a Gaussian "
                       "output); vibspec reads " +
                       supported_programs_text() +
                       (long_file ? ". Only the first MiB of a file is searched for a program's "
                                    "banner: if it comes later, name the program with --program"
                                  : ""));
  }
  ReadInfo& info = table.origin.info;
  // The Gaussian reader's program name is set here. Its version comes from the detection, so it is
  // empty when nothing was detected.
  info.program = "Gaussian";
  info.version = request.detection.version;
  if (!detected) info.notes.push_back("no program banner found: read in Gaussian's layout");
  if (detected) note_other_output(*detected, info);
  return table;
}

// For example, program "ORCA" with version "6.0.1" gives "program: ORCA 6.0.1", and an empty
// program gives "program: not recognised".
std::vector<std::string> info_lines(const ReadInfo& info) {
  std::vector<std::string> lines;
  lines.push_back(
      "program: " + (info.program.empty() ? std::string("not recognised") : info.program) +
      (info.version.empty() ? "" : " " + info.version));
  if (!info.scaling.empty()) lines.push_back("scaling: " + info.scaling);
  for (const std::string& note : info.notes) lines.push_back("note: " + note);
  return lines;
}

}  // namespace vibspec
