#pragma once

// Raman activities, as the programs print them (A^4/amu), converted to the intensities that a
// measured Raman spectrum shows for a given laser line and sample temperature.

#include <string>

namespace vibspec {

// The laser line and the sample temperature of a Raman measurement.
struct RamanLaser {
  double wavelength_nm = 532;
  double temperature_k = 298.15;
  friend bool operator==(const RamanLaser&, const RamanLaser&) = default;
};

// Laser lines from the vacuum ultraviolet to the far end of the near infrared; a wavelength
// outside is a typing slip (cm-1 or um for nm), not a Raman laser.
inline constexpr double kLaserMinNm = 100;
inline constexpr double kLaserMaxNm = 2000;
// Above this no sample is a molecule any more.
inline constexpr double kTemperatureMaxK = 10000;

// The scale C of the intensity: the factor f = 1e-13 of Krishnakumar et al. (J. Mol. Struct. 702
// (2004) 9), as GaussSum uses it, so that both give the same numbers.
inline constexpr long double kRamanScale = 1e-13L;

// Why the laser or temperature cannot be used, e.g. "the laser wavelength is 100 to 2000 nm, not
// 5"; empty when both are fine (0 < T <= 10000 K, 100 <= laser <= 2000 nm, both finite).
std::string raman_laser_problem(const RamanLaser& laser);

// I = C (nu0 - nu)^4 S / (nu [1 - exp(-h c nu / (k T))]), nu0 = 1e7 / wavelength_nm, every
// wavenumber in cm-1, in extended precision. A mode at or below 0 cm-1 (imaginary, or a
// translation printed as 0) and a mode at or above the laser's wavenumber (its Stokes line would
// lie beyond the laser's own energy) have no Raman band: 0. The laser must pass
// raman_laser_problem. The result can lie beyond double for a mode within about 1e-150 cm-1 of
// 0; the caller checks.
long double raman_intensity(const RamanLaser& laser, double frequency_cm, double activity);

// "532 nm, 298.15 K": the laser and temperature as the information window and the picture say
// them, each with up to 15 significant digits and a decimal point.
std::string raman_laser_text(const RamanLaser& laser);

// The y title of a picture of Raman intensities, e.g. "Raman intensity (broadened, scaled;
// 532 nm, 298.15 K)".
std::string raman_intensity_title(const RamanLaser& laser);

}  // namespace vibspec
