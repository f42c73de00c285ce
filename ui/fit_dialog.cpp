/*
 * Builds the fit dialog: two spin boxes bound the factor range, Fit passes their values to the
 * supplied fit function, and the result is written out as text with scores and cautions. A
 * successful fit replaces fits_, which the caller reads after the dialog closes accepted through
 * "Use these factors". After each fit the default button moves: the accept button is the default
 * only when no caution was raised, otherwise Close is. Every number goes through number(), which
 * puts the workspace's separator in place of the point and shows NaN as "undefined".
 */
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
// Characters on a line of the fit's result.
constexpr int kResultWidth = 64;

// One end of the factor range, limited to the allowed frequency scale span; a value outside it is
// clamped by the spin box, and the arrows step by 0.01.
QDoubleSpinBox* range_box(double value, const char* name, QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setDecimals(kDecimals);
  box->setRange(kLowestFrequencyScale, kHighestFrequencyScale);
  box->setSingleStep(0.01);
  box->setValue(value);
  return box;
}

// Fixed decimals, then the point swapped for the separator: 0.97123 with 4 decimals and ',' gives
// "0,9712". A NaN score reads "undefined" instead of Qt's "nan".
QString number(double value, int decimals, char separator) {
  if (std::isnan(value)) return QStringLiteral("undefined");
  QString text = QString::number(value, 'f', decimals);
  return text.replace(QLatin1Char('.'), QLatin1Char(separator));
}

}  // namespace

// Each control's object name matches its member, so it can be found with findChild. The boxes
// start at the widest fit range, and the accept button stays disabled until a fit has returned at
// least one factor.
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
  FitResult1->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Kept so that a fit can make Close the default button.
  close_ = buttons->button(QDialogButtonBox::Close);
  UseFactors1 =
      buttons->addButton(QStringLiteral("Use these factors"), QDialogButtonBox::AcceptRole);
  UseFactors1->setObjectName(QStringLiteral("UseFactors1"));
  UseFactors1->setEnabled(false);
  // The AcceptRole button closes the dialog accepted; Close rejects it.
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
  // The range goes to the fit in the order of the two boxes, as typed.
  const std::optional<std::vector<ScaleFit>> result = fit_(FitLow1->value(), FitHigh1->value());
  if (!result) return;  // the runner said why; the factors of a fit before stay on offer
  // Replaced only on success, so a failed or cancelled fit leaves the earlier factors and text in
  // place.
  fits_ = *result;
  auto range = [this](const MatchScore& score) {
    return QStringLiteral("%1 to %2 cm-1")
        .arg(number(score.range.lo, 1, separator_), number(score.range.hi, 1, separator_));
  };
  QStringList lines;
  bool doubtful = false;
  // One block per spectrum, numbered from 1, with an empty line between blocks but none after the
  // last.
  for (std::size_t k = 0; k < fits_.size(); ++k) {
    const ScaleFit& fit = fits_[k];
    // The scores compare --scale1 --range gives the factor over the shown range, then the fit's.
    lines << QStringLiteral("Spectrum %1: factor %2, Pearson %3, cosine %4 over %5")
                 .arg(k + 1)
                 .arg(number(fit.scale, kDecimals, separator_))
                 .arg(number(fit.score.pearson, 4, separator_))
                 .arg(number(fit.score.cosine, 4, separator_))
                 .arg(range(fit.score));
    lines << QStringLiteral("Every factor scored over %1: Pearson %2 at this one.")
                 .arg(range(fit.search_score))
                 .arg(number(fit.search_score.pearson, 4, separator_));
    // Each caution adds its own line and marks the whole result doubtful.
    for (const std::string& caution : fit_cautions(fit, separator_)) {
      lines << QStringLiteral("Caution: ") + QString::fromStdString(caution) + QLatin1Char('.');
      doubtful = true;
    }
    if (k + 1 < fits_.size()) lines << QString();
  }
  FitResult1->setText(lines.join(QLatin1Char('\n')));
  // Wide enough for a score's line to wrap seldom; the dialog before a fit keeps its size.
  FitResult1->setMinimumWidth(FitResult1->fontMetrics().averageCharWidth() * kResultWidth);
  // An empty result disables the accept button again.
  UseFactors1->setEnabled(!fits_.empty());
  // A doubtful factor can still be taken, but Enter closes the dialog instead.
  UseFactors1->setDefault(!fits_.empty() && !doubtful);
  // Set explicitly in both directions, so a clean fit after a doubtful one gives the default back
  // to the accept button.
  close_->setDefault(doubtful);
  // Resizes the dialog to the new text and the widened result label.
  adjustSize();
}

}  // namespace vibspec::ui
