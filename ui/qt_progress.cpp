#include "ui/qt_progress.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressDialog>

#include <algorithm>
#include <cmath>

namespace vibspec::ui {
namespace {

constexpr int kProgressSteps = 1000;
// How often a running command lets the event loop breathe while its dialog is up.
constexpr qint64 kEventsEveryMs = 30;

}  // namespace

QtProgress::QtProgress(QWidget* parent, int show_after_ms)
    : parent_(parent), show_after_ms_(show_after_ms) {
  clock_.start();
}

QtProgress::~QtProgress() = default;

bool QtProgress::advance(double fraction) {
  noteCancel();
  if (cancelled_) return false;
  if (!dialog_) {
    if (clock_.elapsed() < show_after_ms_) return true;
    // Created only now: a QProgressDialog shows itself on a timer once it exists.
    dialog_ = std::make_unique<QProgressDialog>(
        QStringLiteral("Working..."), QStringLiteral("Cancel"), 0, kProgressSteps, parent_);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setValue(0);
    last_events_.invalidate();
  }
  if (dialog_->isHidden()) dialog_->show();
  if (!last_events_.isValid() || last_events_.elapsed() >= kEventsEveryMs) {
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    dialog_->setValue(static_cast<int>(clamped * kProgressSteps));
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
  noteCancel();
  if (dialog_) dialog_->hide();
}

void QtProgress::resume() {
  clock_.start();
  // A dialog taken down comes back with an advance() once the work has run long enough again.
  if (dialog_ && dialog_->isHidden()) dialog_.reset();
}

}  // namespace vibspec::ui
