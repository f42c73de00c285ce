/*
 * Builds the dialog for the picture style and reads it back. The combo box index stands for the
 * palette: index 1 is Okabe–Ito and index 0 is the blue, green, red set, and style() maps the
 * index back the same way. The two spin boxes hold the line width and the font size.
 */
#include "ui/style_dialog.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFormLayout>

namespace vibspec::ui {

StyleDialog::StyleDialog(const PictureStyle& style, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("StyleDialog"));
  setWindowTitle(QStringLiteral("Picture Style"));
  Palette = new QComboBox(this);
  Palette->setObjectName(QStringLiteral("Palette"));
  Palette->addItems(
      {QStringLiteral("Blue, green, red"), QStringLiteral("Okabe\u2013Ito (colour-blind safe)")});
  // The item order above fixes this mapping; inserting an item between the two would shift the
  // meaning of index 1 both here and in style().
  Palette->setCurrentIndex(style.okabe_ito ? 1 : 0);
  LineWidth = new QDoubleSpinBox(this);
  LineWidth->setObjectName(QStringLiteral("LineWidth"));
  LineWidth->setRange(0.1, 20);
  LineWidth->setSingleStep(0.5);
  LineWidth->setValue(style.line_width);
  FontSize = new QDoubleSpinBox(this);
  FontSize->setObjectName(QStringLiteral("FontSize"));
  FontSize->setDecimals(1);
  FontSize->setRange(4, 72);
  FontSize->setValue(style.font_size);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Palette:"), Palette);
  form->addRow(QStringLiteral("Line width of saved SVG/PDF (px at 96 dpi):"), LineWidth);
  form->addRow(QStringLiteral("Font size of saved pictures (px at 96 dpi):"), FontSize);
  form->addRow(buttons);
}

PictureStyle StyleDialog::style() const {
  // The fields follow PictureStyle's aggregate order: line width, then the Okabe–Ito flag, then
  // font size.
  return PictureStyle{LineWidth->value(), Palette->currentIndex() == 1, FontSize->value()};
}

}  // namespace vibspec::ui
