#pragma once

#include <string>

#include "core/read/measured_spectrum.h"

namespace vibspec {

class Progress;

// Reads a spectrum written as two columns of text, x then y, separated by a TAB, a semicolon, a
// comma or blanks (the first line that holds two numbers decides which). Where the columns are
// not separated by commas, a comma in a number is its decimal separator ("1234,5;0,25"). Lines
// before the data are header lines: "XUNITS,1/CM", "YUNITS,ABSORBANCE" (JCAMP-DX labels, with a
// comma, TAB, semicolon, '=' or ':') and a column heading naming a y unit ("cm-1,Absorbance")
// are used, the rest passed over. Lines after the data that are not two numbers are passed over
// with a note; data after them is an error. A header's NPOINTS must be the count of points read
// (a file cut short is refused); its FIRSTX and LASTX off the data are noted. A file of three or
// more columns is read by choice.x_column and choice.y_column, and refused with
// SpectrumChoiceError naming its columns where none were chosen. Lines may end with CR alone.
// Throws IoError "FILE:LINE: what is wrong"; progress may cancel (CancelledError).
MeasuredSpectrum read_text_spectrum(const std::string& path, Progress* progress = nullptr,
                                    const MeasuredChoice& choice = {});

}  // namespace vibspec
