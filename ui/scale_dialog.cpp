/*
 * Builds the dialog that edits the two spectra's frequency scale factors. Both spin boxes come
 * from factor_box with the same range, precision and step and start at the given values, and
 * scales() reads them back in the same order.
 */
#include "ui/scale_dialog.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "core/spectrum/frequency_scale.h"

namespace vibspec::ui {
namespace {

// Published factors have four decimals (0.9614); five leave room for a fitted one.
constexpr int kDecimals = 5;

// The range is set before the value, so setValue clamps a value outside kLowestFrequencyScale to
// kHighestFrequencyScale instead of keeping it; with five decimals, one step of 0.001 moves
// 0.96140 to 0.96240.
QDoubleSpinBox* factor_box(double value, const char* name, QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setDecimals(kDecimals);
  box->setRange(kLowestFrequencyScale, kHighestFrequencyScale);
  box->setSingleStep(0.001);
  box->setValue(value);
  return box;
}

}  // namespace

ScaleDialog::ScaleDialog(const std::array<double, 2>& scales, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ScaleDialog"));
  setWindowTitle(QStringLiteral("Frequency Scale Factors"));
  Scale1 = factor_box(scales[0], "Scale1", this);
  Scale2 = factor_box(scales[1], "Scale2", this);
  auto* note =
      new QLabel(QStringLiteral("Each spectrum's frequencies are multiplied by its factor before "
                                "broadening (e.g. 0.9614); the mode tables keep them as read."),
                 this);
  note->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QFormLayout(this);
  // A row with no label spans both columns of the form, so the note runs across the full width.
  layout->addRow(note);
  layout->addRow(QStringLiteral("Spectrum 1 (blue):"), Scale1);
  layout->addRow(QStringLiteral("Spectrum 2 (green):"), Scale2);
  layout->addRow(buttons);
}

std::array<double, 2> ScaleDialog::scales() const { return {Scale1->value(), Scale2->value()}; }

}  // namespace vibspec::ui
