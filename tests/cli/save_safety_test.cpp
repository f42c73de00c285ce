// What the batch command's saves may and may not do to the files around them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/png_picture.h"
#include "support/output_generator.h"
#include "tests/cli/batch_run.h"
#include "tests/fakes/temp_dir.h"

namespace vibspec {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using testing::BatchRun;

// Runs the batch command in a child process, so that the setup step (a file size limit, a change
// of user) applies to that child alone and not to the test process.
BatchRun run_in_child(const std::vector<std::string>& args, const std::function<void()>& setup) {
  return testing::run_cli_in_child(args, setup);
}

// Name and content of every file in a folder; links shown by their target, folders as "/".
std::map<std::string, std::string> snapshot(const std::string& dir) {
  // Only the top level of the folder is read, not its subfolders, which is why the test checks sub
  // with a snapshot of its own.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    // Links are recorded by their target, not followed, so replacing a link shows as a change to
    // the link, while writing through it shows as a change to the target's content.
    files[name] = entry.is_symlink()     ? "-> " + fs::read_symlink(entry.path()).string()
                  : entry.is_directory() ? "/"
                                         : testing::read_file(entry.path().string());
  }
  return files;
}

// Ignoring SIGXFSZ makes a write past the 4096-byte limit fail with EFBIG ("File too large")
// instead of killing the child, so the program can report the error.
void limit_file_size() {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Takes effect only when running as root, where the read-only bit alone would not stop a write;
// the group is set before the user because a process that has given up root can no longer change
// its group. Exit code 8 makes the case fail against the expected 1.
void become_nobody() {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(8);
}

TEST(SaveSafety, AFailedSaveChangesNoFileAndSaysWhy) {
  TempDir dir;
  // The folder is opened to all users so the child can still create or rename files there after
  // become_nobody.
  fs::permissions(dir.path(), fs::perms::all);  // writable for the case run as another user
  const std::string in = dir.file("in.out");
  ASSERT_TRUE(testing::write_output(in, 6, 2));
  const std::string old_report = dir.write("old.txt", "previous report\r\n");
  const std::string old_png = dir.write("old.png", "previous picture");
  const std::string locked = dir.write("locked.txt", "locked report\r\n");
  // Read-only for everyone: writing the report over it must fail with Permission denied, and the
  // file must stay unchanged.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The link shares the input's inode, so only a check of file identity, not of names, can tell
  // that alias.out is the imported output.
  fs::create_hard_link(in, dir.file("alias.out"));
  const std::string style = dir.write("plot.style", "palette = okabe-ito\n");
  fs::create_hard_link(style, dir.file("alias.style"));
  fs::create_directory(dir.file("sub"));
  const std::string measured = dir.write("film.csv", "500,0.1\n1000,0.5\n3000,0.2\n");
  fs::create_symlink("film.csv", dir.file("film-link.csv"));
  // The input must stay readable by others, so that the case run as user 65534 still gets as far
  // as the save.
  fs::permissions(in, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::others_read);
  const std::vector<std::string> report = {"report", "--kind", "raman", in};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = report;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
    // Most cases need no setup, so the default does nothing.
    std::function<void()> setup = [] {};
  };
  const Case cases[] = {
      {"picture on a full device",
       {"plot", "--kind", "raman", in, "--png", "/dev/full"},
       "cannot write /dev/full: No space left on device"},
      {"picture beyond the file size limit",
       {"plot", "--kind", "raman", in, "--png", old_png, "--size", "2000x2000"},
       "cannot write " + old_png + ": File too large",
       limit_file_size},
      {"report beyond the file size limit", with({"-o", old_report}),
       "cannot write " + old_report + ": File too large", limit_file_size},
      {"report fine, picture in a missing folder",
       with({"-o", old_report, "--png", dir.file("no/x.png")}),
       "cannot write " + dir.file("no/x.png") + ": No such file or directory"},
      {"new report fine, picture on a full device",
       with({"-o", dir.file("new.txt"), "--png", "/dev/full"}),
       "cannot write /dev/full: No space left on device"},
      {"report over the imported output", with({"-o", in}),
       "cannot write " + in + ": it is the imported output " + in + "; choose another name"},
      {"report over the imported output by another name", with({"-o", dir.file("alias.out")}),
       "cannot write " + dir.file("alias.out") + ": it is the imported output " + in +
           "; choose another name"},
      {"picture over the imported output", with({"-o", dir.file("new.txt"), "--png", in}),
       "cannot write " + in + ": it is the imported output " + in + "; choose another name"},
      {"picture over the style file",
       {"plot", "--kind", "raman", in, "--style", style, "--png", style},
       "cannot write " + style + ": it is the style file " + style + "; choose another name"},
      {"picture over the style file by a hard link",
       {"plot", "--kind", "raman", in, "--style", style, "--svg", dir.file("alias.style")},
       "cannot write " + dir.file("alias.style") + ": it is the style file " + style +
           "; choose another name"},
      {"report over the style file by a ../ path",
       with({"--style", style, "--png", dir.file("new.png"), "-o", dir.file("sub/../plot.style")}),
       "cannot write " + dir.file("sub/../plot.style") + ": it is the style file " + style +
           "; choose another name"},
      {"CSV over the measured spectrum by a symbolic link",
       {"export", "--kind", "raman", in, "--exp", measured, "--csv", dir.file("film-link.csv")},
       "cannot write " + dir.file("film-link.csv") + ": it is the measured spectrum " + measured +
           "; choose another name"},
      {"write-protected report", with({"-o", locked}),
       "cannot write " + locked + ": Permission denied", become_nobody},
      {"report into a folder", with({"-o", dir.path()}),
       "cannot write " + dir.path() + ": Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The snapshot is taken afresh for each case, so each case is judged only on what it changed
    // itself.
    const auto before = snapshot(dir.path());
    const BatchRun r = run_in_child(c.args, c.setup);
    EXPECT_EQ(r.code, 1) << r.err;
    // The program's name prefix and the trailing newline are part of the match, so the message
    // must appear whole and on its own line.
    EXPECT_NE(r.err.find("vibspec-cli: " + c.message + "\n"), std::string::npos) << r.err;
    // The folder must be identical afterwards: no file created, truncated or left half-written,
    // and no leftover file under another name.
    EXPECT_EQ(snapshot(dir.path()), before);
    // The "sub/../plot.style" case passes through sub; it must not leave anything there.
    EXPECT_TRUE(snapshot(dir.file("sub")).empty());
  }
}

TEST(SaveSafety, LinksAreWrittenThroughAndFileNamesStayOnTheirLine) {
  TempDir dir;
  // The input's name contains a newline, a tab and a carriage return.
  const std::string in = dir.file("in\nput\t1\r.out");
  ASSERT_TRUE(testing::write_output(in, 6, 2));
  dir.write("real.txt", "old");
  fs::create_symlink("real.txt", dir.file("link.txt"));
  const BatchRun r =
      run_in_child({"report", "--kind", "ir", in, "-o", dir.file("link.txt")}, [] {});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir.file("link.txt")));
  const std::string text = testing::read_file(dir.file("real.txt"));
  // Each of these characters in the name is printed as a space, so "in\nput\t1\r.out" appears as
  // "in put 1 .out" and the report's CRLF lines are not broken.
  EXPECT_EQ(text.substr(0, text.find("Subtraction")),
            "Calculated using the following two Gaussian log files.\r\nFirst  File: " +
                dir.file("in put 1 .out") + "   Scaling Factor (sf1) = 0.8\r\nSecond File: " +
                "   Scaling Factor (sf2) = -0.8\r\n");
  EXPECT_NE(text.find("taken from: " + dir.file("in put 1 .out") + "\r\n"), std::string::npos);
}

