#include "cli/png_picture.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

#include "render/image_surface.h"
#include "render/png_file.h"
#include "render/svg_file.h"

namespace vibspec {
namespace {

// One GUI application for the rest of the process (Qt allows no second one), on the offscreen
// platform unless the caller chose another: text and SVG need its fonts.
void start_gui() {
  if (QCoreApplication::instance() != nullptr) return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vibspec-cli";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

class PngPicture : public PictureFile {
 public:
  PngPicture(int width, int height)
      : width_(width), height_(height), view_(width, height, QColor(240, 240, 240)) {}
  void use_text() override { start_gui(); }
  PlotSurface& surface() override { return view_; }
  void write(AtomicFile& file) override { write_png(view_.image(), file); }
  void write_svg(AtomicFile& file, const std::function<void(PlotSurface&)>& draw) override {
    vibspec::write_svg(width_, height_, 1.0, draw, file);
  }

 private:
  int width_;
  int height_;
  ImageSurface view_;
};

}  // namespace

std::unique_ptr<PictureFile> make_png_picture(int width, int height) {
  return std::make_unique<PngPicture>(width, height);
}

}  // namespace vibspec
