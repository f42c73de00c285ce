#include "cli/batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/fakes/temp_dir.h"

namespace vibspec {
namespace {

using testing::TempDir;

const std::string kData = VIBSPEC_TESTDATA;

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct BatchRun {
  int code;
  std::string out;
  std::string err;
};

BatchRun run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = run_batch(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(BatchTable, PrintsTheExpectedTableOfEveryRealOutput) {
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kData + "/expected")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".tsv") continue;
    const bool raman = name.ends_with(".raman.tsv");
    SCOPED_TRACE(name);
    const BatchRun r = run({"table", "--kind", raman ? "raman" : "ir",
                            kData + "/" + name.substr(0, name.size() - (raman ? 10 : 7))});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, read_all(entry.path().string()));
    ++compared;
  }
  EXPECT_EQ(compared, 14);
}

TEST(BatchTable, ErrorsAndUsage) {
  TempDir dir;
  const BatchRun missing = run({"table", "--kind", "ir", dir.file("missing.out")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err.rfind("vibspec-cli: " + dir.file("missing.out") + ": ", 0), 0u)
      << missing.err;
  EXPECT_EQ(missing.out, "");
  for (const auto& args :
       std::vector<std::vector<std::string>>{{},
                                             {"table"},
                                             {"table", "--kind", "uv", "x"},
                                             {"table", "x"},
                                             {"table", "--kind", "ir"},
                                             {"frobnicate"},
                                             {"table", "--kind", "ir", "a", "b"},
                                             {"report", "--kind", "ir", "a", "--points", "999"},
                                             {"report", "--kind", "ir", "a", "--scaling", "100001"},
                                             {"report", "--kind", "ir", "a", "--xmin", "1"},
                                             {"plot", "--kind", "ir", "a"}}) {
    const BatchRun r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
  }
  const BatchRun help = run({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* command : {"table", "report", "plot"}) {
    EXPECT_NE(help.out.find(std::string("vibspec-cli ") + command), std::string::npos);
  }
}

}  // namespace
}  // namespace vibspec
