#include "core/save/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

#include "core/errors.h"
#include "core/message_text.h"

namespace vibspec {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr int kMaxLinks = 40;  // as the kernel's own limit on a chain of symbolic links

// The signals that end a process and that a handler can catch: a named temporary file is
// removed before the process goes.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Named temporary files that the ending signals remove before the process ends. The handler may
// only touch plain memory, so the names live in fixed slots.
struct TempSlot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a name to remove
  char path[PATH_MAX] = {};
};
std::array<TempSlot, 32> temp_slots;
std::atomic<bool> handlers_installed{false};

extern "C" void remove_temporaries_and_die(int signal_number) {
  for (TempSlot& slot : temp_slots) {
    if (slot.state.load() == 2) ::unlink(slot.path);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void install_handlers() {
  if (handlers_installed.exchange(true)) return;
  // Past the file size limit the kernel sends SIGXFSZ, which by default kills the process
  // without a word; ignored, the write fails with EFBIG and the save says "File too large".
  struct sigaction size_limit {};
  if (::sigaction(SIGXFSZ, nullptr, &size_limit) == 0 && size_limit.sa_handler == SIG_DFL &&
      (size_limit.sa_flags & SA_SIGINFO) == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
  }
  for (int signal_number : kEndingSignals) {
    struct sigaction old {};
    if (::sigaction(signal_number, nullptr, &old) != 0) continue;
    // A handler someone else set, or an ignored signal, is left as it is.
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO) != 0) continue;
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_die;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    ::sigaction(signal_number, &action, nullptr);
  }
}

// The slot that now holds path, or -1 when every slot is taken.
int remember_temporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (std::size_t k = 0; k < temp_slots.size(); ++k) {
    int expected = 0;
    if (temp_slots[k].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(temp_slots[k].path, path.c_str(), path.size() + 1);
      temp_slots[k].state.store(2);
      return static_cast<int>(k);
    }
  }
  return -1;
}

void forget_temporary(int slot) {
  if (slot < 0) return;
  temp_slots[static_cast<std::size_t>(slot)].state.store(0);
}

// Creates a file (or a name) and registers it for removal with the termination signals held
// back on this thread, so that a signal can neither leave it behind nor remove another
// program's file of the same name.
template <typename Create>
int create_registered(const std::string& name, int& slot, Create create) {
  install_handlers();
  sigset_t hold, previous;
  sigemptyset(&hold);
  for (int signal_number : kEndingSignals) sigaddset(&hold, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &hold, &previous);
  const int result = create();
  const int error = errno;
  if (result >= 0) slot = remember_temporary(name);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return result;
}

std::uint64_t fresh_seed() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  static std::atomic<std::uint64_t> counter{0};
  return (static_cast<std::uint64_t>(now.tv_sec) * 1000000007u) ^
         static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^
         (++counter * 0x9E3779B97F4A7C15u);
}

// A name for a temporary file beside target that nobody else is likely to pick.
std::string temp_name_for(const std::string& target, std::mt19937_64& random) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = target + ".";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The descriptor number that path names, e.g. 1 for /dev/stdout and /proc/self/fd/1; -1 for
// any other path. The kernel shows these as links to the file the descriptor has open, or to
// "pipe:[N]" for a pipe; followed as links they would lead to renaming over the file that a
// shell opened for appending, or to a name that does not exist.
int descriptor_named(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string& folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                    std::string("/proc/thread-self/fd/"), own}) {
    if (!path.starts_with(folder)) continue;
    const std::string number = path.substr(folder.size());
    if (number.empty() || number.size() > 9) return -1;
    int fd = 0;
    for (char c : number) {
      if (c < '0' || c > '9') return -1;
      fd = fd * 10 + (c - '0');
    }
    return fd;
  }
  return -1;
}

// The file a chain of symbolic links ends at; the path itself when it is no link. A link whose
// file does not exist yet gives the path the file will have. A chain that reaches an open
// descriptor's name stops there and sets descriptor.
std::string follow_links(const std::string& path, int& error, int& descriptor) {
  std::string current = path;
  for (int k = 0; k < kMaxLinks; ++k) {
    descriptor = descriptor_named(current);
    if (descriptor >= 0) return current;
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0) {
      error = errno;
      return current;
    }
    link.resize(static_cast<std::size_t>(n));
    current = !link.empty() && link[0] == '/' ? link : directory_of(current) + "/" + link;
  }
  error = ELOOP;
  return current;
}

}  // namespace

