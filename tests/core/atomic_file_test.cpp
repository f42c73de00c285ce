/*
 * Checks AtomicFile, which gathers written bytes and makes them appear at the target path only on
 * commit. The tests write through it and look at the target before and after commit. They count
 * the directory's entries to show that no temporary file stays, whether or not commit was called.
 * They also cover replacing a file while keeping its permissions, a new file's mode under the
 * umask, and writing through a symlink or device instead of replacing it. Failures raise an
 * IoError whose message holds the path and the system's reason.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  // Counts every entry in the test directory, so a file left beside the target makes the count
  // exceed 1.
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  testing::TempDir temp_;
  // Members initialise in declaration order, so temp_ exists before dir_ and target_ are taken
  // from its path.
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
  // 3 << 20 is 3,145,728 bytes, three times the buffer, so at least one flush to disk happens
  // before commit.
  const std::string big(3 << 20, 'x');
  file.write(big);
  expected += big;
  file.put('\n');
  expected += '\n';
  // Even after bytes have been flushed past the buffer, nothing exists at the target path until
  // commit.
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
    // The old content stays visible at the target until commit replaces it.
    EXPECT_EQ(testing::read_file(target_), "old");
    file.commit();
  }
  EXPECT_EQ(testing::read_file(target_), "new");
  EXPECT_EQ(fs::status(target_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFileTest, NewFileFollowsTheUmask) {
  // With umask 027, group write and all bits for others are cleared, so the new file is expected
  // to be owner read/write plus group read only.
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
    // 5 << 20 is 5,242,880 bytes, well past the buffer, so a temporary file exists on disk when
    // the object is destroyed uncommitted.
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
  // Commit writes through the link into its destination instead of putting a regular file in the
  // link's place.
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(testing::read_file(dir_ / "real" / "report.txt"), "new");
}

TEST_F(AtomicFileTest, DeviceIsWrittenIntoNotReplaced) {
  AtomicFile file("/dev/null");
  file.write("discarded");
  file.commit();
  // The device stays a character device after commit; it is written into, not renamed over.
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
      // The message must contain "path: reason", the path exactly as given followed by the
      // system's error text.
      EXPECT_NE(message.find(c.path + ": " + c.reason), std::string::npos) << message;
    }
  }
  // A full device fails at the first flush.
  AtomicFile full("/dev/full");
  full.write("x");
  EXPECT_THROW(full.commit(), IoError);
}

}  // namespace
}  // namespace vibspec
