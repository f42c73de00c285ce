// Any file reads as a measured spectrum, JCAMP-DX or two-column text, into x and y of the same
// length with finite values, or fails with a clear IoError; nothing else may escape.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/read/jcamp_reader.h"
#include "core/read/measured_spectrum.h"
#include "core/read/text_spectrum_reader.h"
#include "support/memory_file.h"

namespace {

const vibspec::testing::MemoryFile& scratch() {
  static const vibspec::testing::MemoryFile file("vibspec-fuzz-measured");
  return file;
}

void check(const vibspec::MeasuredSpectrum& s) {
  if (s.x.empty() || s.x.size() != s.y.size()) std::abort();
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) std::abort();
  }
  if (s.y_unit_text.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vibspec::testing::MemoryFile& file = scratch();
  if (!file.hold(data, size)) return 0;
  // Both readers on every input: the JCAMP-DX one sees text files and the text one JCAMP-DX.
  for (int reader = 0; reader < 2; ++reader) {
    try {
      vibspec::MeasuredSpectrum s =
          reader == 0 ? vibspec::read_jcamp(file.path()) : vibspec::read_text_spectrum(file.path());
      check(s);
      if (s.y_unit == vibspec::YUnit::kTransmittance) {
        vibspec::convert_to_absorbance(s);
        check(s);
      }
    } catch (const vibspec::IoError&) {
    }
  }
  return 0;
}
