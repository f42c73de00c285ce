#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace vibspec {

class AtomicFile;
class PlotSurface;

// The picture that --png or --svg asks for: the resizable view's surface, written as PNG at the
// end, and the same drawing as an SVG document.
class PictureFile {
 public:
  virtual ~PictureFile() = default;
  // Called before any drawing when the picture holds text (axes, legend) or is written as SVG,
  // which need fonts.
  virtual void use_text() = 0;
  virtual PlotSurface& surface() = 0;
  // Writes the picture as PNG into file (not committed); throws IoError when it cannot be encoded.
  virtual void write(AtomicFile& file) = 0;
  // Draws with draw on an SVG surface of the picture's size and writes it into file (not
  // committed).
  virtual void write_svg(AtomicFile& file, const std::function<void(PlotSurface&)>& draw) = 0;
};

// Makes the picture of width x height pixels. Asked for once, after the arguments are checked and
// before any file is read, and only when a picture is wanted.
using PictureMaker = std::function<std::unique_ptr<PictureFile>(int width, int height)>;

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
