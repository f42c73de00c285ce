#include "core/workspace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "core/errors.h"
#include "core/ports.h"
#include "core/save/save_door.h"

namespace vibspec {
namespace {

constexpr const char* kMemoryFile = "dirinfo";
// A remembered directory is one line; anything longer is not a path we wrote.
constexpr std::size_t kMaxMemoryLine = 1 << 16;

}  // namespace

std::optional<std::string> workspace_startup(Workspace& ws) {
  std::error_code ec;
  ws.dirinfo0 = std::filesystem::current_path(ec).string();
  ws.dirinfo.clear();
  ws.nspec = 0;
  ws.vib_type = kIr;
  // A start-up directory that was deleted, or that getcwd cannot name, leaves the program
  // without a directory memory.
  if (ec) {
    ws.dirinfo0.clear();
    return std::nullopt;
  }
  std::filesystem::current_path(ws.dirinfo0, ec);

  const std::filesystem::path memory = std::filesystem::path(ws.dirinfo0) / kMemoryFile;
  struct stat st {};
  if (::stat(memory.c_str(), &st) != 0) return std::nullopt;
  std::string note = "The last used directory could not be read from " + memory.string() + ": ";
  if (S_ISDIR(st.st_mode)) return note + "it is a directory.";
  // A FIFO, a device or a socket would block the start-up or never end: only a regular file is
  // read, and the open does not wait for a FIFO's writer should the file change meanwhile.
  if (!S_ISREG(st.st_mode)) return note + "it is not a regular file.";
  const int fd = ::open(memory.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return note + std::strerror(errno);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return note + "it is not a regular file.";
  }
  std::string line;
  char chunk[4096];
  bool ended = false;
  while (!ended && line.size() <= kMaxMemoryLine) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return note + "read error.";
    }
    if (n == 0) break;
    const std::string_view piece(chunk, static_cast<std::size_t>(n));
    const std::size_t feed = piece.find('\n');
    ended = feed != std::string_view::npos;
    line.append(piece.substr(0, feed));
  }
  ::close(fd);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxMemoryLine || line.find('\0') != std::string::npos) {
    return note + "it does not hold a directory.";
  }
  ws.dirinfo = line;
  // A remembered directory that has gone away is simply forgotten: the dialogs then start in
  // the start-up directory.
  if (!ws.dirinfo.empty() && !std::filesystem::is_directory(ws.dirinfo, ec)) ws.dirinfo.clear();
  return std::nullopt;
}

bool admission_check(const Workspace& ws, ImportKind kind, Dialogs& dialogs) {
  if (ws.nspec > 0 && ws.vib_type != kind) {
    dialogs.show_message(kind == kIr
                             ? "Error!! You have imported the Raman data for the first spectrum!!"
                             : "Error!! You have imported the IR data for the first spectrum!!");
    return false;
  }
  return true;
}

std::string initial_directory(const Workspace& ws) {
  return ws.dirinfo.empty() ? ws.dirinfo0 : ws.dirinfo;
}

std::int32_t next_slot(const Workspace& ws, Dialogs& dialogs) {
  if (ws.nspec < 2) return ws.nspec + 1;
  dialogs.show_message("Re-reading the Second Spectrum!! If not the case, Reset All Data!!");
  return 2;
}

std::string directory_part(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // The root keeps its separator, as does a separator that follows another one.
  if (slash == 0 || path[slash - 1] == '/') return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

void remember_directory(Workspace& ws, const std::string& path, Dialogs& dialogs) {
  ws.dirinfo = directory_part(path);
  if (!ws.dirinfo.empty()) {
    std::error_code ec;
    std::filesystem::current_path(ws.dirinfo, ec);  // a failure here is not worth a word
  }
  try {
    if (ws.dirinfo0.empty()) throw IoError("the start-up directory is unknown");
    SaveDoor door({ws.FileDum[0], ws.FileDum[1], ws.FileDum[2]});
    AtomicFile& file = door.open(ws.dirinfo0 + "/" + kMemoryFile);
    file.write(ws.dirinfo);
    file.write("\r\n");
    door.commit();
  } catch (const AppError& error) {
    // Remembering the directory is a convenience: say once that it fails, then carry on.
    if (!ws.dirinfo_write_reported) {
      ws.dirinfo_write_reported = true;
      dialogs.show_message(std::string("The last used directory cannot be remembered: ") +
                           error.what());
    }
  }
}

}  // namespace vibspec
