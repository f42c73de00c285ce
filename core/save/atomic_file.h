#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct stat;

namespace vibspec {

// Writes a file beside its target and puts it in place only on commit(), so a failed write (no
// access, disk full, Cancel, a killed process) leaves an existing file byte for byte as it was.
// Output goes through a large buffer; every write, the final flush, fsync and close are checked,
// and a failure throws IoError "cannot write PATH: reason".
//
// A save never does what a plain write could not: a target the user may not write is refused,
// a symbolic link is written through to the file it names, a directory is refused. A target that
// is a device or a pipe (/dev/null) cannot be replaced and is written straight into; a FIFO nobody
// reads is refused instead of blocking. /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N
// name this process's open descriptors: the bytes go into the descriptor, wherever the shell
// pointed it (a file opened for appending, a pipe), and nothing is renamed. A file that the user
// may write in a folder that the user may not is refused too: it could only be replaced by
// writing over it in place, which a failure would leave cut short.
//
// The temporary file has no name while it is written (O_TMPFILE) where the file system allows,
// so even a killed process leaves nothing behind; elsewhere it has a name that SIGINT, SIGTERM,
// SIGHUP and SIGQUIT remove before the process ends. SIGXFSZ is ignored, so that a file size
// limit fails the write with "File too large" instead of killing the process. Only SIGKILL in
// the moment between naming the finished file and the rename leaves a complete copy beside the
// old file.
//
// Commands do not use this class directly: SaveDoor (core/save/save_door.h) opens every file and
// holds the rules that concern more than one file.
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
  // The file that is replaced: path(), or the file a chain of links names.
  const std::string& target() const { return target_; }
  // False when the bytes go straight into a device, a pipe or an open descriptor.
  bool replaces() const { return replace_; }
  // True when the temporary file was created without a name.
  bool unnamed() const { return unnamed_; }

 private:
  void flush();
  void write_all(const char* bytes, std::size_t size);
  // Throws when the rename into directory would be refused; existing: the file it replaces.
  void check_directory(const std::string& directory, const struct stat* existing);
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

}  // namespace vibspec
