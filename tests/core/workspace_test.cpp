/*
 * Tests the start-up and import bookkeeping of Workspace. workspace_startup resets the spectrum
 * count and kind, then reads a remembered directory from a dirinfo file in the current directory.
 * admission_check and next_slot decide whether an import is allowed and which slot it fills, and
 * directory_part and remember_directory track the folder of each imported file. Each test runs
 * inside a TempDir with the current directory switched by InDirectory, because startup reads
 * relative to it. FakeDialogs collects shown messages so tests can count how often each appears.
 */
#include "core/workspace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/fakes/fake_dialogs.h"
#include "tests/fakes/temp_dir.h"

namespace vibspec {
namespace {

using testing::FakeDialogs;
using testing::TempDir;

// Runs a test body with the current directory set to dir, restoring it afterwards.
class InDirectory {
 public:
  // saved_ is filled in the initializer, before the body changes directory, so the destructor
  // returns to the directory the test started in.
  explicit InDirectory(const std::string& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // Restoring matters because remember_directory also moves the process's current directory;
  // without this, later tests would run wherever the last one ended.
  ~InDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

TEST(WorkspaceStartup, ReadsTheFirstLineOfTheDirectoryMemory) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("data"));
  struct Case {
    const char* name;
    std::optional<std::string> content;  // nullopt: no memory file
    std::string dirinfo;
  };
  // Only the first line counts, with CR LF or LF stripped; a named directory that no longer
  // exists, or bytes that are no path, leave dirinfo empty.
  const Case cases[] = {
      {"no file", std::nullopt, ""},
      {"empty file", "", ""},
      {"CR LF", dir.file("data") + "\r\n", dir.file("data")},
      {"LF, several lines", dir.file("data") + "\n/elsewhere\n", dir.file("data")},
      {"no line end", dir.file("data"), dir.file("data")},
      {"a directory that is gone", dir.file("gone") + "\r\n", ""},
      {"binary", std::string("\0\1\2\3", 4), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file each round keeps one case's memory from leaking into the next, above all
    // into the no-file case.
    std::filesystem::remove(dir.file("dirinfo"));
    if (c.content) dir.write("dirinfo", *c.content);
    InDirectory in(dir.path());
    Workspace ws;
    // Non-default values here let the checks below show that startup resets them to 0 and kIr.
    ws.nspec = 2;
    ws.vib_type = kRaman;
    workspace_startup(ws);
    EXPECT_EQ(ws.dirinfo0, std::filesystem::canonical(dir.path()).string());
    EXPECT_EQ(ws.dirinfo, c.dirinfo);
    EXPECT_EQ(ws.nspec, 0);
    EXPECT_EQ(ws.vib_type, kIr);
  }
}

// A directory named dirinfo must not stop startup: it returns a note mentioning the directory and
// leaves dirinfo empty.
TEST(WorkspaceStartup, StartsWhenTheMemoryIsADirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("dirinfo"));
  InDirectory in(dir.path());
  Workspace ws;
  const auto note = workspace_startup(ws);
  ASSERT_TRUE(note.has_value());
  EXPECT_NE(note->find("directory"), std::string::npos);
  EXPECT_EQ(ws.dirinfo, "");
}

TEST(WorkspaceStartup, AFifoAsMemoryDoesNotBlockTheStart) {
  TempDir dir;
  // Opening a FIFO for reading blocks until a writer appears, so this test would hang if startup
  // opened the file before checking its type.
  ASSERT_EQ(::mkfifo(dir.file("dirinfo").c_str(), 0600), 0);
  InDirectory in(dir.path());
  Workspace ws;
  const auto note = workspace_startup(ws);
  ASSERT_TRUE(note.has_value());
  EXPECT_NE(note->find("it is not a regular file."), std::string::npos) << *note;
  EXPECT_EQ(ws.dirinfo, "");
}

TEST(WorkspaceStartup, AStartUpDirectoryThatIsGoneLeavesNoMemory) {
  // Recorded first, so the final check asserts only that startup did not create a root memory, not
  // that none exists.
  const bool root_memory_before = std::filesystem::exists("/dirinfo");
  TempDir dir;
  std::filesystem::create_directory(dir.file("gone"));
  std::filesystem::create_directory(dir.file("data"));
  InDirectory in(dir.file("gone"));
  std::filesystem::remove(dir.file("gone"));  // getcwd now fails
  Workspace ws;
  EXPECT_EQ(workspace_startup(ws), std::nullopt);
  EXPECT_EQ(ws.dirinfo0, "");
  EXPECT_EQ(ws.dirinfo, "");

  // Imports still follow the chosen folder; the memory is said to be unavailable once and is
  // written nowhere, least of all in the root of the file system.
  FakeDialogs dialogs;
  // Two imports but a single message: the unavailable memory is reported once per workspace.
  remember_directory(ws, dir.file("data") + "/a.out", dialogs);
  remember_directory(ws, dir.file("data") + "/b.out", dialogs);
  EXPECT_EQ(ws.dirinfo, dir.file("data"));
  EXPECT_EQ(initial_directory(ws), dir.file("data"));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0],
            "The last used directory cannot be remembered: the start-up directory is unknown");
  EXPECT_EQ(std::filesystem::exists("/dirinfo"), root_memory_before);
  EXPECT_FALSE(std::filesystem::exists(dir.file("dirinfo")));
}

