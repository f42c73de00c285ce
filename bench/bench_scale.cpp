// Reading a 1 GB output, beside a 100 MB one with the same modes: time and peak memory of each
// read in a child process. Memory must not grow with the file's size.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/read/freq_reader.h"
#include "support/output_generator.h"

namespace {

void measure(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const auto table = vibspec::read_frequency_output(path, vibspec::kRaman);
    ::_exit(table.n_freq > 0 ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  std::printf("%8.0f MB read in %6.2f s (%5.0f MB/s), peak memory %ld MB, exit %d\n", megabytes,
              seconds, megabytes / seconds, usage.ru_maxrss / 1024,
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string small = (dir / "vibspec-scale-100MB.out").string();
  const std::string large = (dir / "vibspec-scale-1GB.out").string();
  // 30,000 modes of a 60-atom molecule (about 70 MB) behind other output.
  vibspec::testing::write_output(small, 30000, 60, 30LL << 20);
  vibspec::testing::write_output(large, 30000, 60, 950LL << 20);
  measure(small);
  measure(large);
  std::filesystem::remove(small);
  std::filesystem::remove(large);
}
