#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/controls.h"
#include "core/picture/overlay.h"
#include "core/read/measured_spectrum.h"
#include "core/read/program_detect.h"
#include "core/read/table_origin.h"
#include "core/spectrum/raman_intensity.h"

namespace vibspec {

// What the command line asks for: the command, its files and targets, and the main window's
// controls as the options set them.
struct Options {
  std::string command;
  std::optional<ImportKind> kind;
  std::vector<std::string> files;
  std::optional<std::string> out;
  std::optional<std::string> png;
  std::optional<std::string> svg;
  std::optional<std::string> pdf;
  std::optional<std::string> csv;     // export: the shown samples as CSV
  std::optional<std::string> jcamp;   // export: spectrum 1 as JCAMP-DX
  std::optional<std::string> jcamp2;  // export: spectrum 2 as JCAMP-DX
  bool axes = false;
  // The picture's size in pixels (from millimetres at dpi with --size WxHmm) and its
  // resolution; text and lines grow with dpi / 96 when --dpi is given.
  bool sticks = false;  // --sticks: the modes as sticks under the curves
  int peak_labels = 0;  // --labels N: wavenumber labels over the N strongest maxima
  int png_width = 1047;
  int png_height = 585;
  int dpi = 96;
  bool dpi_given = false;
  std::optional<std::array<double, 2>> size_mm;
  std::optional<std::string> style;  // --style FILE: line width, palette, font size  // --size
                                     // WxHmm, turned into pixels at dpi
  bool quiet = false;
  bool no_imaginary = false;
  std::optional<RamanLaser> raman_intensity =
      std::nullopt;                // --raman-intensity: intensities, not activities
  std::optional<Program> program;  // --program: the reader to use instead of the detected one
  bool info = false;               // --info: what the import read, on standard error
  bool absorbance = false;         // spectrum: transmittance converted to absorbance
  std::optional<std::string> xmin, xmax;
  // --exp: the measured spectrum, drawn in the pictures and scored by compare.
  std::optional<std::string> exp;
  // --block N, --x-column C, --y-column C: the spectrum read from a measured file that holds
  // several (a compound JCAMP-DX file, a text file of three or more columns).
  MeasuredChoice measured_choice;
  Normalisation normalisation = Normalisation::kNone;  // --normalise: of the pictures' traces
  PictureLayout layout;  // --stacked, --no-difference: how the pictures' traces share the height
  Controls controls;
  std::array<double, 2> frequency_scale = {1.0, 1.0};  // --scale1, --scale2
  // compare: the range scored, and the fit of the scale factor.
  std::optional<std::array<double, 2>> range;
  bool fit_scale = false;
  std::optional<std::array<double, 2>> fit_range;
};

// A file the options name to write: its option, where the name is kept, and what the file
// holds, as messages about standard output name it.
struct TargetOption {
  const char* option;  // "-o", "--png", ...
  const std::optional<std::string>* file;
  const char* what;  // "the report", "the PNG picture", ...
};
std::array<TargetOption, 7> target_options(const Options& o);

// Bad usage: the message says what is wrong; the caller adds the usage text and exits with 2.
struct Usage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The usage text that --help prints and bad usage follows.
extern const char* const kUsage;

// What --version prints, e.g. "vibspec 0.1.0" and a line feed.
extern const char* const kVersion;

// Reads the arguments (without the program name); throws Usage.
Options parse_options(const std::vector<std::string>& args);

}  // namespace vibspec
