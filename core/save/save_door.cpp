#include "core/save/save_door.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

#include "core/errors.h"
#include "core/message_text.h"

namespace vibspec {
namespace {

// What makes two names one file: device and inode of a file that exists; for a file that does
// not exist yet, its folder's resolved path and its name.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string resolved;
  friend bool operator==(const Identity&, const Identity&) = default;
};

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The identity of the file a save replaces; nullopt for a device, a pipe or a descriptor, which
// are written into and may be named twice.
std::optional<Identity> identity_of(const AtomicFile& file) {
  if (!file.replaces()) return std::nullopt;
  const std::string& target = file.target();
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return Identity{st.st_dev, st.st_ino, {}};
  char folder[PATH_MAX];
  if (::realpath(directory_of(target).c_str(), folder) == nullptr) return std::nullopt;
  const auto slash = target.rfind('/');
  return Identity{
      0, 0,
      std::string(folder) + "/" + (slash == std::string::npos ? target : target.substr(slash + 1))};
}

// The input that st is, by device and inode; nullptr when it is none of them. An input that
// cannot be read now cannot be replaced by mistake either.
const SaveInput* input_with_identity(const struct stat& st, const std::vector<SaveInput>& inputs) {
  for (const SaveInput& input : inputs) {
    struct stat in {};
    if (input.path.empty() || ::stat(input.path.c_str(), &in) != 0) continue;
    if (in.st_dev == st.st_dev && in.st_ino == st.st_ino) return &input;
  }
  return nullptr;
}

void refuse_input_target(const std::string& target, const std::vector<SaveInput>& inputs) {
  struct stat out {};
  if (::stat(target.c_str(), &out) != 0) return;  // a new file cannot be an input
  if (const SaveInput* input = input_with_identity(out, inputs)) {
    throw IoError("cannot write " + file_name(target) + ": it is the " + input->what + " " +
                  file_name(input->path) + "; choose another name");
  }
}

// The folder for temporary files (TMPDIR or /tmp); a TMPDIR that names no folder is an error
// that says so instead of a thrown filesystem_error.
std::string temporary_folder(const std::string& what) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) {
    const char* tmpdir = std::getenv("TMPDIR");
    throw IoError("no folder for temporary files (" +
                  (tmpdir ? "TMPDIR='" + std::string(tmpdir) + "'" : std::string("/tmp")) + ": " +
                  ec.message() + ") to hold " + what + " before it goes to standard output");
  }
  return folder.string();
}

// A file without a name in the temporary folder, open for reading and writing.
int anonymous_temporary(const std::string& what) {
  const std::string directory = temporary_folder(what);
#ifdef O_TMPFILE
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = directory + "/vibspec-copy-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) {
    throw IoError("cannot create a temporary file for " + what + " in " + file_name(directory) +
                  ": " + std::strerror(errno));
  }
  ::unlink(name.c_str());
  return named;
}

[[noreturn]] void fail_standard_output(const std::string& what, int error) {
  throw IoError("cannot write " + what + " to standard output: " +
                (error != 0 ? std::strerror(error) : "the stream refused the bytes"));
}

}  // namespace

struct SaveDoor::Target {
  AtomicFile file;
  std::optional<Identity> identity;
  explicit Target(const std::string& path) : file(path) {}
};

struct SaveDoor::Copy {
  std::ostream& out;
  std::string what;
  int fd;
  AtomicFile file;
  Copy(std::ostream& stream, std::string name, int descriptor)
      : out(stream), what(std::move(name)), fd(descriptor), file(::dup(descriptor), what) {}
  ~Copy() { ::close(fd); }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;

  void copy() {
    std::string buffer(1 << 20, '\0');
    off_t offset = 0;
    for (;;) {
      const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        throw IoError("cannot read " + what + " back: " + std::strerror(errno));
      }
      if (n == 0) break;
      write_checked(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)), what);
      offset += n;
    }
  }
};

SaveDoor::SaveDoor(std::vector<SaveInput> inputs) : inputs_(std::move(inputs)) {}

SaveDoor::~SaveDoor() = default;

AtomicFile& SaveDoor::open(const std::string& path) {
  if (path.empty()) throw IoError("cannot write '': the file name is empty");
  // The batch command sends "-" to standard output before it gets here; a file of that name
  // would be lost to every command that reads it back.
  if (path == "-") {
    throw IoError(
        "cannot write -: '-' stands for standard output; write ./- for a file of that "
        "name");
  }
  refuse_input_target(path, inputs_);
  auto target = std::make_unique<Target>(path);
  target->identity = identity_of(target->file);
  if (target->identity) {
    for (const auto& earlier : targets_) {
      if (earlier->identity == target->identity) {
        throw IoError("cannot write " + file_name(path) + ": it is also written as " +
                      file_name(earlier->file.path()) + "; choose another name");
      }
    }
  }
  targets_.push_back(std::move(target));
  return targets_.back()->file;
}

void SaveDoor::protect(SaveInput input) { inputs_.push_back(std::move(input)); }

AtomicFile& SaveDoor::open_copy_to(std::ostream& out, const std::string& what) {
  copies_.push_back(std::make_unique<Copy>(out, what, anonymous_temporary(what)));
  return copies_.back()->file;
}

void SaveDoor::commit() {
  for (const auto& copy : copies_) copy->file.finish();
  for (const auto& target : targets_) target->file.finish();
  for (const auto& copy : copies_) copy->copy();
  for (const auto& target : targets_) target->file.publish();
}

void refuse_output_into_inputs(int fd, const std::vector<SaveInput>& inputs,
                               const std::string& what) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (const SaveInput* input = input_with_identity(st, inputs)) {
    throw IoError("cannot write " + what + " to standard output: it is the " + input->what + " " +
                  file_name(input->path) + "; send it to another file");
  }
}

void write_checked(std::ostream& out, std::string_view text, const std::string& what) {
  errno = 0;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (!out) fail_standard_output(what, errno);
}

void prepare_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    // The lowest free number is fd itself, as the lower ones are open by now.
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  struct sigaction size_limit {};
  if (::sigaction(SIGXFSZ, nullptr, &size_limit) == 0 && size_limit.sa_handler == SIG_DFL &&
      (size_limit.sa_flags & SA_SIGINFO) == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
  }
}

}  // namespace vibspec
