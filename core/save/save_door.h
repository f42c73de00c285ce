#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/save/atomic_file.h"

namespace vibspec {

// The one way a command writes files: the report, the pictures, the directory memory and
// whatever is added later. A command opens every target here, writes each, and commits once.
//
// The rules, and what the user reads when one refuses (IoError, nothing replaced):
//   - every file is written beside its target and put in place by a rename (AtomicFile);
//   - an empty name: "cannot write '': the file name is empty";
//   - one of the files the data were read from, under any name (hard or symbolic links, ./ and
//     ../ paths): "cannot write P: it is the imported output Q; choose another name";
//   - the same file named twice in one command (by device and inode, or for a file that does not
//     exist yet by its folder's resolved path and its name): "cannot write P: it is also written
//     as Q; choose another name";
//   - a target that cannot be created or renamed into is refused when it is opened, so every
//     target is checked before the first one is replaced;
//   - standard output gets its copy, checked, before any file is put in place.
class SaveDoor {
 public:
  // inputs: the files the data were read from (empty names are passed over).
  explicit SaveDoor(std::vector<std::string> inputs);
  ~SaveDoor();
  SaveDoor(const SaveDoor&) = delete;
  SaveDoor& operator=(const SaveDoor&) = delete;

  // Checks path against the rules and opens its file; the reference lives as long as the door.
  AtomicFile& open(const std::string& path);
  // A file whose bytes commit() copies to out, named `what` in messages ("the report"): written
  // first into a temporary file without a name in TMPDIR (or /tmp), so that a failure prints
  // nothing of it.
  AtomicFile& open_copy_to(std::ostream& out, const std::string& what);
  // Finishes every file (write, sync, close), copies to the streams, then puts every file in
  // place, in the order opened. Throws IoError at the first failure, before any rename.
  void commit();

 private:
  struct Target;
  struct Copy;

  std::vector<std::string> inputs_;
  std::vector<std::unique_ptr<Target>> targets_;
  std::vector<std::unique_ptr<Copy>> copies_;
};

// Writes text to out (standard output) and checks that it got there: flushed, and a failure
// throws IoError "cannot write WHAT to standard output: reason".
void write_checked(std::ostream& out, std::string_view text, const std::string& what);

// Before anything is opened: descriptors 0, 1 and 2 that the caller left closed are given
// /dev/null (read-only for 1 and 2, write-only for 0), so that no file the program opens takes
// their number and a write "to standard output" can never land in it, while writing to a closed
// standard output still fails as before ("Bad file descriptor"). SIGXFSZ is ignored, so that a
// file size limit fails a write with "File too large" instead of killing the process.
void prepare_standard_descriptors();

}  // namespace vibspec
