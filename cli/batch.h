#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vibspec {

// Runs the batch command with its arguments (without the program name); returns the exit code:
// 0 done, 1 an error (message on err), 2 bad usage (usage on err).
int run_batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vibspec