AtomicFile::AtomicFile(std::string path, Temporary temporary)
    : path_(std::move(path)), buffer_(kBufferSize, '\0') {
  install_handlers();
  int error = 0;
  int descriptor = -1;
  target_ = follow_links(path_, error, descriptor);
  if (error != 0) fail(error);
  if (descriptor >= 0) {
    // A copy of the descriptor, numbered above the standard ones; a closed one answers EBADF.
    replace_ = false;
    fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0) fail(errno);
    return;
  }
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) fail(errno);
  if (exists && S_ISDIR(st.st_mode)) fail(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    // Renaming over a device or a pipe would replace the node itself: write into it. A FIFO
    // that no process reads would block the open for ever; it is refused at once instead.
    replace_ = false;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) fail(errno);
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    return;
  }
  // The rename would replace a file that the user may not write; a plain write would be
  // refused, so the save is too.
  if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
  if (exists) keep_mode_ = static_cast<int>(st.st_mode & 07777);
  // The temporary file lives in the target's directory so that the rename stays on one file
  // system and is atomic. Created with 0666, the kernel applies the umask as for any new file.
  const std::string directory = directory_of(target_);
  check_directory(directory, exists ? &st : nullptr);
  open_temporary(directory, temporary);
  if (keep_mode_ >= 0) ::fchmod(fd_, static_cast<mode_t>(keep_mode_));
  if (exists) {
    // Keeping the owner works only for the super-user; anyone else keeps their own file anyway.
    [[maybe_unused]] const int ignored = ::fchown(fd_, st.st_uid, st.st_gid);
  }
}

AtomicFile::AtomicFile(int fd, std::string name)
    : path_(std::move(name)),
      target_(path_),
      fd_(fd),
      replace_(false),
      buffer_(kBufferSize, '\0') {}

void AtomicFile::check_directory(const std::string& directory, const struct stat* existing) {
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    if (errno != EACCES) return;  // a missing folder: the open says so
    throw IoError("cannot write " + file_name(path_) + ": the folder " + file_name(directory) +
                  " is not writable" +
                  (existing != nullptr ? ", so the file cannot be replaced safely" : ""));
  }
  // In a folder with the sticky bit (/tmp) only the owner of a file, or of the folder, may
  // rename over it; the rename would fail after every other file of the command was replaced.
  struct stat folder {};
  if (existing == nullptr || ::stat(directory.c_str(), &folder) != 0) return;
  const uid_t user = ::geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && user != 0 && existing->st_uid != user &&
      folder.st_uid != user) {
    fail(EPERM);
  }
}

void AtomicFile::open_temporary(const std::string& directory, Temporary temporary) {
#ifdef O_TMPFILE
  if (temporary == Temporary::kUnnamedWherePossible) {
    fd_ = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      unnamed_ = true;
      return;
    }
    // File systems without unnamed files answer EOPNOTSUPP (or EISDIR on old kernels); any
    // other answer (no access, no directory) is the answer a named file would get too.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail(errno);
  }
#else
  (void)temporary;
#endif
  std::mt19937_64 random(fresh_seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temp_name_for(target_, random);
    fd_ = create_registered(name, temp_slot_, [&] {
      return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    });
    if (fd_ >= 0) {
      temp_path_ = std::move(name);
      return;
    }
    if (errno != EEXIST) fail(errno);
  }
  fail(EEXIST);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    forget_temporary(temp_slot_);
  }
}

void AtomicFile::write(std::string_view bytes) {
  if (bytes.size() > buffer_.size() - used_) {
    flush();
    if (bytes.size() > buffer_.size()) {
      write_all(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void AtomicFile::flush() {
  write_all(buffer_.data(), used_);
  used_ = 0;
}

void AtomicFile::write_all(const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd_, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void AtomicFile::name_unnamed() {
  // Linking an unnamed file needs a name that does not exist; the rename then replaces the
  // target atomically. Between the two the name is registered like any named temporary.
  const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
  std::mt19937_64 random(fresh_seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temp_name_for(target_, random);
    const int rc = create_registered(name, temp_slot_, [&] {
      int linked = ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
      // No /proc: the descriptor itself, which needs CAP_DAC_READ_SEARCH.
      if (linked != 0 && errno == ENOENT) {
        linked = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
      }
      return linked;
    });
    if (rc == 0) {
      temp_path_ = std::move(name);
      unnamed_ = false;
      return;
    }
    if (errno != EEXIST) fail(errno);
  }
  fail(EEXIST);
}

void AtomicFile::finish() {
  if (finished_) return;
  flush();
  // A device cannot be synced (EINVAL) and a pipe neither (EINVAL, EROFS).
  if (::fsync(fd_) != 0 && (replace_ || (errno != EINVAL && errno != EROFS))) fail(errno);
  if (unnamed_) name_unnamed();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail(errno);
  finished_ = true;
}

void AtomicFile::publish() {
  if (!finished_) finish();
  if (!replace_ || temp_path_.empty()) return;
  if (::rename(temp_path_.c_str(), target_.c_str()) != 0) fail(errno);
  forget_temporary(temp_slot_);
  temp_slot_ = -1;
  temp_path_.clear();
}

void AtomicFile::fail(int error) const {
  throw IoError("cannot write " + file_name(path_) + ": " + std::strerror(error));
}

}  // namespace vibspec
