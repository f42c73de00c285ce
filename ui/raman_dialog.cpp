/*
 * Builds the Raman intensities dialog and keeps its choice in QSettings between runs. The
 * constructor fills the laser and temperature fields from the given choice, or from the remembered
 * values when there is none, and checks either Intensity or Activity. Toggling Intensity enables
 * or disables the fields through enableFields. choice() reads the result back as a RamanLaser only
 * when Intensity is checked. The free functions read and write three settings keys and reject
 * stored values that raman_laser_problem reports on, falling back to a default RamanLaser.
 */
#include "ui/raman_dialog.h"

#include <QtCore/QSettings>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace vibspec::ui {
namespace {

// rememberRamanChoice writes all three keys together; on the next run, the flag key alone decides
// between activity and intensity.
const char* const kIntensityKey = "spectrum/raman_intensity";
const char* const kLaserKey = "spectrum/raman_laser_nm";
const char* const kTemperatureKey = "spectrum/raman_temperature_k";

}  // namespace

RamanDialog::RamanDialog(const std::optional<RamanLaser>& choice, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("RamanDialog"));
  setWindowTitle(QStringLiteral("Raman intensities"));

  Activity1 =
      new QRadioButton(QStringLiteral("Activity, as the output prints it (\u00c5\u2074/amu)"));
  Activity1->setObjectName(QStringLiteral("Activity1"));
  Intensity1 = new QRadioButton(QStringLiteral("Intensity, as a measurement would see it"));
  Intensity1->setObjectName(QStringLiteral("Intensity1"));

  // With no choice, the fields show the remembered laser, so switching to Intensity starts from
  // the last values used rather than from defaults.
  const RamanLaser fields = choice.value_or(rememberedRamanLaser());
  LaserNm1 = new QDoubleSpinBox;
  LaserNm1->setObjectName(QStringLiteral("LaserNm1"));
  LaserNm1->setRange(kLaserMinNm, kLaserMaxNm);
  LaserNm1->setDecimals(2);
  LaserNm1->setSuffix(QStringLiteral(" nm"));
  LaserNm1->setValue(fields.wavelength_nm);
  Temperature1 = new QDoubleSpinBox;
  Temperature1->setObjectName(QStringLiteral("Temperature1"));
  // The lower bound keeps kT positive in the formula shown below, so the term 1 − exp(−hcν/kT) in
  // the denominator cannot come from a temperature of zero.
  Temperature1->setRange(0.01, kTemperatureMaxK);
  Temperature1->setDecimals(2);
  Temperature1->setSuffix(QStringLiteral(" K"));
  Temperature1->setValue(fields.temperature_k);
  (choice ? Intensity1 : Activity1)->setChecked(true);

  auto* formula = new QLabel(QStringLiteral(
      "I = 1e-13 (\u03bd\u2080 \u2212 \u03bd)\u2074 S / (\u03bd [1 \u2212 "
      "exp(\u2212hc\u03bd/kT)]), "
      "\u03bd\u2080 = 10\u2077/laser nm in cm\u207b\u00b9.\nModes at or below 0 cm\u207b\u00b9 or "
      "at or above \u03bd\u2080 get 0. The mode tables keep the activities."));
  formula->setWordWrap(true);
  auto* fields_layout = new QFormLayout;
  fields_layout->addRow(QStringLiteral("Laser wavelength:"), LaserNm1);
  fields_layout->addRow(QStringLiteral("Temperature:"), Temperature1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Only Intensity's toggled signal is connected: the two radio buttons are auto-exclusive
  // siblings, so checking Activity also toggles Intensity off and runs enableFields.
  connect(Intensity1, &QRadioButton::toggled, this, &RamanDialog::enableFields);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Activity1);
  layout->addWidget(Intensity1);
  layout->addLayout(fields_layout);
  layout->addWidget(formula);
  layout->addWidget(buttons);
  // Called by hand because setChecked ran before the connection above, so no toggled signal
  // reached enableFields for the start state.
  enableFields();
}

std::optional<RamanLaser> RamanDialog::choice() const {
  // With Activity checked, the field values are ignored and nullopt is returned.
  if (!Intensity1->isChecked()) return std::nullopt;
  return RamanLaser{LaserNm1->value(), Temperature1->value()};
}

void RamanDialog::enableFields() {
  LaserNm1->setEnabled(Intensity1->isChecked());
  Temperature1->setEnabled(Intensity1->isChecked());
}

namespace {

// The remembered fields; none when a settings file edited by hand holds what cannot be used.
std::optional<RamanLaser> stored_laser() {
  // A default-constructed QSettings uses the application's organization and name, so this reads
  // the same store that rememberRamanChoice writes.
  const QSettings settings;
  RamanLaser laser;
  laser.wavelength_nm = settings.value(QLatin1String(kLaserKey), laser.wavelength_nm).toDouble();
  laser.temperature_k =
      settings.value(QLatin1String(kTemperatureKey), laser.temperature_k).toDouble();
  // Any problem text, whether about wavelength or temperature, discards both values together.
  if (!raman_laser_problem(laser).empty()) return std::nullopt;
  return laser;
}

}  // namespace

// Stored fields when they pass the check, otherwise a default RamanLaser.
RamanLaser rememberedRamanLaser() { return stored_laser().value_or(RamanLaser{}); }

std::optional<RamanLaser> rememberedRamanChoice() {
  // The flag defaults to false, so a first run means activity; a set flag with stored fields that
  // fail the check also means activity, because stored_laser returns nullopt.
  if (!QSettings().value(QLatin1String(kIntensityKey), false).toBool()) return std::nullopt;
  return stored_laser();
}

QString ramanInfoLine(const RamanLaser& laser) {
  return QString::fromStdString("Raman spectra: intensities for a " + raman_laser_text(laser) +
                                " measurement, converted from the activities");
}

// Writes all three keys on every call; the fields are stored unchecked, and stored_laser validates
// them when they are read back.
void rememberRamanChoice(const std::optional<RamanLaser>& choice, const RamanLaser& fields) {
  QSettings settings;
  settings.setValue(QLatin1String(kIntensityKey), choice.has_value());
  settings.setValue(QLatin1String(kLaserKey), fields.wavelength_nm);
  settings.setValue(QLatin1String(kTemperatureKey), fields.temperature_k);
}

}  // namespace vibspec::ui
