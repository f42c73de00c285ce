#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <string>

#include "core/ports.h"

class QFileDialog;
class QProgressDialog;
class QWidget;

namespace vibspec::ui {

// Paths travel through the core as the bytes the file system uses.
std::string toLocalPath(const QString& path);
QString fromLocalPath(const std::string& path);

// The open (save == false) or save dialog as the commands use it: the platform's dialog, no
// title of its own, no filter, no default extension, no question before an existing file is
// replaced, starting in initial_dir.
std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, bool save,
                                            const std::string& initial_dir);

// Modal message boxes with one OK button, and the file dialogs above.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}
  void show_message(const std::string& text) override;
  std::optional<std::string> open_file(const std::string& initial_dir) override;
  std::optional<std::string> save_file(const std::string& initial_dir) override;

 private:
  std::optional<std::string> runFileDialog(bool save, const std::string& initial_dir);

  QWidget* parent_;
};

// A modal progress dialog with Cancel that appears only once a command has been running for
// show_after_ms; until then advance() costs a clock reading. While it is up, advance() lets the
// windows repaint and the Cancel button work.
class QtProgress : public Progress {
 public:
  explicit QtProgress(QWidget* parent, int show_after_ms = 500);
  ~QtProgress() override;
  QtProgress(const QtProgress&) = delete;
  QtProgress& operator=(const QtProgress&) = delete;

  bool advance(double fraction) override;
  // Takes the dialog down while a message box or a file dialog is open; the clock starts again
  // afterwards, as time the user spends reading is no work.
  void pause();
  void resume();

  QProgressDialog* dialog() const { return dialog_.get(); }

 private:
  void noteCancel();

  QWidget* parent_;
  int show_after_ms_;
  QElapsedTimer clock_;
  QElapsedTimer last_events_;
  std::unique_ptr<QProgressDialog> dialog_;
  bool cancelled_ = false;
};

}  // namespace vibspec::ui
