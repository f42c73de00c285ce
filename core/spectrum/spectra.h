#pragma once

#include <vector>

namespace vibspec {

// One mode as the synthesis broadened it: its table row, its frequency times the table's scale
// factor (cm-1), and the intensity its band was given (IR intensity, Raman activity, or the
// Raman intensity when one is chosen).
struct ModeStick {
  int row = 0;
  double frequency = 0;
  double intensity = 0;
};

// The sampled spectra and the ranges derived with them. A command computes a new set into the
// workspace's spare set and swaps it in only when it has succeeded, so the buffers are reused.
struct Spectra {
  std::vector<double> x_calc;      // abscissae of the sample grid, cm-1
  std::vector<double> y_calc;      // spectrum 1
  std::vector<double> y2_calc;     // spectrum 2
  std::vector<double> y3_calc;     // difference spectrum
  double dxmin = 0, dxmax = 0;     // first and last abscissa of the grid
  double dymin = 0, dymax = 0;     // smallest and largest sample value considered for the plot
  double gxmin = 0, gxmax = 0;     // plot x range
  double gymin = 0, gymax = 0;     // plot y range
  std::vector<ModeStick> sticks1;  // the modes summed into y_calc, in table order
  std::vector<ModeStick> sticks2;  // and into y2_calc
};

}  // namespace vibspec
