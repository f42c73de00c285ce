// The batch command when memory runs out: a message and exit code 1, as the window shows a
// message, instead of an abort.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/png_picture.h"
#include "support/output_generator.h"
#include "tests/cli/batch_run.h"
#include "tests/fakes/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define VIBSPEC_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIBSPEC_ADDRESS_SANITIZER 1
#endif
#endif

namespace vibspec {
namespace {

using testing::BatchRun;

// The address space this process has mapped now, in bytes.
long long mapped_bytes() {
  long long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * ::sysconf(_SC_PAGESIZE);
}

// Runs the batch command in a child process that may map only `more` bytes beyond what it has.
BatchRun run_with_memory(const std::vector<std::string>& args, long long more) {
  return testing::run_cli_in_child(args, [more] {
    const auto limit = static_cast<rlim_t>(mapped_bytes() + more);
    const rlimit as{limit, limit};
    if (::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(8);
  });
}

// Both once ended in "terminate called after throwing an instance of 'std::bad_alloc'", exit 134,
// or in "the picture is empty".
TEST(BatchMemory, TooLittleMemoryIsSaidAndExitsWithOne) {
#ifdef VIBSPEC_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory: no address space limit fits";
#endif
  testing::TempDir dir;
  const std::string in = dir.file("in.out");
  ASSERT_TRUE(testing::write_output(in, 6, 2));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    long long more;  // bytes the child may map beyond what it has
    std::string message;
  };
  const Case cases[] = {
      // 10,000,001 samples of four spectra need 320 MB.
      {"samples",
       {"report", "--kind", "ir", in, "--points", "10000000", "-o", dir.file("r.txt")},
       120 << 20,
       "not enough memory for 10000000 samples"},
      // 1.6 GB of pixels.
      {"picture",
       {"plot", "--kind", "ir", in, "--png", dir.file("p.png"), "--size", "20000x20000"},
       400 << 20,
       "not enough memory for a 20000\u00d720000 picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BatchRun r = run_with_memory(c.args, c.more);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("vibspec-cli: " + c.message + "\n"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace vibspec
