#pragma once

#include <QtWidgets/QDialog>

#include <array>

class QDoubleSpinBox;

namespace vibspec::ui {

// "Scale factors…": the frequency scale factors of spectrum 1 and spectrum 2, each from 0.5 to
// 2 (1 leaves the frequencies as read). OK takes them; Cancel leaves them as they were.
class ScaleDialog : public QDialog {
  Q_OBJECT

 public:
  ScaleDialog(const std::array<double, 2>& scales, QWidget* parent = nullptr);

  std::array<double, 2> scales() const;

  QDoubleSpinBox* Scale1;
  QDoubleSpinBox* Scale2;
};

}  // namespace vibspec::ui
