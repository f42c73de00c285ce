#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/save/atomic_file.h"

namespace vibspec {

// A file a command reads, which none of its saves may replace: path, and what it is to the
// command, as messages name it ("imported output", "style file", "measured spectrum"). A bare
// name is an imported output, so that a list of the imported files' names is a list of inputs.
struct SaveInput {
  SaveInput(std::string file, std::string role = "imported output")
      : path(std::move(file)), what(std::move(role)) {}
  SaveInput(const char* file) : SaveInput(std::string(file)) {}
  std::string path;
  std::string what;
};

// The one way a command writes files: the report, the pictures, the directory memory and
// whatever is added later. A command opens every target here, writes each, and commits once.
//
// The rules, and what the user reads when one refuses (IoError, nothing replaced):
//   - every file is written beside its target and put in place by a rename (AtomicFile);
//   - an empty name: "cannot write '': the file name is empty";
//   - one of the files the command read (the imported outputs, the measured spectrum, a style
//     file), under any name (hard or symbolic links, ./ and ../ paths): "cannot write P: it is
//     the imported output Q; choose another name", or "the style file Q", ...;
//   - the name "-", which the batch command takes for standard output: "cannot write -: '-'
//     stands for standard output; write ./- for a file of that name";
//   - the same file named twice in one command (by device and inode, or for a file that does not
//     exist yet by its folder's resolved path and its name): "cannot write P: it is also written
//     as Q; choose another name";
//   - a target that cannot be created or renamed into is refused when it is opened, so every
//     target is checked before the first one is replaced;
//   - standard output gets its copy, checked, before any file is put in place.
class SaveDoor {
 public:
  // inputs: the files the command read (empty names are passed over).
  explicit SaveDoor(std::vector<SaveInput> inputs);
  ~SaveDoor();
  SaveDoor(const SaveDoor&) = delete;
  SaveDoor& operator=(const SaveDoor&) = delete;

  // Checks path against the rules and opens its file; the reference lives as long as the door.
  AtomicFile& open(const std::string& path);
  // One more file that the command read and no target may be; before the targets are opened.
  void protect(SaveInput input);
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

  std::vector<SaveInput> inputs_;
  std::vector<std::unique_ptr<Target>> targets_;
  std::vector<std::unique_ptr<Copy>> copies_;
};

// Refuses, before anything is written, a command whose standard output (descriptor fd) is a
// regular file that is one of inputs, as `report a.out >> a.out` makes it: IoError "cannot write
// WHAT to standard output: it is the imported output a.out; send it to another file". A pipe, a
// terminal, a closed descriptor or any other file passes.
void refuse_output_into_inputs(int fd, const std::vector<SaveInput>& inputs,
                               const std::string& what);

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
