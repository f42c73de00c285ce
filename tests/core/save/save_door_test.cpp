/*
 * Tests SaveDoor, which gathers the files a command writes and replaces them only at commit, and
 * refuse_output_into_inputs, which checks the file behind a descriptor. A door is built from the
 * command's inputs, protect adds more files to refuse, open and open_copy_to return writers, and
 * commit puts everything in place. The cases show that a refused target, under any of its names,
 * changes no file, and that a failing standard-output copy stops the replacement. They also show
 * that descriptor names write into the descriptor itself, and that prepare_standard_descriptors
 * keeps a closed standard output from being reused by a file.
 */
#include "core/save/save_door.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/errors.h"
#include "tests/fakes/temp_dir.h"

namespace vibspec {
namespace {

namespace fs = std::filesystem;

// Name and content of every file under a folder; links shown by their target.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  // Keyed by relative path, so two snapshots compare equal only when the same files exist with the
  // same content; a leftover temporary file or a replaced link shows up.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    // Checked before is_directory, which follows links, so a link is recorded as itself and never
    // read through.
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      files[name] = "/";
    } else {
      files[name] = testing::read_file(entry.path().string());
    }
  }
  return files;
}

// Standard output on a full disk: refuses every byte and says why, as stdio does.
class FullStream : public std::streambuf {
 protected:
  // With no buffer set, each character goes through overflow; eof makes the stream fail, and errno
  // carries the reason that ends up in the message.
  int_type overflow(int_type) override {
    errno = ENOSPC;
    return traits_type::eof();
  }
  // Bulk writes accept no byte, which the stream also treats as a failure.
  std::streamsize xsputn(const char*, std::streamsize) override {
    errno = ENOSPC;
    return 0;
  }
};

// Runs body in a child process (as nobody when the test runs as the super-user, so that
// permissions count) and returns its exit code; -1 when it died of a signal.
int in_child_as_user(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  // _exit ends the child without running the runner's exit handlers or flushing buffers copied
  // from the parent.
  if (pid == 0) {
    // setgid comes before setuid, since after giving up root the process could no longer change
    // its group; exit code 3 marks a failed switch.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SaveDoorTest : public ::testing::Test {
 protected:
  // Writes text to a file in the test folder and returns its full path.
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }

  testing::TempDir temp_;
  fs::path dir_ = temp_.path();
};

