// Any file reads into a table of n_freq + 1 rows with the header of its kind, or fails with a
// clear IoError; nothing else may escape.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/read/freq_reader.h"

namespace {

const std::string& scratch_path() {
  static const std::string path = "/tmp/vibspec-fuzz-reader-" + std::to_string(::getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(scratch_path().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  // A small read buffer makes every input cross read boundaries, and keeps each run cheap.
  const std::size_t buffer = 64 + (size > 0 ? data[0] : 0) * 16;
  for (vibspec::ImportKind kind : {vibspec::kIr, vibspec::kRaman}) {
    try {
      const vibspec::FrequencyTable table =
          vibspec::read_frequency_output(scratch_path(), kind, buffer);
      if (table.n_freq_set < 1 || table.grid.row_count() != table.n_freq + 1) std::abort();
      if (table.grid.cell(0, 0) != "No.") std::abort();
    } catch (const vibspec::IoError&) {
    }
  }
  return 0;
}
