#pragma once

#include <QtWidgets/QDialog>

#include "core/picture/style.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace vibspec::ui {

// "Picture size…": the size the view's Save PNG, Save SVG and Save PDF draw at: the window's,
// or width x height in mm or px at a resolution. OK takes it; Cancel leaves it as it was.
class PictureSizeDialog : public QDialog {
  Q_OBJECT

 public:
  PictureSizeDialog(const PictureSize& size, QWidget* parent = nullptr);

  PictureSize size() const;

  QCheckBox* WindowSize;
  QDoubleSpinBox* PictureWidth;
  QDoubleSpinBox* PictureHeight;
  QComboBox* Unit;
  QSpinBox* Dpi;

 private:
  void enableSizes();
};

}  // namespace vibspec::ui
