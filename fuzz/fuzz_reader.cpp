// Any file reads into a table of n_freq + 1 rows with the header of its kind, or fails with a
// clear IoError; nothing else may escape.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/read/freq_reader.h"

namespace {

// The input as a file in memory that the reader opens by its /proc name: it has no name in any
// folder, so no run leaves a file behind, whether it ends, crashes or is killed.
struct Scratch {
  int fd = ::memfd_create("vibspec-fuzz-reader", MFD_CLOEXEC);
  std::string path = "/proc/self/fd/" + std::to_string(fd);
};

const Scratch& scratch() {
  static const Scratch file;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Scratch& file = scratch();
  if (file.fd < 0 || ::ftruncate(file.fd, 0) != 0) return 0;
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(file.fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return 0;
    done += static_cast<std::size_t>(n);
  }
  // A small read buffer makes every input cross read boundaries, and keeps each run cheap.
  const std::size_t buffer = 64 + (size > 0 ? data[0] : 0) * 16;
  for (vibspec::ImportKind kind : {vibspec::kIr, vibspec::kRaman}) {
    try {
      const vibspec::FrequencyTable table = vibspec::read_frequency_output(file.path, kind, buffer);
      if (table.n_freq_set < 1 || table.grid.row_count() != table.n_freq + 1) std::abort();
      if (table.grid.cell(0, 0) != "No.") std::abort();
    } catch (const vibspec::IoError&) {
    }
  }
  return 0;
}
