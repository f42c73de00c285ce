// vibspec: simulated IR and Raman spectra of two Gaussian frequency outputs and their weighted
// difference.

#include <QtCore/QLocale>
#include <QtWidgets/QApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "core/save/save_door.h"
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

const char* const kHelp =
    "Usage: vibspec [Qt options]\n"
    "Opens the window that simulates the IR or Raman spectra of two Gaussian frequency outputs\n"
    "and their weighted difference.\n"
    "  --help, -h   prints this text\n"
    "  --version    prints the version of vibspec\n"
    "Qt's own options, e.g. -platform offscreen or -style fusion, go to Qt.\n"
    "vibspec-cli runs the same commands without a window; see vibspec-cli --help.\n";

// Prints text to standard output; 0 when it all arrived, else 1 with a message.
int print(const char* text) {
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "vibspec: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  // A descriptor 0-2 that the caller closed must not become the number of a saved file.
  vibspec::prepare_standard_descriptors();
  // Answered before the workspace and Qt exist: neither needs a display or touches the start-up
  // folder, so a packager's or a script's check works on a machine without a desktop.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    return print("vibspec " VIBSPEC_VERSION "\n");
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    return print(kHelp);
  }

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
  vibspec::ui::TForm2 Form2(Form1.commands());
  vibspec::ui::TForm3 Form3;
  Form1.setForm2(&Form2);
  Form1.setForm3(&Form3);

  Form1.show();
  if (note) Form1.dialogs().show_message(*note);
  return QApplication::exec();
}
