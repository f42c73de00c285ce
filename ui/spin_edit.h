#pragma once

#include <QtWidgets/QWidget>

class QLineEdit;
class QToolButton;

namespace vibspec::ui {

// An integer spin control that keeps its text as the user types it. The value is the text read
// as an integer, or minValue() when the text is no integer; the arrows and the Up/Down keys step
// by 1 within [minValue, maxValue]; typed text is brought into the range only when the focus
// leaves. changed() fires on every change of the text and never for a set that keeps it.
// (QSpinBox validates while typing, which would swallow the intermediate values the width
// handlers react to.)
class SpinEdit : public QWidget {
  Q_OBJECT

 public:
  SpinEdit(int min_value, int max_value, int value, QWidget* parent = nullptr);

  int minValue() const { return min_value_; }
  int maxValue() const { return max_value_; }
  int value() const;
  // Sets the value brought into the range.
  void setValue(int value);
  QString text() const;
  // Sets the text as it is, as typing would.
  void setText(const QString& text);
  // One press of an arrow: steps of +1 or -1, brought into the range.
  void stepBy(int steps);

  QLineEdit* editor() const { return editor_; }
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

  QSize sizeHint() const override;

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setClampedValue(long long value);
  void clampOnFocusLoss();

  int min_value_;
  int max_value_;
  QLineEdit* editor_;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace vibspec::ui
