#pragma once

#include <string>

#include "core/read/measured_spectrum.h"

namespace vibspec {

class Progress;

// Reads one IR or Raman spectrum from a JCAMP-DX 4.24 or 5.01 file: ##XYDATA=(X++(Y..Y)) in AFFN
// or ASDF (PAC, SQZ, DIF, DUP), ##XYPOINTS=(XY..XY) (or the same pairs under ##XYDATA=), or
// ##PEAK TABLE=(XY..XY) as sticks. Of a compound file (##BLOCKS=, LINK, several ##TITLE=
// blocks) it reads the spectrum choice.block names, or the one IR or Raman spectrum it holds;
// with several and none chosen it throws SpectrumChoiceError naming them. Refuses ##NTUPLES= and
// other data types. Header values that disagree with data whose count ##NPOINTS= confirms are
// noted, not refused. Throws IoError "FILE:LINE: what is wrong"; progress may cancel
// (CancelledError).
MeasuredSpectrum read_jcamp(const std::string& path, Progress* progress = nullptr,
                            const MeasuredChoice& choice = {});

}  // namespace vibspec
