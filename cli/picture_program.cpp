/*
 * Locates the picture program from this executable's own path and replaces the running process
 * with it, keeping the arguments. run_picture_program calls picture_program_path first and throws
 * IoError when nothing is found or execv fails.
 */
#include "cli/picture_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "core/errors.h"

namespace vibspec {
namespace {

constexpr const char* kPictureProgram = "vibspec-cli-picture";

}  // namespace

std::string picture_program_path() {
  std::error_code ec;
  // Our own file, not argv[0]: the picture program is found wherever and however we were started.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path dir = self.parent_path();
  for (const std::filesystem::path& candidate :
       {dir / kPictureProgram, dir / VIBSPEC_PICTURE_DIR_FROM_BIN / kPictureProgram}) {
    // The first executable candidate wins, so a copy beside this program is preferred to the
    // installed one.
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal().string();
  }
  return {};
}

void run_picture_program(char** argv) {
  const std::string path = picture_program_path();
  if (path.empty()) {
    throw IoError(std::string("cannot draw pictures: ") + kPictureProgram +
                  " is neither beside this program nor in " + VIBSPEC_PICTURE_DIR_FROM_BIN +
                  " from it");
  }
  // execv discards unflushed stream buffers, so pending output is written first.
  std::cout.flush();
  std::cerr.flush();
  std::vector<char*> args{const_cast<char*>(path.c_str())};
  for (char** a = argv + 1; *a != nullptr; ++a) args.push_back(*a);
  args.push_back(nullptr);
  ::execv(path.c_str(), args.data());
  // Reached only when execv fails; errno then holds the reason.
  throw IoError("cannot run " + path + ": " + std::strerror(errno));
}

}  // namespace vibspec
