#pragma once

#include <string>

namespace vibspec {

// The picture program's path: beside this executable (the build tree), else in the directory
// that installation puts it in, relative to this executable's directory. Empty when neither holds
// an executable file.
std::string picture_program_path();

// Replaces this process with the picture program, run with the same arguments. Returns only by
// throwing IoError, naming the program and the reason, when it cannot be started.
[[noreturn]] void run_picture_program(char** argv);

}  // namespace vibspec
