#pragma once

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <memory>

#include "core/workspace.h"
#include "tests/fakes/fake_dialogs.h"
#include "tests/fakes/temp_dir.h"
#include "ui/info_window.h"
#include "ui/main_window.h"
#include "ui/view_window.h"

namespace vibspec::testing {

// The three windows as the program creates them, with dialogs that answer from queues and a
// start-up directory of their own, so that the directory memory file lands in a temporary
// directory.
struct Windows {
  Windows() {
    // The view's remembered choices go to this test's own folder (window tests run side by side,
    // so a shared settings file would let one run's choices leak into another) and start as on
    // a first run.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(startup_dir.path()));
    QSettings().clear();
    ws.dirinfo0 = startup_dir.path();
    form2 = std::make_unique<ui::TForm2>(form1.commands());
    form3 = std::make_unique<ui::TForm3>();
    form1.setForm2(form2.get());
    form1.setForm3(form3.get());
  }

  TempDir startup_dir;
  Workspace ws;
  FakeDialogs dialogs;
  ui::TForm1 form1{ws, &dialogs};
  std::unique_ptr<ui::TForm2> form2;
  std::unique_ptr<ui::TForm3> form3;
};

// Pixels of one colour in an image.
inline int countPixels(const QImage& image, QColor colour) {
  int n = 0;
  const QRgb wanted = colour.rgb();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == wanted) ++n;
    }
  }
  return n;
}

}  // namespace vibspec::testing
