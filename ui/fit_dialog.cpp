#include "ui/fit_dialog.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <cmath>

#include "core/fit_commands.h"
#include "core/spectrum/frequency_scale.h"

namespace vibspec::ui {
namespace {

// Five decimals, as the "Scale factors…" dialog takes a factor.
constexpr int kDecimals = 5;

QDoubleSpinBox* range_box(double value, const char* name, QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setDecimals(kDecimals);
  box->setRange(kLowestFrequencyScale, kHighestFrequencyScale);
  box->setSingleStep(0.01);
  box->setValue(value);
  return box;
}

QString number(double value, int decimals, char separator) {
  if (std::isnan(value)) return QStringLiteral("undefined");
  QString text = QString::number(value, 'f', decimals);
  return text.replace(QLatin1Char('.'), QLatin1Char(separator));
}

}  // namespace

FitDialog::FitDialog(Fit fit, char separator, QWidget* parent)
    : QDialog(parent), fit_(std::move(fit)), separator_(separator) {
  setObjectName(QStringLiteral("FitDialog"));
  setWindowTitle(QStringLiteral("Fit Scale Factors"));
  FitLow1 = range_box(kFitLowest, "FitLow1", this);
  FitHigh1 = range_box(kFitHighest, "FitHigh1", this);
  auto* note = new QLabel(
      QStringLiteral("Finds, for each computed spectrum, the frequency scale factor in the range "
                     "that gives the highest Pearson correlation with the measured spectrum over "
                     "the shown range."),
      this);
  note->setWordWrap(true);
  FitButton1 = new QPushButton(QStringLiteral("Fit"), this);
  FitButton1->setObjectName(QStringLiteral("FitButton1"));
  FitButton1->setDefault(true);
  FitResult1 = new QLabel(this);
  FitResult1->setObjectName(QStringLiteral("FitResult1"));
  FitResult1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  UseFactors1 =
      buttons->addButton(QStringLiteral("Use these factors"), QDialogButtonBox::AcceptRole);
  UseFactors1->setObjectName(QStringLiteral("UseFactors1"));
  UseFactors1->setEnabled(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FitButton1, &QPushButton::clicked, this, &FitDialog::FitButton1Click);
  auto* layout = new QFormLayout(this);
  layout->addRow(note);
  layout->addRow(QStringLiteral("Lowest factor:"), FitLow1);
  layout->addRow(QStringLiteral("Highest factor:"), FitHigh1);
  layout->addRow(FitButton1);
  layout->addRow(FitResult1);
  layout->addRow(buttons);
}

void FitDialog::FitButton1Click() {
  const std::optional<std::vector<ScaleFit>> result = fit_(FitLow1->value(), FitHigh1->value());
  if (!result) return;  // the runner said why; the factors of a fit before stay on offer
  fits_ = *result;
  QStringList lines;
  for (std::size_t k = 0; k < fits_.size(); ++k) {
    lines << QStringLiteral("Spectrum %1: factor %2, Pearson %3")
                 .arg(k + 1)
                 .arg(number(fits_[k].scale, kDecimals, separator_))
                 .arg(number(fits_[k].score.pearson, 4, separator_));
  }
  FitResult1->setText(lines.join(QLatin1Char('\n')));
  UseFactors1->setEnabled(!fits_.empty());
}

}  // namespace vibspec::ui
