#include "core/spectrum/raman_intensity.h"

#include <cmath>

#include "core/read/num_text.h"

namespace vibspec {
namespace {

// The constants as GaussSum has them (CODATA 1998). Today's exact SI values move h c / k by
// 1.2e-6 relative; no computed activity is known to that, and the same constants keep the two
// programs' intensities within 1e-6 of each other.
constexpr long double kPlanck = 6.626068e-34L;                                // J s
constexpr long double kLightSpeed = 2.99792458e10L;                           // cm/s: nu is in cm-1
constexpr long double kBoltzmann = 1.3806503e-23L;                            // J/K
constexpr long double kSecondRadiation = kPlanck * kLightSpeed / kBoltzmann;  // 1.4388 cm K

}  // namespace

std::string raman_laser_problem(const RamanLaser& laser) {
  const double nm = laser.wavelength_nm;
  const double t = laser.temperature_k;
  if (!(nm >= kLaserMinNm && nm <= kLaserMaxNm)) {
    return "the laser wavelength is " + number_to_text(kLaserMinNm, '.') + " to " +
           number_to_text(kLaserMaxNm, '.') + " nm, not " + number_to_text(nm, '.');
  }
  if (!(t > 0 && t <= kTemperatureMaxK)) {
    return "the temperature is above 0 and at most " + number_to_text(kTemperatureMaxK, '.') +
           " K, not " + number_to_text(t, '.');
  }
  return {};
}

long double raman_intensity(const RamanLaser& laser, double frequency_cm, double activity) {
  const long double nu = frequency_cm;
  const long double nu0 = 1e7L / laser.wavelength_nm;
  if (!(nu > 0) || !(nu < nu0)) return 0;
  // 1 - exp(-x) as -expm1(-x): exact for the low modes too, where x is small.
  const long double x = kSecondRadiation * nu / laser.temperature_k;
  const long double shift = nu0 - nu;
  const long double shift4 = (shift * shift) * (shift * shift);
  return kRamanScale * shift4 * activity / (nu * -std::expm1(-x));
}

std::string raman_laser_text(const RamanLaser& laser) {
  return number_to_text(laser.wavelength_nm, '.') + " nm, " +
         number_to_text(laser.temperature_k, '.') + " K";
}

std::string raman_intensity_title(const RamanLaser& laser) {
  return "Raman intensity (broadened, scaled; " + raman_laser_text(laser) + ")";
}

}  // namespace vibspec
