// Large inputs through the whole batch path, in a child process so that its peak memory can be
// read. No time is asserted: speed is measured by the benchmarks.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "cli/batch.h"
#include "cli/png_picture.h"
#include "support/output_generator.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::TempDir;

struct ChildResult {
  int exit_code = -1;
  long peak_rss_mb = 0;
};

ChildResult in_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss / 1024};
}

int batch(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = run_batch(args, out, err, make_png_picture);
  if (code != 0) std::fprintf(stderr, "%s", err.str().c_str());
  return code;
}

TEST(Scale, TenMillionSamplesThroughImportUpdateSaveAndTheViewStayWithinOneSetOfArrays) {
  TempDir dir;
  const ChildResult r = in_child([&] {
    return batch({"report", "--kind", "ir", testing::fixture("acetylene_ir.out"),
                  testing::fixture("formaldehyde_hpmodes.out"), "--points", "10000000", "--xmin",
                  "1000", "--xmax", "2000", "-o", dir.file("report.txt"), "--png",
                  dir.file("view.png")});
  });
  ASSERT_EQ(r.exit_code, 0);
  // Four arrays of 10,000,001 doubles are 305 MiB. Only the Update sums every sample; the two
  // imports before it check theirs on one block, so no second set is ever held. Everything else
  // (tables, picture, buffers) is small.
  EXPECT_LT(r.peak_rss_mb, 400);
  std::printf("peak memory at 10,000,000 samples: %ld MiB\n", r.peak_rss_mb);
  EXPECT_GT(std::filesystem::file_size(dir.file("report.txt")), 100u << 20);
  EXPECT_TRUE(std::filesystem::exists(dir.file("view.png")));
}

TEST(Scale, TenThousandModesImportAndSave) {
  TempDir dir;
  ASSERT_TRUE(testing::write_output(dir.file("big.out"), 10002, 4));
  const ChildResult r = in_child([&] {
    return batch({"report", "--kind", "raman", dir.file("big.out"), dir.file("big.out"), "-o",
                  dir.file("report.txt")});
  });
  ASSERT_EQ(r.exit_code, 0);
  std::printf("peak memory with 2 x 10,002 modes: %ld MB\n", r.peak_rss_mb);
}

TEST(Scale, ReadingMemoryDoesNotGrowWithTheFileSize) {
  // The same 300 modes behind 16 MB and behind 160 MB of other output.
  TempDir dir;
  long peak[2] = {0, 0};
  const long long filler[2] = {16LL << 20, 160LL << 20};
  for (int k = 0; k < 2; ++k) {
    const std::string path = dir.file("filler.out");
    ASSERT_TRUE(testing::write_output(path, 300, 20, filler[k]));
    const ChildResult r = in_child([&] { return batch({"table", "--kind", "ir", path}); });
    ASSERT_EQ(r.exit_code, 0);
    peak[k] = r.peak_rss_mb;
    std::filesystem::remove(path);
  }
  std::printf("peak memory reading 16 MB: %ld MB, 160 MB: %ld MB\n", peak[0], peak[1]);
  EXPECT_LT(peak[1], peak[0] + 8);
}

}  // namespace
}  // namespace vibspec
