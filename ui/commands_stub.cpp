// TEMPORARY: stands in for the synthesis code until it lands on main.
#include "core/errors.h"
#include "core/synthesis.h"

namespace vibspec {

void synthesize(const SynthesisInput&, const Controls&, Spectra&, SynthesisTexts&, Progress*) {
  throw AppError("synthesis not available yet");
}

}  // namespace vibspec
