#pragma once

#include "core/controls.h"
#include "core/spectrum/spectra.h"
#include "core/spectrum/synthesis_input.h"

namespace vibspec {

class Progress;

// Builds the sample grid, the spectra, the difference and the ranges into out, reusing its
// buffers. Throws ConversionError naming the cell or control, FloatError or CancelledError; the
// caller commits out only when this returns. Returns whether every sample was computed.
bool synthesize(const SynthesisInput& in, const Controls& controls, Spectra& out,
                SynthesisTexts& texts, Progress* progress);

}  // namespace vibspec
