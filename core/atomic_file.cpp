#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "core/errors.h"

namespace vibspec {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// A name for the temporary file beside target that nobody else is likely to pick.
std::string temp_name_for(const std::string& target, std::uint64_t seed) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937_64 random(seed);
  std::string name = target + ".";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

std::uint64_t fresh_seed() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  static std::atomic<std::uint64_t> counter{0};
  return (static_cast<std::uint64_t>(now.tv_sec) * 1000000007u) ^
         static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^
         ++counter;
}

}  // namespace

AtomicFile::AtomicFile(std::string path)
    : path_(std::move(path)), target_(path_), buffer_(kBufferSize, '\0') {
  struct stat st {};
  const bool exists = ::stat(path_.c_str(), &st) == 0;  // follows a link
  if (exists && S_ISDIR(st.st_mode)) fail("cannot write", EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    // Renaming over a device or a pipe would replace the node itself: write into it.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) fail("cannot open", errno);
    return;
  }
  struct stat link {};
  if (exists && ::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* real = ::realpath(path_.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  // The temporary file lives in the target's directory so that the rename stays on one file
  // system and is atomic. Created with 0666, the kernel applies the umask as for any new file.
  std::uint64_t seed = fresh_seed();
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    std::string name = temp_name_for(target_, seed + static_cast<std::uint64_t>(attempt));
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temp_path_ = std::move(name);
    } else if (errno != EEXIST) {
      fail("cannot create", errno);
    }
  }
  if (fd_ < 0) fail("cannot create", EEXIST);
  // A replaced report keeps the permissions it had.
  if (exists) ::fchmod(fd_, st.st_mode & 07777);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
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
      fail("cannot write", errno);
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void AtomicFile::commit() {
  flush();
  const bool replace = !temp_path_.empty();
  // A device cannot be synced (EINVAL) and needs no rename.
  if (::fsync(fd_) != 0 && errno != EINVAL) fail("cannot write", errno);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot write", errno);
  if (replace) {
    if (::rename(temp_path_.c_str(), target_.c_str()) != 0) fail("cannot replace", errno);
    temp_path_.clear();
  }
}

void AtomicFile::fail(const char* what, int error) {
  throw IoError(std::string(what) + " " + path_ + ": " + std::strerror(error));
}

}  // namespace vibspec