TEST(SaveSafety, DashWritesTheReportToStandardOutput) {
  TempDir dir;
  const std::string in = dir.file("in.out");
  ASSERT_TRUE(testing::write_output(in, 6, 2));
  const auto saved = fs::current_path();
  fs::current_path(dir.path());
  std::ostringstream out, err;
  const int code = run_batch({"report", "--kind", "ir", in, "-o", "-"}, out, err, make_png_picture);
  fs::current_path(saved);
  EXPECT_EQ(code, 0) << err.str();
  EXPECT_EQ(out.str().rfind("Calculated using", 0), 0u);
  EXPECT_FALSE(fs::exists(dir.file("-")));
}

}  // namespace
}  // namespace vibspec

namespace vibspec {
namespace {

// The names of the files that differ between two snapshots.
std::vector<std::string> changed_files(const std::map<std::string, std::string>& a,
                                       const std::map<std::string, std::string>& b) {
  // First collects the names in a whose content differs from b or that are absent from b, then the
  // names only in b. For example, a = {x: "1", y: "2"} and b = {x: "1", y: "3", z: ""} give {y,
  // z}.
  std::vector<std::string> names;
  for (const auto& [name, content] : a) {
    if (!b.contains(name) || b.at(name) != content) names.push_back(name);
  }
  for (const auto& [name, content] : b) {
    if (!a.contains(name)) names.push_back(name);
  }
  return names;
}

struct ShellRun {
  int code = -1;
  std::string err;
};

// Runs script with /bin/sh in dir, with $CLI naming the batch program, so that a row can give
// the program the standard output a user's shell would (> /dev/full, >&-, >> log, a pipe).
// Standard error and the exit code come back through files outside dir.
ShellRun run_shell(const std::string& script, const TempDir& dir) {
  // The error and exit code files live in a separate folder, so they never appear in the snapshots
  // of dir.
  const TempDir io;
  ::setenv("CLI", VIBSPEC_CLI, 1);
  // The script runs in a subshell, with its standard error sent to a file, and the echo records
  // the subshell's exit status. std::system itself reports the status of that final echo, so a
  // nonzero result means the shell failed, and the default code -1 is returned.
  const std::string command = "cd '" + dir.path() + "' && (" + script + ") 2>'" + io.file("err") +
                              "'; echo $? >'" + io.file("rc") + "'";
  if (std::system(command.c_str()) != 0) return {};
  // std::stoi skips the newline that echo writes after the number.
  return {std::stoi(testing::read_file(io.file("rc"))), testing::read_file(io.file("err"))};
}

TEST(SaveSafety, StandardOutputAndTheShellsRedirections) {
  TempDir dir;
  ASSERT_TRUE(testing::write_output(dir.file("in.out"), 6, 2));
  dir.write("old.txt", "previous report\r\n");
  dir.write("old.png", "previous picture");
  dir.write("log.txt", "earlier\n");
  dir.write("plot.style", "font-size = 9\n");
  fs::create_hard_link(dir.file("in.out"), dir.file("alias.out"));
  // The trailing space lets each case append its options straight after the command.
  const std::string report = "\"$CLI\" report --kind ir in.out ";
  const std::string plot = "\"$CLI\" plot --kind ir in.out ";
  const std::string export_ = "\"$CLI\" export --kind ir in.out ";
  // Builds the message expected when the shell has opened standard output on a file that the
  // command also reads.
  auto into = [](const std::string& what, const std::string& input) {
    return "vibspec-cli: cannot write " + what + " to standard output: it is the " + input +
           "; send it to another file\n";
  };
  struct Case {
    const char* name;
    std::string script;
    int code;
    std::string message;  // the program's own message; none when empty
    // A file the run adds to or creates, and how its content starts; every other file stays.
    std::string changed = {};
    std::string starts = {};
  };
  const Case cases[] = {
      {"report into a log opened for appending", report + "-o /dev/stdout >> log.txt", 0, "",
       "log.txt", "earlier\nCalculated using"},
      {"report into a pipe", report + "-o /dev/stdout | cat > piped.txt", 0, "", "piped.txt",
       "Calculated using"},
      {"report to a full standard output with a picture", report + "-o - --png old.png > /dev/full",
       1, "vibspec-cli: cannot write the report to standard output: No space left on device\n"},
      {"report to a closed standard output", "ulimit -f 20000; " + report + "-o - >&-", 1,
       "vibspec-cli: cannot write the report to standard output: Bad file descriptor\n"},
      {"table to a full standard output", "\"$CLI\" table --kind ir in.out > /dev/full", 1,
       "vibspec-cli: cannot write the table to standard output: No space left on device\n"},
      {"table to a closed standard output", "\"$CLI\" table --kind ir in.out >&-", 1,
       "vibspec-cli: cannot write the table to standard output: Bad file descriptor\n"},
      {"the version to a full standard output", "\"$CLI\" --version > /dev/full", 1,
       "vibspec-cli: cannot write the version to standard output: No space left on device\n"},
      {"the usage to a closed standard output", "\"$CLI\" --help >&-", 1,
       "vibspec-cli: cannot write the usage to standard output: Bad file descriptor\n"},
      {"report beyond the shell's file size limit", "ulimit -f 1; " + report + "-o old.txt", 1,
       "vibspec-cli: cannot write old.txt: File too large\n"},
      {"an empty picture name", report + "-o old.txt --png ''", 2,
       "vibspec-cli: a file name to write may not be empty\n"},
      {"the report's file again as the picture", report + "-o old.txt --png ./old.txt", 1,
       "vibspec-cli: cannot write ./old.txt: it is also written as old.txt; choose another "
       "name\n"},
      // Standard output that the shell opened on a file the command reads.
      {"report appended to its own input", report + ">> in.out", 1,
       into("the report", "imported output in.out")},
      {"report written over its own input by a hard link", report + "-o - 1<> alias.out", 1,
       into("the report", "imported output in.out")},
      {"table appended to its input by a hard link", "\"$CLI\" table --kind ir in.out >> alias.out",
       1, into("the table", "imported output in.out")},
      {"picture appended to the style file", plot + "--style plot.style --png - >> plot.style", 1,
       into("the PNG picture", "style file plot.style")},
      // "-" is standard output for every file written, and one file at most goes there.
      {"CSV to standard output", export_ + "--csv - > s.csv", 0, "", "s.csv",
       "wavenumber_cm-1,S1\r\n"},
      {"JCAMP-DX into a pipe", export_ + "--jcamp - | cat > s.jdx", 0, "", "s.jdx",
       "##TITLE=in.out\r\n"},
      {"PNG to standard output", plot + "--png - > p.png", 0, "", "p.png", "\x89PNG"},
      {"SVG to standard output", plot + "--svg - > p.svg", 0, "", "p.svg", "<?xml"},
      {"./- is a file named -", report + "-o ./-", 0, "", "-", "Calculated using"},
      {"two files to standard output", export_ + "--csv - --jcamp - > /dev/null", 2,
       "vibspec-cli: --csv - and --jcamp - both write to standard output; give one of them a file "
       "name (./- for a file named -)\n"},
      {"the report without -o and a picture to standard output", report + "--png - > /dev/null", 2,
       "vibspec-cli: the report (no -o) and --png - both write to standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not const: the file that a case is expected to change is erased from this copy before the
    // comparison.
    auto expected = snapshot(dir.path());
    const ShellRun r = run_shell(c.script, dir);
    EXPECT_EQ(r.code, c.code);
    if (c.message.empty()) {
      EXPECT_EQ(r.err.find("vibspec-cli:"), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    auto after = snapshot(dir.path());
    if (!c.changed.empty()) {
      // An rfind at position 0 that returns 0 means the content begins with c.starts; only the
      // first 80 characters are printed on failure.
      EXPECT_EQ(after[c.changed].rfind(c.starts, 0), 0u) << after[c.changed].substr(0, 80);
      // Dropping the expected file from both snapshots leaves the comparison to cover only the
      // files that must stay untouched.
      after.erase(c.changed);
      expected.erase(c.changed);
    }
    // By name: a report appended to an input is too long to print.
    EXPECT_EQ(changed_files(after, expected), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace vibspec
