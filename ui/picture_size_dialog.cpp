/*
 * Edits a PictureSize in a form. The constructor fills each control from the given size; toggling
 * the window-size box enables or disables the explicit size controls; size() reads every control
 * back into a new PictureSize. The buttons only accept or reject the dialog, and the caller reads
 * the result afterwards.
 */
#include "ui/picture_size_dialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QSpinBox>

namespace vibspec::ui {
namespace {

// Width and height share one kind of box: one decimal, from 1 up to kMostPicturePixels;
// QDoubleSpinBox clamps a given value that lies outside that range.
QDoubleSpinBox* length_box(double value, const char* name, QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setDecimals(1);
  box->setRange(1, kMostPicturePixels);
  box->setValue(value);
  return box;
}

}  // namespace

PictureSizeDialog::PictureSizeDialog(const PictureSize& size, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PictureSizeDialog"));
  setWindowTitle(QStringLiteral("Picture Size"));
  WindowSize = new QCheckBox(QStringLiteral("As the window shows it"), this);
  WindowSize->setObjectName(QStringLiteral("WindowSize"));
  WindowSize->setChecked(size.window);
  PictureWidth = length_box(size.width, "PictureWidth", this);
  PictureHeight = length_box(size.height, "PictureHeight", this);
  Unit = new QComboBox(this);
  Unit->setObjectName(QStringLiteral("Unit"));
  Unit->addItems({QStringLiteral("mm"), QStringLiteral("px")});
  // Index 0 is mm and index 1 is px; size() reads the unit back by the same index.
  Unit->setCurrentIndex(size.millimetres ? 0 : 1);
  Dpi = new QSpinBox(this);
  Dpi->setObjectName(QStringLiteral("Dpi"));
  Dpi->setRange(10, 2400);
  Dpi->setSuffix(QStringLiteral(" dpi"));
  Dpi->setValue(size.dpi);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(WindowSize, &QCheckBox::toggled, this, &PictureSizeDialog::enableSizes);
  auto* form = new QFormLayout(this);
  form->addRow(WindowSize);
  form->addRow(QStringLiteral("Width:"), PictureWidth);
  form->addRow(QStringLiteral("Height:"), PictureHeight);
  form->addRow(QStringLiteral("Unit:"), Unit);
  form->addRow(QStringLiteral("Resolution:"), Dpi);
  form->addRow(buttons);
  // Called once here so that the size controls start disabled when the given size follows the
  // window.
  enableSizes();
}

void PictureSizeDialog::enableSizes() {
  for (QWidget* w : {static_cast<QWidget*>(PictureWidth), static_cast<QWidget*>(PictureHeight),
                     static_cast<QWidget*>(Unit), static_cast<QWidget*>(Dpi)}) {
    w->setEnabled(!WindowSize->isChecked());
  }
}

// The explicit values are read even while their boxes are disabled, so the last width, height,
// unit and resolution survive while the window size is chosen.
PictureSize PictureSizeDialog::size() const {
  return PictureSize{WindowSize->isChecked(), PictureWidth->value(), PictureHeight->value(),
                     Unit->currentIndex() == 0, Dpi->value()};
}

}  // namespace vibspec::ui
