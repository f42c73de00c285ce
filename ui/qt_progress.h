#pragma once

#include <QtCore/QElapsedTimer>

#include <memory>

#include "core/ports.h"

class QProgressDialog;
class QWidget;

namespace vibspec::ui {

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
