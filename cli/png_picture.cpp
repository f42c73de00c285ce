#include "cli/png_picture.h"

#include "render/image_surface.h"
#include "render/png_file.h"

namespace vibspec {
namespace {

class PngPicture : public PictureFile {
 public:
  PngPicture(int width, int height) : view_(width, height, QColor(240, 240, 240)) {}
  PlotSurface& surface() override { return view_; }
  void write(AtomicFile& file) override { write_png(view_.image(), file); }

 private:
  ImageSurface view_;
};

}  // namespace

std::unique_ptr<PictureFile> make_png_picture(int width, int height) {
  return std::make_unique<PngPicture>(width, height);
}

}  // namespace vibspec
