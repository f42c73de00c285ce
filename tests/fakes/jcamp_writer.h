#pragma once

// A computed spectrum written as a JCAMP-DX file, for tests that need a "measured" spectrum whose
// true scale factor and bands they know.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace vibspec::testing {

// ##XYPOINTS=(XY..XY), one point a line, both values to 17 significant digits, in the order
// given (a falling x, as most IR files are written, when x falls).
inline std::string jcamp_xypoints(const std::vector<double>& x, const std::vector<double>& y,
                                  const std::string& y_unit = "ABSORBANCE") {
  std::string text =
      "##TITLE= computed spectrum written as measured\n##JCAMP-DX= 5.01\n##DATA TYPE= INFRARED "
      "SPECTRUM\n##XUNITS= 1/CM\n##YUNITS= " +
      y_unit + "\n##XFACTOR= 1\n##YFACTOR= 1\n##NPOINTS= " + std::to_string(x.size()) +
      "\n##XYPOINTS= (XY..XY)\n";
  char line[64];
  for (std::size_t i = 0; i < x.size(); ++i) {
    std::snprintf(line, sizeof line, "%.17g, %.17g\n", x[i], y[i]);
    text += line;
  }
  return text + "##END=\n";
}

}  // namespace vibspec::testing
