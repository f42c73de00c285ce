#include "ui/spin_edit.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <string>

#include "core/controls.h"

namespace vibspec::ui {
namespace {

constexpr int kButtonWidth = 16;

}  // namespace

SpinEdit::SpinEdit(int min_value, int max_value, int value, QWidget* parent)
    : QWidget(parent),
      min_value_(min_value),
      max_value_(max_value),
      editor_(new QLineEdit(this)),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
  // The start value is in place before anyone can listen, so creating a window runs no handler.
  editor_->setText(QString::number(std::clamp(value, min_value_, max_value_)));
  editor_->installEventFilter(this);
  setFocusProxy(editor_);
  setFocusPolicy(Qt::StrongFocus);

  for (QToolButton* button : {up_, down_}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  up_->setObjectName(QStringLiteral("up"));
  down_->setObjectName(QStringLiteral("down"));

  connect(editor_, &QLineEdit::textChanged, this, &SpinEdit::changed);
  // A click on an arrow puts the caret into the edit, as the arrows belong to it.
  connect(up_, &QToolButton::clicked, this, [this] {
    editor_->setFocus(Qt::MouseFocusReason);
    stepBy(1);
  });
  connect(down_, &QToolButton::clicked, this, [this] {
    editor_->setFocus(Qt::MouseFocusReason);
    stepBy(-1);
  });
}

int SpinEdit::value() const { return spin_value_of(editor_->text().toStdString(), min_value_); }

void SpinEdit::setValue(int value) { setClampedValue(value); }

QString SpinEdit::text() const { return editor_->text(); }

// QLineEdit emits textChanged only when the text really changes.
void SpinEdit::setText(const QString& text) { editor_->setText(text); }

void SpinEdit::stepBy(int steps) { setClampedValue(static_cast<long long>(value()) + steps); }

void SpinEdit::setClampedValue(long long value) {
  const long long clamped = std::clamp<long long>(value, min_value_, max_value_);
  editor_->setText(QString::number(clamped));
}

void SpinEdit::clampOnFocusLoss() {
  // An empty or non-numeric text reads as minValue(), which is in range: it stays as typed.
  const int current = value();
  if (current < min_value_ || current > max_value_) setClampedValue(current);
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_) {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        stepBy(key->key() == Qt::Key_Up ? 1 : -1);
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      // A message box or menu taking the keyboard for a moment is no departure from the control:
      // a handler showing "Maximum allowed value" must not see the text change under it.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        clampOnFocusLoss();
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  const int h = height();
  const int button_width = std::min(kButtonWidth, w / 2);
  editor_->setGeometry(0, 0, w - button_width, h);
  up_->setGeometry(w - button_width, 0, button_width, h / 2);
  down_->setGeometry(w - button_width, h / 2, button_width, h - h / 2);
}

QSize SpinEdit::sizeHint() const {
  const QSize edit = editor_->sizeHint();
  return {edit.width() + kButtonWidth, edit.height()};
}

}  // namespace vibspec::ui
