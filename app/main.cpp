// vibspec: simulated IR and Raman spectra of two Gaussian frequency outputs and their weighted
// difference.

#include <QtCore/QLocale>
#include <QtWidgets/QApplication>

#include <optional>
#include <string>

#include "core/workspace.h"
#include "ui/info_window.h"
#include "ui/main_window.h"
#include "ui/view_window.h"

namespace {

// The core reads and writes numbers with one decimal separator character; a locale whose
// separator is not a single ASCII character falls back to the point.
char decimalSeparator(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  if (point.size() == 1 && point.at(0).unicode() > 0x20 && point.at(0).unicode() < 0x7f) {
    return static_cast<char>(point.at(0).unicode());
  }
  return '.';
}

}  // namespace

int main(int argc, char* argv[]) {
  // The workspace comes first: the start-up directory and the remembered data directory are
  // known before any window exists. This never fails: a directory memory that cannot be used
  // comes back as a note for the user.
  vibspec::Workspace ws;
  const std::optional<std::string> note = vibspec::workspace_startup(ws);

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vibspec"));
  // The window's Wayland app id: the name the desktop entry is installed under.
  QApplication::setDesktopFileName(QStringLiteral("io.github.vibspec.vibspec"));
  ws.separator = decimalSeparator(QLocale());

  vibspec::ui::TForm1 Form1(ws);
  vibspec::ui::TForm2 Form2(Form1);
  vibspec::ui::TForm3 Form3;
  Form1.setForm2(&Form2);
  Form1.setForm3(&Form3);

  Form1.show();
  if (note) Form1.dialogs().show_message(*note);
  return QApplication::exec();
}