// Each row names the targets of one command, in order; the command must fail with the message
// and change no file.
TEST_F(SaveDoorTest, ARefusedCommandChangesNoFileAndSaysWhy) {
  const std::string input = file("meoh.log", "Gaussian");
  const std::string report = file("r.txt", "old report");
  // The input gets a hard link and a symbolic link, and the report gets a relative symbolic link.
  fs::create_hard_link(input, dir_ / "alias.log");
  fs::create_symlink(input, dir_ / "link.log");
  fs::create_symlink("r.txt", dir_ / "r-link.txt");
  fs::create_directory(dir_ / "sub");
  const std::string d = dir_.string();
  struct Case {
    const char* name;
    std::vector<std::string> targets;
    std::string message;
  };
  auto imported = [&](const std::string& target) {
    return "cannot write " + target + ": it is the imported output " + input +
           "; choose another name";
  };
  // The first case opens and writes the report before the empty name fails, and the report must
  // keep its old text, so nothing is replaced before commit. Hard links, symbolic links, ./ and
  // ../ all resolve to the same file, even a file that does not exist yet, while each message
  // keeps the target as it was given.
  const Case cases[] = {
      {"empty name after a good one", {report, ""}, "cannot write '': the file name is empty"},
      {"imported output", {input}, imported(input)},
      {"imported output by a hard link", {d + "/alias.log"}, imported(d + "/alias.log")},
      {"imported output by a symbolic link", {d + "/link.log"}, imported(d + "/link.log")},
      {"imported output by a ../ path", {d + "/sub/../meoh.log"}, imported(d + "/sub/../meoh.log")},
      {"existing file twice by ./",
       {report, d + "/./r.txt"},
       "cannot write " + d + "/./r.txt: it is also written as " + report + "; choose another name"},
      {"existing file twice by a link",
       {report, d + "/r-link.txt"},
       "cannot write " + d + "/r-link.txt: it is also written as " + report +
           "; choose another name"},
      {"new file twice by ../",
       {d + "/new.png", d + "/sub/../new.png"},
       "cannot write " + d + "/sub/../new.png: it is also written as " + d +
           "/new.png; choose another name"},
      {"second target in a missing folder",
       {report, d + "/missing/x.png"},
       "cannot write " + d + "/missing/x.png: No such file or directory"},
      {"a line feed and a NUL-free control byte in the name, escaped",
       {report, d + "/missing\n\x01/x.png"},
       "cannot write " + d + "/missing\\n\\x01/x.png: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = snapshot(dir_);
    try {
      SaveDoor door({"", input});
      // A refusal may come from open or from commit; either way it must arrive as an IoError.
      for (const std::string& target : c.targets) door.open(target).write("new");
      door.commit();
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    // Compared after the door has gone out of scope on the error path, so whatever it wrote must
    // have been discarded.
    EXPECT_EQ(snapshot(dir_), before);
  }
}

// Every file a command reads, not only the imported outputs, is refused under any of its names,
// and named as what it is; "-" is never a file.
TEST_F(SaveDoorTest, EveryFileTheCommandReadIsRefusedUnderAnyName) {
  const std::string style = file("plot.style", "palette = okabe-ito\n");
  const std::string measured = file("film.csv", "1000,0.5\n1001,0.6\n");
  fs::create_hard_link(style, dir_ / "alias.style");
  fs::create_symlink("film.csv", dir_ / "film-link.csv");
  fs::create_directory(dir_ / "sub");
  const std::string d = dir_.string();
  // The message names the refused target first, then the protected file under the path and label
  // it was protected with.
  auto refused = [](const std::string& target, const std::string& what, const std::string& path) {
    return "cannot write " + target + ": it is the " + what + " " + path + "; choose another name";
  };
  struct Case {
    const char* name;
    std::string target;
    std::string message;
  };
  // A target of - is refused whatever files exist, with ./- offered as the spelling for a real
  // file.
  const Case cases[] = {
      {"style file", style, refused(style, "style file", style)},
      {"style file by a hard link", d + "/alias.style",
       refused(d + "/alias.style", "style file", style)},
      {"style file by a ../ path", d + "/sub/../plot.style",
       refused(d + "/sub/../plot.style", "style file", style)},
      {"measured spectrum by a symbolic link", d + "/film-link.csv",
       refused(d + "/film-link.csv", "measured spectrum", measured)},
      {"a file named -", "-",
       "cannot write -: '-' stands for standard output; write ./- for a file of that name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = snapshot(dir_);
    try {
      // The two read files are refused only because protect adds them with their labels.
      SaveDoor door({""});
      door.protect({style, "style file"});
      door.protect({measured, "measured spectrum"});
      door.open(c.target).write("new");
      door.commit();
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_EQ(snapshot(dir_), before);
  }
}

// Standard output that a shell opened on an input (`>> a.out`, `> alias`) is refused; any other
// standard output passes.
TEST_F(SaveDoorTest, StandardOutputIntoAnInputIsRefused) {
  const std::string input = file("meoh.log", "Gaussian");
  const std::string other = file("log.txt", "earlier\n");
  fs::create_hard_link(input, dir_ / "alias.log");
  // A plain string is an input labelled as an imported output; a pair gives the label to use.
  const std::vector<SaveInput> inputs{
      "", input, {file("plot.style", "font-size = 9\n"), "style file"}};
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  struct Case {
    const char* name;
    int fd;
    std::string message;  // empty: passes
  };
  // Descriptors open for appending, as a shell's >> makes them; the check looks at the file behind
  // each one, so the hard link is caught too.
  const int appending = ::open(input.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const int by_alias = ::open((dir_ / "alias.log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const int style = ::open((dir_ / "plot.style").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const int log = ::open(other.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const std::string into = "cannot write the report to standard output: it is the ";
  // Another regular file, a pipe and a descriptor that is not open all pass; only a file among the
  // inputs is refused.
  const Case cases[] = {
      {"the input, appended to", appending,
       into + "imported output " + input + "; send it to another file"},
      {"the input by a hard link", by_alias,
       into + "imported output " + input + "; send it to another file"},
      {"the style file", style,
       into + "style file " + dir_.string() + "/plot.style; send it to another file"},
      {"another file", log, ""},
      {"a pipe", pipe_fds[1], ""},
      {"a closed descriptor", 999, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      refuse_output_into_inputs(c.fd, inputs, "the report");
      // Reaching here means no error, which only the passing cases expect.
      EXPECT_EQ(c.message, "");
    } catch (const IoError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  for (int fd : {appending, by_alias, style, log, pipe_fds[0], pipe_fds[1]}) ::close(fd);
  // The input keeps its text: the check writes nothing to it.
  EXPECT_EQ(testing::read_file(input), "Gaussian");
}

TEST_F(SaveDoorTest, TheCopyForStandardOutputGoesOutBeforeAnyFileIsReplaced) {
  const std::string picture = file("p.png", "old picture");
  FullStream full;
  std::ostream out(&full);
  const auto before = snapshot(dir_);
  try {
    SaveDoor door({});
    // The copy is opened before the picture, and its failure must keep the picture's old bytes
    // even though the picture was opened and written.
    door.open_copy_to(out, "the report").write("report");
    door.open(picture).write("new picture");
    door.commit();
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write the report to standard output: No space left on device");
  }
  EXPECT_EQ(snapshot(dir_), before);

  // With a working stream the same steps deliver the copy and replace the picture.
  std::ostringstream fine;
  SaveDoor door({});
  door.open_copy_to(fine, "the report").write("report");
  door.open(picture).write("new picture");
  door.commit();
  EXPECT_EQ(fine.str(), "report");
  EXPECT_EQ(testing::read_file(picture), "new picture");
}

TEST_F(SaveDoorTest, AWritableFileInAFolderThatIsNotIsRefusedNamingTheFolder) {
  fs::create_directory(dir_ / "locked");
  const std::string report = file("locked/r.txt", "old report");
  const std::string folder = (dir_ / "locked").string();
  // The report and the test folder are open to everyone, so only the locked folder's missing write
  // bit can stop the child.
  fs::permissions(report, fs::perms::all);
  fs::permissions(dir_, fs::perms::all);
  // Read and search but no write for anyone: the folder's files can be reached, but none can be
  // added, removed or renamed.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  struct Case {
    std::string target;
    std::string message;
  };
  // An existing file that is itself writable is still refused, since its folder takes no new file;
  // both messages name the folder.
  const Case cases[] = {
      {report, "cannot write " + report + ": the folder " + folder +
                   " is not writable, so the file cannot be replaced safely"},
      {folder + "/new.txt",
       "cannot write " + folder + "/new.txt: the folder " + folder + " is not writable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // 0 means the expected message, 1 another message and 2 no error; 3 and -1 come from
    // in_child_as_user.
    const int code = in_child_as_user([&] {
      try {
        SaveDoor door({});
        door.open(c.target).write("new");
        door.commit();
      } catch (const IoError& error) {
        return std::string(error.what()) == c.message ? 0 : 1;
      }
      return 2;
    });
    EXPECT_EQ(code, 0);
  }
  EXPECT_EQ(testing::read_file(report), "old report");
  // Write access is given back so the temporary folder can be removed.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(SaveDoorTest, DescriptorNamesAreWrittenIntoTheDescriptor) {
  // A log opened for appending, as `>> log.txt` opens it: the report is added at its end, the
  // log keeps its inode, and nothing is renamed over it.
  const std::string log = file("log.txt", "earlier\n");
  const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct stat before {};
  ASSERT_EQ(::stat(log.c_str(), &before), 0);
  // Both spellings of the same descriptor are written through it in turn.
  for (const std::string& name :
       {"/dev/fd/" + std::to_string(fd), "/proc/self/fd/" + std::to_string(fd)}) {
    SCOPED_TRACE(name);
    SaveDoor door({});
    door.open(name).write(name + "\n");
    door.commit();
  }
  ::close(fd);
  struct stat after {};
  ASSERT_EQ(::stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // Both lines follow the earlier text in order, so each name reached the one descriptor opened
  // for appending.
  EXPECT_EQ(testing::read_file(log), "earlier\n/dev/fd/" + std::to_string(fd) + "\n/proc/self/fd/" +
                                         std::to_string(fd) + "\n");
  // A pipe: the bytes come out of its other end.
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  {
    SaveDoor door({});
    door.open("/dev/fd/" + std::to_string(pipe_fds[1])).write("through the pipe");
    door.commit();
  }
  ::close(pipe_fds[1]);
  char buffer[64] = {};
  // 16 is the length of "through the pipe"; the zeroed buffer ends the string after it.
  EXPECT_EQ(::read(pipe_fds[0], buffer, sizeof buffer), 16);
  EXPECT_EQ(std::string(buffer), "through the pipe");
  ::close(pipe_fds[0]);
  // A closed descriptor says so.
  try {
    SaveDoor door({});
    // A closed descriptor is refused already at open, before any write or commit.
    door.open("/dev/fd/999");
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write /dev/fd/999: Bad file descriptor");
  }
}

TEST(PrepareStandardDescriptors, AClosedStandardOutputIsNeverTheNumberOfAFile) {
  // Runs in a child, because closing descriptor 1 in the test process would cut off the runner's
  // output.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(1);
    prepare_standard_descriptors();
    // other > 2 shows that descriptors 0 to 2 are all held, so no file opened later can take the
    // number of standard output.
    const int other = ::open("/dev/null", O_WRONLY);
    // Writing "to standard output" still fails as on a closed descriptor.
    const bool refused = ::write(1, "x", 1) < 0 && errno == EBADF;
    ::_exit(other > 2 && refused ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace vibspec
