#pragma once

// Runs the batch command for the tests: in this process, or in a child process after a setup
// (limits, another user) that must not touch the test itself.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/png_picture.h"

namespace vibspec::testing {

struct BatchRun {
  int code = -1;
  std::string out;
  std::string err;
};

inline BatchRun run_cli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = run_batch(args, out, err, make_png_picture);
  return {code, out.str(), err.str()};
}

// The child's standard error comes back through a pipe; anything escaping run_batch ends the
// child with 10, a failed pipe with 9.
inline BatchRun run_cli_in_child(const std::vector<std::string>& args,
                                 const std::function<void()>& setup) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    setup();
    std::ostringstream out, err;
    int code = 10;
    try {
      code = run_batch(args, out, err, make_png_picture);
    } catch (...) {
    }
    const std::string text = err.str();
    const ssize_t written = ::write(pipe_fds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? code : 9);
  }
  ::close(pipe_fds[1]);
  BatchRun run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    run.err.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace vibspec::testing