TEST(AdmissionCheck, RefusesTheOtherKindWhileASlotIsInUse) {
  struct Case {
    std::int32_t nspec;
    ImportKind loaded;
    ImportKind asked;
    const char* message;  // nullptr: admitted
  };
  // Refusal happens only when a slot is in use (nspec nonzero) and the kinds differ; the message
  // names the kind already loaded.
  const Case cases[] = {
      {0, kIr, kRaman, nullptr},
      {0, kIr, kIr, nullptr},
      {1, kIr, kIr, nullptr},
      {2, kRaman, kRaman, nullptr},
      {1, kIr, kRaman, "Error!! You have imported the IR data for the first spectrum!!"},
      {2, kRaman, kIr, "Error!! You have imported the Raman data for the first spectrum!!"},
  };
  for (const Case& c : cases) {
    Workspace ws;
    ws.nspec = c.nspec;
    ws.vib_type = c.loaded;
    FakeDialogs dialogs;
    EXPECT_EQ(admission_check(ws, c.asked, dialogs), c.message == nullptr);
    if (c.message) {
      ASSERT_EQ(dialogs.messages.size(), 1u);
      EXPECT_EQ(dialogs.messages[0], c.message);
    } else {
      EXPECT_TRUE(dialogs.messages.empty());
    }
  }
}

// Slots go 1 then 2; with both filled, the second is reused and the user is warned.
TEST(SlotAssignment, ThirdImportReReadsTheSecondSlot) {
  Workspace ws;
  FakeDialogs dialogs;
  EXPECT_EQ(next_slot(ws, dialogs), 1);
  ws.nspec = 1;
  EXPECT_EQ(next_slot(ws, dialogs), 2);
  EXPECT_TRUE(dialogs.messages.empty());
  ws.nspec = 2;
  EXPECT_EQ(next_slot(ws, dialogs), 2);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0],
            "Re-reading the Second Spectrum!! If not the case, Reset All Data!!");
}

TEST(DirectoryPart, KeepsTheRootAndDropsTheName) {
  // A root stays as written ("/" or "//"), a bare name gives "", and a trailing slash drops only
  // the slash.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/chem/dvb.out", "/home/chem"},
      {"/dvb.out", "/"},
      {"dvb.out", ""},
      {"data/dvb.out", "data"},
      {"//dvb.out", "//"},
      {"/a/b/", "/a/b"},
      {"", ""},
  };
  for (const auto& [path, directory] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(directory_part(path), directory);
  }
}

TEST(RememberDirectory, WritesTheMemoryAndFollowsWithTheCurrentDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("data"));
  InDirectory in(dir.path());
  Workspace ws;
  workspace_startup(ws);
  EXPECT_EQ(initial_directory(ws), ws.dirinfo0);
  FakeDialogs dialogs;
  // One call sets dirinfo, moves the current directory there and writes it, with CR LF, to
  // dirinfo0/dirinfo.
  remember_directory(ws, ws.dirinfo0 + "/data/dvb.out", dialogs);
  EXPECT_EQ(ws.dirinfo, ws.dirinfo0 + "/data");
  EXPECT_EQ(initial_directory(ws), ws.dirinfo0 + "/data");
  EXPECT_EQ(std::filesystem::current_path().string(), ws.dirinfo0 + "/data");
  EXPECT_EQ(testing::read_file(ws.dirinfo0 + "/dirinfo"), ws.dirinfo0 + "/data\r\n");
  EXPECT_TRUE(dialogs.messages.empty());

  // The next start reads it back.
  std::filesystem::current_path(ws.dirinfo0);
  // A fresh workspace started from the same directory picks up the memory written above.
  Workspace next;
  workspace_startup(next);
  EXPECT_EQ(next.dirinfo, ws.dirinfo0 + "/data");
}

TEST(RememberDirectory, AMemoryThatCannotBeWrittenIsSaidOnceAndStopsNothing) {
  TempDir dir;
  Workspace ws;
  // The memory file would go into a directory that does not exist, so every write fails.
  ws.dirinfo0 = dir.file("missing");  // nothing can be written there
  FakeDialogs dialogs;
  remember_directory(ws, dir.path() + "/a.out", dialogs);
  remember_directory(ws, dir.path() + "/b.out", dialogs);
  EXPECT_EQ(ws.dirinfo, dir.path());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // The message names the full path of the memory file that could not be written.
  EXPECT_NE(dialogs.messages[0].find(dir.file("missing") + "/dirinfo"), std::string::npos);
}

}  // namespace
}  // namespace vibspec
