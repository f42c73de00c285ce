/*
 * Connects the core's Dialogs and Progress ports to Qt widgets. Paths cross between the core's
 * std::string and QString through the file system's local encoding, in both directions. QtDialogs
 * builds each open or save dialog with makeFileDialog, runs it modally and returns the first
 * selected file, or nothing when the dialog is dismissed. QtProgress times the work from
 * construction or the last resume() and creates its dialog lazily inside advance(). A Cancel press
 * is recorded in cancelled_, so every later advance() returns false. pause() hides the dialog, and
 * resume() drops a hidden one so that it is built afresh.
 */
#include "ui/qt_ports.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>

#include <algorithm>
#include <cmath>

namespace vibspec::ui {
namespace {

// The dialog's range is 0 to 1000, so a fraction maps to steps of 0.1%: 0.4237 gives 423.7, which
// the cast truncates to setValue(423).
constexpr int kProgressSteps = 1000;
// How often a running command lets the event loop breathe while its dialog is up.
constexpr qint64 kEventsEveryMs = 30;

// Falls back to a fixed title when the application has set no name, so the box never shows an
// empty title.
QString messageTitle() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("vibspec") : name;
}

}  // namespace

std::string toLocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString fromLocalPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

void QtDialogs::show_message(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, messageTitle(), QString::fromStdString(text),
                  QMessageBox::Ok, parent_);
  // Application modality blocks input to every window, not only parent_, until exec() returns on
  // OK or close.
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, bool save,
                                            const std::string& initial_dir) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString(), fromLocalPath(initial_dir));
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog->setWindowModality(Qt::ApplicationModal);
  return dialog;
}

std::optional<std::string> QtDialogs::runFileDialog(bool save, const std::string& initial_dir) {
  const std::unique_ptr<QFileDialog> dialog = makeFileDialog(parent_, save, initial_dir);
  // A dismissed dialog yields nullopt, and so does an accepted one with no selection or an empty
  // first entry, so callers never receive an empty path.
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return toLocalPath(chosen.front());
}

std::optional<std::string> QtDialogs::open_file(const std::string& initial_dir) {
  return runFileDialog(false, initial_dir);
}

std::optional<std::string> QtDialogs::save_file(const std::string& initial_dir) {
  return runFileDialog(true, initial_dir);
}

QtProgress::QtProgress(QWidget* parent, int show_after_ms)
    : parent_(parent), show_after_ms_(show_after_ms) {
  clock_.start();
}

QtProgress::~QtProgress() = default;

bool QtProgress::advance(double fraction) {
  noteCancel();
  // cancelled_ is never cleared, so after one Cancel each call returns false here without touching
  // the dialog.
  if (cancelled_) return false;
  if (!dialog_) {
    // Until show_after_ms has passed since construction or resume(), no dialog exists and the call
    // only reads the clock: with 500 ms, a call at 420 ms returns true at once.
    if (clock_.elapsed() < show_after_ms_) return true;
    // Created only now: a QProgressDialog shows itself on a timer once it exists.
    dialog_ = std::make_unique<QProgressDialog>(
        QStringLiteral("Working..."), QStringLiteral("Cancel"), 0, kProgressSteps, parent_);
    dialog_->setWindowModality(Qt::ApplicationModal);
    // Zero minimum duration, with auto close and auto reset off, keeps the dialog up and showing
    // 1000 once the work reaches the end, instead of closing or jumping back to 0.
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setValue(0);
    // Invalidating makes the first pass below set the value and pump events at once, rather than
    // waiting 30 ms.
    last_events_.invalidate();
  }
  if (dialog_->isHidden()) dialog_->show();
  if (!last_events_.isValid() || last_events_.elapsed() >= kEventsEveryMs) {
    // NaN or infinite fractions show as 0, and others are clamped to [0, 1], so 1.7 shows 1000.
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    dialog_->setValue(static_cast<int>(clamped * kProgressSteps));
    // Pumping events repaints the windows and delivers a Cancel click, which the noteCancel()
    // below then picks up within the same call.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    last_events_.start();
  }
  noteCancel();
  return !cancelled_;
}

void QtProgress::noteCancel() {
  if (dialog_ && dialog_->wasCanceled()) cancelled_ = true;
}

void QtProgress::pause() {
  // Reads Cancel before hiding, because resume() destroys a hidden dialog and a click it held
  // would be lost with it.
  noteCancel();
  if (dialog_) dialog_->hide();
}

void QtProgress::resume() {
  clock_.start();
  // A dialog taken down comes back with an advance() once the work has run long enough again.
  if (dialog_ && dialog_->isHidden()) dialog_.reset();
}

}  // namespace vibspec::ui
