#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vibspec {

// Writes a file beside its target and puts it in place only on commit(), so a failed write (no
// access, disk full, Cancel, a killed process) leaves an existing file byte for byte as it was.
// Output goes through a large buffer; every write, the final flush, fsync and close are checked,
// and a failure throws IoError "cannot write PATH: reason".
//
// A save never does what a plain write could not: a target the user may not write is refused,
// a symbolic link is written through to the file it names, a directory is refused. A target that
// is a device or a pipe (/dev/null, /dev/stdout) cannot be replaced and is written straight into;
// a FIFO nobody reads is refused instead of blocking.
//
// The temporary file has no name while it is written (O_TMPFILE) where the file system allows,
// so even a killed process leaves nothing behind; elsewhere it has a name that SIGINT and SIGTERM
// remove before the process ends.
class AtomicFile {
 public:
  enum class Temporary { kUnnamedWherePossible, kNamed };

  explicit AtomicFile(std::string path, Temporary temporary = Temporary::kUnnamedWherePossible);
  // Writes straight into an open descriptor (which it then owns); name is what messages say.
  AtomicFile(int fd, std::string name);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view bytes);
  void put(char c) {
    if (used_ == buffer_.size()) flush();
    buffer_[used_++] = c;
  }
  // Flushes, syncs and closes: every step that can fail for want of space or a bad disk. The
  // target is untouched. A command writing several files finishes them all before it publishes
  // any of them.
  void finish();
  // Puts the finished file in place of the target.
  void publish();
  void commit() {
    finish();
    publish();
  }
  const std::string& path() const { return path_; }
  // True when the temporary file was created without a name.
  bool unnamed() const { return unnamed_; }

 private:
  void flush();
  void write_all(const char* bytes, std::size_t size);
  void open_temporary(const std::string& directory, Temporary temporary);
  void name_unnamed();
  [[noreturn]] void fail(int error) const;

  std::string path_;       // as the caller named it; every message names it
  std::string target_;     // what is replaced: path_, or the file a link names
  std::string temp_path_;  // the named temporary file, while there is one
  int temp_slot_ = -1;     // where the signal handlers find temp_path_
  int fd_ = -1;
  bool replace_ = true;  // false when writing straight into a device or a pipe
  bool unnamed_ = false;
  bool finished_ = false;
  int keep_mode_ = -1;  // permissions of the file being replaced
  std::string buffer_;
  std::size_t used_ = 0;
};

// Refuses a save whose target is one of the files the data were read from (the same file under
// any name: hard links, symbolic links, ./ and ../ paths). Throws IoError naming both.
void refuse_imported_target(const std::string& target, const std::vector<std::string>& inputs);

// Replaces CR, LF and TAB by spaces, so that a file name written into a line of text cannot
// break the line or its fields.
std::string one_line(std::string text);

}  // namespace vibspec
