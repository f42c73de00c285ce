#pragma once

#include <QtWidgets/QDialog>

#include <functional>
#include <optional>
#include <vector>

#include "core/spectrum/scale_fit.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace vibspec::ui {

// "Fit scale factors…": the factor range, Fit, each spectrum's fitted factor with the scores that
// compare gives it over the shown range (and the fit's own range and score), the cautions of a
// doubtful factor, and "Use these factors", which closes the dialog accepted: the default button
// after a fit, unless a factor is doubtful, when Close is. fit runs the fit over a range (through
// the view's command runner) and gives nothing when it failed or was cancelled. The dialog grows
// with its text.
class FitDialog : public QDialog {
  Q_OBJECT

 public:
  using Fit = std::function<std::optional<std::vector<ScaleFit>>(double lo, double hi)>;
  FitDialog(Fit fit, char separator, QWidget* parent = nullptr);

  // The factors of the latest fit, one per computed spectrum.
  const std::vector<ScaleFit>& fits() const { return fits_; }

  void FitButton1Click();

  QDoubleSpinBox* FitLow1;
  QDoubleSpinBox* FitHigh1;
  QPushButton* FitButton1;
  QLabel* FitResult1;
  QPushButton* UseFactors1;

 private:
  QPushButton* close_ = nullptr;
  Fit fit_;
  char separator_;
  std::vector<ScaleFit> fits_;
};

}  // namespace vibspec::ui
