#pragma once

#include <string>
#include <string_view>

namespace vibspec {

// Writes a file next to its target and renames it over the target only on commit(), so a failed
// write (no access, disk full) leaves an existing file byte for byte as it was. Output goes
// through a large buffer; every write is checked and a failure throws IoError naming the path.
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
  const std::string& path() const { return path_; }

 private:
  void flush();
  [[noreturn]] void fail(const char* what, int error);

  std::string path_;
  std::string temp_path_;
  int fd_ = -1;
  std::string buffer_;
  std::size_t used_ = 0;
};

}  // namespace vibspec
