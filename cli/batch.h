#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/picture/overlay.h"
#include "core/picture/vector_trace.h"
#include "core/spectrum/spectra.h"

namespace vibspec {

class AtomicFile;
class PlotSurface;

// What a vector picture (SVG, PDF) is drawn from: the drawing of the view, and the spectra and
// overlay whose traces it draws in real coordinates.
struct VectorDrawing {
  std::function<void(PlotSurface&)> draw;
  const Spectra* spectra = nullptr;
  std::int32_t nspec = 0;
  std::optional<Overlay> overlay;
  TraceColours colours;
  double line_width = 1;
  int dpi = 96;
  std::optional<std::array<double, 2>> size_mm;  // the physical size asked for
  std::string creator;                           // the program and its version
  std::vector<std::string> about;  // how the picture was made, one "name: value" a line
};

// The picture that --png, --svg or --pdf asks for: the resizable view's surface, written as PNG
// at the end, and the same drawing as an SVG or PDF document.
class PictureFile {
 public:
  virtual ~PictureFile() = default;
  // Called before any drawing when the picture holds text (axes, legend) or is written as SVG,
  // which need fonts.
  virtual void use_text() = 0;
  virtual PlotSurface& surface() = 0;
  // Writes the picture as PNG into file (not committed); throws IoError when it cannot be encoded.
  virtual void write(AtomicFile& file) = 0;
  // Sets the PNG's text chunks: how the picture was made, one "name: value" a line.
  virtual void set_about(const std::vector<std::string>& about) = 0;
  // Records the resolution in the PNG (its pHYs chunk).
  virtual void set_dpi(int dpi) = 0;
  // Draws the drawing on a vector surface of the picture's size and writes it as SVG, or PDF,
  // into file (not committed).
  virtual void write_vector(AtomicFile& file, bool pdf, const VectorDrawing& drawing) = 0;
  // The traces of the PNG drawn this many pixels wide (1 as every other line); called before
  // any drawing.
  virtual void set_line_width(double /*pixels*/) {}
};

// Makes the picture of width x height pixels, text drawn text_scale times its size. Asked for
// once, after the arguments are checked and before any file is read, and only when a picture is
// wanted.
using PictureMaker =
    std::function<std::unique_ptr<PictureFile>(int width, int height, double text_scale)>;

// How the imports of a report or a plot compute their spectra. kOnce: an import that another
// import or an Update follows only checks that its synthesis succeeds, and the last command
// computes the samples. kPerImport: every import computes every sample, as the menu does. Both
// give the same files, messages and exit codes; kPerImport is kept to show that.
enum class ImportSynthesis { kOnce, kPerImport };

// Runs the batch command with its arguments (without the program name); returns the exit code:
// 0 done, 1 an error (message on err), 2 bad usage (usage on err).
int run_batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const PictureMaker& make_picture, ImportSynthesis synthesis = ImportSynthesis::kOnce);

}  // namespace vibspec
