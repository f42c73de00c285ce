#pragma once

#include <array>
#include <cstdio>
#include <string>

namespace vibspec::testing {

// One group of three modes as Gaussian prints it in a Raman run, with `atoms` displacement
// lines: the shape of the sections the reader looks for, with made-up values.
inline std::string mode_group(int first_mode, int atoms) {
  char line[256];
  std::string text;
  std::snprintf(line, sizeof line, "%23d%23d%23d\n", first_mode, first_mode + 1, first_mode + 2);
  text += line;
  text += "                     AG                     BU                     AG\n";
  const char* labels[] = {"Frequencies --", "Red. masses --", "Frc consts  --", "IR Inten    --",
                          "Raman Activ --", "Depolar (P) --", "Depolar (U) --"};
  int k = 0;
  for (const char* label : labels) {
    const double base = k++ == 0 ? 100.0 + first_mode * 0.35 : 0.5 + (first_mode % 97) * 0.01;
    std::snprintf(line, sizeof line, " %s %11.4f %22.4f %22.4f\n", label, base, base + 0.1,
                  base + 0.2);
    text += line;
  }
  text += "  Atom  AN      X      Y      Z        X      Y      Z        X      Y      Z\n";
  for (int atom = 1; atom <= atoms; ++atom) {
    std::snprintf(line, sizeof line, "%6d%4d%9.2f%7.2f%7.2f%9.2f%7.2f%7.2f%9.2f%7.2f%7.2f\n", atom,
                  6, 0.01, -0.02, 0.03, 0.04, -0.05, 0.06, 0.07, 0.08, -0.09);
    text += line;
  }
  return text;
}

// Writes an output of `modes` modes (a multiple of three) in groups of `atoms` atom lines, with
// `filler` bytes of other output before the frequency section and a blank line after it. Returns
// false on a write error.
inline bool write_output(const std::string& path, int modes, int atoms, long long filler = 0) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const std::string other(79, '-');
  for (long long written = 0; written < filler; written += 80) {
    std::fputs(other.c_str(), out);
    std::fputc('\n', out);
  }
  for (int mode = 1; mode <= modes; mode += 3) {
    const std::string group = mode_group(mode, atoms);
    std::fwrite(group.data(), 1, group.size(), out);
  }
  // A blank line ends the listing, as in every real output.
  std::fputc('\n', out);
  return std::fclose(out) == 0;
}

// A frequency section of three modes with the given texts as frequencies and IR intensities.
inline std::string three_modes(const std::array<const char*, 3>& freq,
                               const std::array<const char*, 3>& inten) {
  std::string text =
      "                      1                      2                      3\n"
      "                     A                      A                      A\n";
  char line[256];
  auto row = [&](const char* label, const std::array<const char*, 3>& v) {
    std::snprintf(line, sizeof line, " %s %10s %22s %22s\n", label, v[0], v[1], v[2]);
    text += line;
  };
  row("Frequencies --", freq);
  row("Red. masses --", {"1.0000", "1.0000", "1.0000"});
  row("Frc consts  --", {"0.1000", "0.1000", "0.1000"});
  row("IR Inten    --", inten);
  text +=
      "  Atom  AN      X      Y      Z        X      Y      Z        X      Y      Z\n"
      "     1   6     0.01  -0.02   0.03     0.04  -0.05   0.06     0.07   0.08  -0.09\n"
      "\n";  // a blank line ends the listing, as in every real output
  return text;
}

}  // namespace vibspec::testing
