#pragma once

#include <string>

#include "core/read/measured_spectrum.h"

namespace vibspec {

class Progress;

// Reads one IR or Raman spectrum from a JCAMP-DX 4.24 or 5.01 file: ##XYDATA=(X++(Y..Y)) in AFFN
// or ASDF (PAC, SQZ, DIF, DUP), ##XYPOINTS=(XY..XY), or ##PEAK TABLE=(XY..XY) as sticks.
// Refuses compound files (##BLOCKS=, LINK), ##NTUPLES= and other data types. Throws IoError
// "FILE:LINE: what is wrong"; progress may cancel (CancelledError).
MeasuredSpectrum read_jcamp(const std::string& path, Progress* progress = nullptr);

}  // namespace vibspec
