#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vibspec {

// Writes a file next to its target and renames it over the target only on commit(), so a failed
// write (no access, disk full) leaves an existing file byte for byte as it was. Output goes
// through a large buffer; every write is checked and a failure throws IoError naming the path.
//
// A symbolic link is kept: the file it points to is replaced. A target that is a device or a
// pipe (/dev/null, /dev/stdout) cannot be replaced and is written straight into instead.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view bytes);
  void put(char c) {
    if (used_ == buffer_.size()) flush();
    buffer_[used_++] = c;
  }
  // Flushes, syncs and renames over the target. Throws IoError; the target is untouched then.
  void commit();

 private:
  void flush();
  void write_all(const char* bytes, std::size_t size);
  [[noreturn]] void fail(const char* what, int error);

  std::string path_;       // as the caller named it; every message names it
  std::string temp_path_;  // empty when writing straight into a device or once committed
  std::string target_;     // what the rename replaces: path_, or the file a link points to
  int fd_ = -1;
  std::string buffer_;
  std::size_t used_ = 0;
};

}  // namespace vibspec
