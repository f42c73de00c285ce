#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vibspec {

// The programs whose outputs the detector names.
enum class Program {
  kGaussian,
  kOrca,
  kQchem,
  kNwchem,
  kPsi4,
  kGamess,  // GAMESS-US, Firefly and PC GAMESS: one layout of the mode tables
  kMolpro,
  kTurbomole,  // aoforce.out and the vibspectrum file
  kMolden,
};

// Another program's banner after the first one's: that program's output appended to the first
// (cat a.out b.log > both.out). Its readers read only the first program's tables.
struct OtherBanner {
  std::string name;    // the program as the banner names it, e.g. "Gaussian"
  std::string banner;  // the banner's text, e.g. "Entering Gaussian System"
  long long line = 0;  // 1-based line of the banner in the file
};

// What the detector found: the program, the name it goes by in this file (e.g. "Firefly" for a
// kGamess output) and its version as printed ("6.0.1"; empty when the file prints none), and
// another program's banner after its own, where the first and the last kDetectBytes of the file
// show one.
struct Detection {
  Program program = Program::kGaussian;
  std::string name;
  std::string version;
  std::optional<OtherBanner> other = std::nullopt;
};

// The name of a program in messages, e.g. "Q-Chem".
std::string_view program_name(Program program);

// The program a --program argument names: the name in any case, with or without its hyphen
// ("qchem", "Q-Chem"), or "firefly", "turbomole", "molden".
std::optional<Program> program_from_name(std::string_view name);

// The names program_from_name accepts, for messages: "gaussian, orca, qchem, ...".
std::string program_choices();

// How many bytes from the start of a file the detector reads.
inline constexpr std::size_t kDetectBytes = std::size_t{1} << 20;

// Names the program from the first part of an output: the earliest program banner there (PC
// GAMESS prints the GAMESS-US banner it is based on before its own, and is PC GAMESS), else the
// first program's mode table heading there. A Gaussian mode block ("IR Inten    --") before
// any other program's table makes it Gaussian layout, as Turbomole's vib.out and xtb's g98.out
// are. nullopt when nothing is recognised.
std::optional<Detection> detect_program_text(std::string_view head);

// detect_program_text on the first kDetectBytes of the file, and a look for another program's
// banner in its last kDetectBytes; nullopt also when the file is no regular file or cannot be
// read (the reader then says why).
std::optional<Detection> detect_program(const std::string& path);

}  // namespace vibspec
