#pragma once

// A fuzz input as a file in memory that a reader opens by its /proc name: it has no name in any
// folder, so no run leaves a file behind, whether it ends, crashes or is killed.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vibspec::testing {

class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {}
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Replaces the content with bytes; false when the file could not be made or written.
  bool hold(const std::uint8_t* bytes, std::size_t size) const {
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return false;
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(done));
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_ = "/proc/self/fd/" + std::to_string(fd_);
};

}  // namespace vibspec::testing
