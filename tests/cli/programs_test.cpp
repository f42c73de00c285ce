// The two batch programs as built: vibspec-cli reads and reports without Qt, and hands a run
// with a picture to vibspec-cli-picture, found beside it or where installation puts it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch.h"
#include "cli/png_picture.h"
#include "support/output_generator.h"
#include "tests/fakes/temp_dir.h"

extern char** environ;

namespace vibspec {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

const std::string kCli = VIBSPEC_CLI;
const std::string kPicture = VIBSPEC_CLI_PICTURE;

struct Result {
  int code = -1;
  std::string out, err;
};

// Runs a program with arguments (no shell), standard output and error caught in files of dir;
// the environment is this one's, less the variable named `unset` when one is.
Result spawn(const std::string& program, const std::vector<std::string>& args, const TempDir& dir,
             const std::string& unset = "") {
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (unset.empty() || !std::string_view(*e).starts_with(unset + "=")) env.push_back(*e);
  }
  env.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string out = dir.file("spawn.out"), err = dir.file("spawn.err");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Result r;
  if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), env.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&files);
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

// The shared libraries a program loads, as the dynamic loader lists them.
std::string loaded_libraries(const std::string& program, const TempDir& dir) {
  return spawn("/usr/bin/ldd", {program}, dir).out;
}

TEST(BatchPrograms, TheProgramThatReadsAndReportsLoadsNoQt) {
  TempDir dir;
  const std::string cli = loaded_libraries(kCli, dir);
  EXPECT_NE(cli.find("libc.so"), std::string::npos) << cli;
  EXPECT_EQ(cli.find("libQt6"), std::string::npos) << cli;
  // The check can see Qt where it is.
  EXPECT_NE(loaded_libraries(kPicture, dir).find("libQt6Gui"), std::string::npos);
}

TEST(BatchPrograms, APictureRunIsHandedOverAndGivesWhatTheInProcessRunGives) {
  TempDir dir;
  const std::string one = dir.write(
      "one.out",
      testing::three_modes({"100.0000", "200.0000", "300.0000"}, {"10.0000", "5.0000", "20.0000"}));
  const std::string two = dir.write(
      "two.out",
      testing::three_modes({"150.0000", "260.0000", "420.0000"}, {"3.0000", "8.0000", "1.0000"}));
  auto args = [&](const std::string& png) {
    return std::vector<std::string>{"report", "--kind", "ir",      one,       two,    "--png",
                                    png,      "--size", "320x200", "--shape", "mixed"};
  };
  std::ostringstream out, err;
  ASSERT_EQ(run_batch(args(dir.file("in.png")), out, err, make_png_picture), 0) << err.str();

  // Built: side by side. Installed: bin/ and libexec/vibspec/. Started through a symbolic link.
  const fs::path bin = fs::path(dir.file("prefix")) / "bin";
  const fs::path libexec = fs::path(dir.file("prefix")) / "libexec" / "vibspec";
  fs::create_directories(bin);
  fs::create_directories(libexec);
  fs::copy_file(kCli, bin / "vibspec-cli");
  fs::copy_file(kPicture, libexec / "vibspec-cli-picture");
  fs::create_symlink(bin / "vibspec-cli", dir.file("link"));
  for (const std::string& program : {kCli, (bin / "vibspec-cli").string(), dir.file("link")}) {
    SCOPED_TRACE(program);
    const Result r = spawn(program, args(dir.file("ex.png")), dir);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, out.str());
    EXPECT_EQ(r.err, err.str());
    EXPECT_TRUE(read_file(dir.file("ex.png")) == read_file(dir.file("in.png")));
    fs::remove(dir.file("ex.png"));
  }

  // Without the picture program, reading still works and a picture is refused with the reason.
  fs::remove(libexec / "vibspec-cli-picture");
  const Result table = spawn(bin / "vibspec-cli", {"table", "--kind", "ir", one}, dir);
  EXPECT_EQ(table.code, 0) << table.err;
  EXPECT_NE(table.out.find("200.0000"), std::string::npos);
  const Result refused = spawn(bin / "vibspec-cli", args(dir.file("ex.png")), dir);
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err.rfind("vibspec-cli: cannot draw pictures: vibspec-cli-picture is", 0), 0u)
      << refused.err;
  EXPECT_FALSE(fs::exists(dir.file("ex.png")));
  // A bad usage is said before any picture is looked for.
  EXPECT_EQ(spawn(bin / "vibspec-cli", {"plot", "--kind", "ir", one}, dir).code, 2);
}

TEST(BatchPrograms, APictureWithTextSaysOnlyTheProgramsOwnMessages) {
  // Cron jobs and batch queues run without XDG_RUNTIME_DIR; the fonts of the axes and the SVG
  // start Qt's platform, which would say so on standard error.
  TempDir dir;
  const std::string one = dir.write(
      "one.out",
      testing::three_modes({"100.0000", "200.0000", "300.0000"}, {"10.0000", "5.0000", "20.0000"}));
  const Result r =
      spawn(kCli, {"plot", "--kind", "ir", one, "--svg", dir.file("p.svg"), "--axes", "--quiet"},
            dir, "XDG_RUNTIME_DIR");
  EXPECT_EQ(r.code, 0);
  // The program's one message comes first (a sanitizer build may add its own summary after it).
  EXPECT_EQ(r.err.rfind("Task Completed!\n", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find("QStandardPaths"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir.file("p.svg")));
}

}  // namespace
}  // namespace vibspec
