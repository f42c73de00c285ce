#pragma once

#include <QtWidgets/QDialog>

#include <optional>

#include "core/spectrum/raman_intensity.h"

class QDoubleSpinBox;
class QRadioButton;

namespace vibspec::ui {

// "Raman intensities…": whether Raman spectra show the activities that the output prints or the
// intensities that a measurement with a given laser line and temperature would see.
class RamanDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens on choice: intensity for a laser, activity for none (the laser fields then keep the
  // values last remembered).
  explicit RamanDialog(const std::optional<RamanLaser>& choice, QWidget* parent = nullptr);

  // What the dialog shows now: a laser when "Intensity" is chosen.
  std::optional<RamanLaser> choice() const;

  QRadioButton* Activity1;
  QRadioButton* Intensity1;
  QDoubleSpinBox* LaserNm1;
  QDoubleSpinBox* Temperature1;

 private:
  void enableFields();
};

// The choice remembered between runs (activity on a first run, and for a remembered laser or
// temperature out of range), and remembering a new one; the laser fields are remembered also
// when activity is chosen.
std::optional<RamanLaser> rememberedRamanChoice();
// The information window's line for intensities, e.g. "Raman spectra: intensities for a 532 nm,
// 298.15 K measurement, converted from the activities".
QString ramanInfoLine(const RamanLaser& laser);
RamanLaser rememberedRamanLaser();
void rememberRamanChoice(const std::optional<RamanLaser>& choice, const RamanLaser& fields);

}  // namespace vibspec::ui
