#include "cli/png_picture.h"

#include <QtCore/qlogging.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtGui/QGuiApplication>

#include <string>

#include "core/errors.h"
#include "render/image_surface.h"
#include "render/png_file.h"
#include "render/vector_picture.h"

namespace vibspec {
namespace {

QtMessageHandler qt_messages = nullptr;

// While the platform starts, Qt says on standard error when it finds no runtime folder of its
// own (XDG_RUNTIME_DIR unset, as in cron jobs and batch queues). That notice means nothing to
// the user of the batch command, whose standard error carries the program's own messages; it is
// held back, and everything else Qt says goes through.
void without_runtime_folder_notices(QtMsgType type, const QMessageLogContext& context,
                                    const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QStringLiteral("QStandardPaths: "))) return;
  qt_messages(type, context, text);
}

// One GUI application for the rest of the process (Qt allows no second one), on the offscreen
// platform unless the caller chose another: text and SVG need its fonts.
void start_gui() {
  if (QCoreApplication::instance() != nullptr) return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vibspec-cli";
  static char* argv[] = {name, nullptr};
  qt_messages = qInstallMessageHandler(without_runtime_folder_notices);
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
  qInstallMessageHandler(qt_messages);
}

// The resolution a picture without a chosen one records, as the command has always written it:
// Qt gives a new image 100 dpi until a GUI application runs and the screen's after (96 dpi
// offscreen), so a second picture made in one process differed from the first in its header.
constexpr int kUnchosenDpi = 100;

class PngPicture : public PictureFile {
 public:
  PngPicture(int width, int height, double text_scale)
      : width_(width),
        height_(height),
        text_scale_(text_scale),
        view_(width, height, QColor(240, 240, 240)) {
    if (text_scale != 1.0) view_.set_text_scale(text_scale);
    // QImage answers an allocation that failed with an empty image, not an exception.
    if (view_.image().isNull()) {
      throw IoError("not enough memory for a " + std::to_string(width) + "\xC3\x97" +
                    std::to_string(height) + " picture");
    }
  }
  void use_text() override { start_gui(); }
  PlotSurface& surface() override { return view_; }
  void write(AtomicFile& file) override {
    QImage image = view_.image();
    set_png_about(image, about_);
    set_png_dpi(image, dpi_ > 0 ? dpi_ : kUnchosenDpi);
    write_png(image, file);
  }
  void set_about(const std::vector<std::string>& about) override { about_ = about; }
  void set_dpi(int dpi) override { dpi_ = dpi; }
  void set_line_width(double pixels) override { view_.set_trace_width(pixels); }
  void write_vector(AtomicFile& file, bool pdf, const VectorDrawing& drawing) override {
    VectorPicture picture;
    picture.width = width_;
    picture.height = height_;
    picture.dpi = drawing.dpi;
    picture.text_scale = text_scale_;
    if (drawing.size_mm) {
      picture.width_mm = (*drawing.size_mm)[0];
      picture.height_mm = (*drawing.size_mm)[1];
    }
    picture.creator = drawing.creator;
    picture.about = drawing.about;
    const VectorTraceSource source{drawing.spectra, drawing.nspec, drawing.overlay, drawing.colours,
                                   drawing.line_width};
    write_vector_picture(pdf ? VectorFormat::kPdf : VectorFormat::kSvg, picture, source,
                         drawing.draw, file);
  }

 private:
  int width_;
  int height_;
  double text_scale_;
  std::vector<std::string> about_;
  int dpi_ = 0;
  ImageSurface view_;
};

}  // namespace

std::unique_ptr<PictureFile> make_png_picture(int width, int height, double text_scale) {
  return std::make_unique<PngPicture>(width, height, text_scale);
}

}  // namespace vibspec
