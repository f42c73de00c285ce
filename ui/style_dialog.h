#pragma once

#include <QtWidgets/QDialog>

#include "core/picture/style.h"

class QComboBox;
class QDoubleSpinBox;

namespace vibspec::ui {

// "Style…": the palette of the view's traces, and the line width and font size of its saved
// pictures. OK takes them; Cancel leaves them as they were.
class StyleDialog : public QDialog {
  Q_OBJECT

 public:
  StyleDialog(const PictureStyle& style, QWidget* parent = nullptr);

  PictureStyle style() const;

  QComboBox* Palette;
  QDoubleSpinBox* LineWidth;
  QDoubleSpinBox* FontSize;
};

}  // namespace vibspec::ui
