#include "core/save/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "tests/fakes/temp_dir.h"

namespace vibspec {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  testing::TempDir temp_;
  fs::path dir_ = temp_.path();
  fs::path target_ = dir_ / "out.txt";
};

TEST_F(AtomicFileTest, CommitWritesEveryByteThroughAndPastTheBuffer) {
  // Small pieces, single characters and one piece larger than the 1 MiB buffer.
  std::string expected;
  AtomicFile file(target_.string());
  for (int i = 0; i < 1000; ++i) {
    file.write("line\r\n");
    file.put(static_cast<char>('a' + i % 26));
    expected += "line\r\n";
    expected += static_cast<char>('a' + i % 26);
  }
  const std::string big(3 << 20, 'x');
  file.write(big);
  expected += big;
  file.put('\n');
  expected += '\n';
  EXPECT_FALSE(fs::exists(target_));
  file.commit();
  EXPECT_EQ(testing::read_file(target_), expected);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, ReplacesAnExistingFileKeepingItsPermissions) {
  std::ofstream(target_) << "old";
  fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    AtomicFile file(target_.string());
    file.write("new");
    EXPECT_EQ(testing::read_file(target_), "old");
    file.commit();
  }
  EXPECT_EQ(testing::read_file(target_), "new");
  EXPECT_EQ(fs::status(target_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFileTest, NewFileFollowsTheUmask) {
  const mode_t previous = ::umask(027);
  {
    AtomicFile file(target_.string());
    file.commit();
  }
  ::umask(previous);
  struct stat st {};
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(AtomicFileTest, WithoutCommitNothingChangesAndNoTemporaryFileStays) {
  std::ofstream(target_) << "old";
  {
    AtomicFile file(target_.string());
    file.write(std::string(5 << 20, 'x'));  // flushed to the temporary file
  }
  EXPECT_EQ(testing::read_file(target_), "old");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, LinkStaysALinkToTheReplacedFile) {
  fs::create_directory(dir_ / "real");
  std::ofstream(dir_ / "real" / "report.txt") << "old";
  fs::create_symlink(dir_ / "real" / "report.txt", target_);
  AtomicFile file(target_.string());
  file.write("new");
  file.commit();
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(testing::read_file(dir_ / "real" / "report.txt"), "new");
}

TEST_F(AtomicFileTest, DeviceIsWrittenIntoNotReplaced) {
  AtomicFile file("/dev/null");
  file.write("discarded");
  file.commit();
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(AtomicFileTest, ErrorsNameThePath) {
  struct Case {
    std::string path;
    std::string reason;
  };
  fs::create_directory(dir_ / "sub");
  const Case cases[] = {
      {(dir_ / "missing" / "out.txt").string(), "No such file or directory"},
      {(dir_ / "sub").string(), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      AtomicFile file(c.path);
      file.commit();
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.path + ": " + c.reason), std::string::npos) << message;
    }
  }
  // A full device fails at the first flush.
  AtomicFile full("/dev/full");
  full.write("x");
  EXPECT_THROW(full.commit(), IoError);
}

// Runs body in a child process and returns its exit code, -1 when it died of a signal.
int in_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The message of the IoError that body throws; empty when it throws none.
std::string io_error(const std::function<void()>& body) {
  try {
    body();
  } catch (const IoError& error) {
    return error.what();
  }
  return {};
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

using Temporary = AtomicFile::Temporary;

TEST_F(AtomicFileTest, BothKindsOfTemporaryCommitAndLeaveNothingBehindOnFailure) {
  for (Temporary temporary : {Temporary::kUnnamedWherePossible, Temporary::kNamed}) {
    std::ofstream(target_) << "old";
    {
      AtomicFile file(target_.string(), temporary);
      EXPECT_EQ(file.unnamed(), temporary == Temporary::kUnnamedWherePossible);
      file.write("new");
      // Unnamed until finished: nothing but the target to see in the folder.
      if (file.unnamed()) {
        EXPECT_EQ(entries(), 1u);
      }
      file.finish();
      EXPECT_EQ(testing::read_file(target_), "old");
      file.publish();
    }
    EXPECT_EQ(testing::read_file(target_), "new");
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"out.txt"});
    {
      AtomicFile file(target_.string(), temporary);
      file.write("never");
      file.finish();  // finished but never published: a later file of the command failed
    }
    EXPECT_EQ(testing::read_file(target_), "new");
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"out.txt"});
  }
}

TEST_F(AtomicFileTest, RefusesWhatAPlainWriteCouldNotDo) {
  // A write-protected file: refused for a user who may not write it, even in a folder where the
  // rename would be allowed. The super-user runs this part as nobody.
  const std::string protected_file = (dir_ / "protected.txt").string();
  std::ofstream(protected_file) << "keep";
  fs::permissions(protected_file,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir_, fs::perms::all);
  const int code = in_child([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 3;
    const std::string message = io_error([&] { AtomicFile(protected_file).commit(); });
    return message == "cannot write " + protected_file + ": Permission denied" ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testing::read_file(protected_file), "keep");

  // A FIFO that nobody reads would block the open for ever.
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(io_error([&] { AtomicFile{fifo}; }),
            "cannot write " + fifo + ": No such device or address");

  // A dangling link: the file it names is created, the link stays.
  fs::create_symlink("made.txt", dir_ / "dangling");
  AtomicFile through((dir_ / "dangling").string());
  through.write("x");
  through.commit();
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
  EXPECT_EQ(testing::read_file(dir_ / "made.txt"), "x");
}

TEST_F(AtomicFileTest, FileSizeLimitFailsTheWriteAndKeepsTheOldFile) {
  // The disk-full case without a full disk: the file size limit makes write() fail with EFBIG.
  std::ofstream(target_) << "old";
  for (Temporary temporary : {Temporary::kUnnamedWherePossible, Temporary::kNamed}) {
    const int code = in_child([&] {
      // No SIGXFSZ handling here: the writer ignores the signal itself, so the write fails.
      const rlimit limit{64 << 10, 64 << 10};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
      const std::string message = io_error([&] {
        AtomicFile file(target_.string(), temporary);
        file.write(std::string(100 << 10, 'x'));  // stays in the buffer until the flush
        file.commit();
      });
      return message == "cannot write " + target_.string() + ": File too large" ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(testing::read_file(target_), "old");
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"out.txt"});
  }
}

TEST_F(AtomicFileTest, AKilledSaveLeavesTheOldFileAndNoLitter) {
  struct Case {
    Temporary temporary;
    int signal_number;
  };
  // SIGKILL cannot be caught: only an unnamed temporary survives it without litter.
  const Case cases[] = {{Temporary::kUnnamedWherePossible, SIGKILL},
                        {Temporary::kUnnamedWherePossible, SIGTERM},
                        {Temporary::kNamed, SIGTERM},
                        {Temporary::kNamed, SIGINT},
                        {Temporary::kNamed, SIGQUIT}};
  std::ofstream(target_) << "old";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal_number);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      AtomicFile file(target_.string(), c.temporary);
      file.write(std::string(3 << 20, 'x'));  // past the buffer: on the disk already
      const char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(pid, c.signal_number);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    EXPECT_EQ(testing::read_file(target_), "old");
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"out.txt"});
  }
}

}  // namespace
}  // namespace vibspec
