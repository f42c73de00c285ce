/*
 * Checks read_style_file, which reads key = value lines for line-width, palette and font-size into
 * a PictureStyle. It passes over blank lines and # comments and throws IoError naming the file and
 * line of the first fault. Paths that are no regular file, and lines longer than 1 MiB, are
 * refused with the reason instead of being read.
 */
#include "core/picture/style.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "core/errors.h"
#include "tests/fakes/temp_dir.h"

namespace vibspec {
namespace {

// Each case is written as s.txt in a fresh directory, and an empty error means the text must read
// to the given style. An error starts with the file's path and line number, then gives the reason.
// A line of other text is quoted by its first 60 characters and a closing mark. A missing file
// also throws IoError.
TEST(StyleFile, ReadsKeysAndNamesTheLineOfAFault) {
  testing::TempDir dir;
  struct Case {
    const char* text;
    PictureStyle style;
    const char* error;  // empty: read
  };
  const Case cases[] = {
      {"", PictureStyle{}, ""},
      {"# journal\n\npalette = okabe-ito\nline-width=1.5  # points\nfont-size = 9\n",
       PictureStyle{1.5, true, 9}, ""},
      {"palette = classic\r\n", PictureStyle{}, ""},
      {"palette = viridis\n", {}, "s.txt:1: palette is classic or okabe-ito, not 'viridis'"},
      {"\nline-width = 0\n", {}, "s.txt:2: line-width is from 0.1 to 20, not 0"},
      {"font-size = big\n", {}, "s.txt:1: font-size 'big' is not a number"},
      {"colour = red\n", {}, "s.txt:1: unknown key 'colour' (line-width, palette, font-size)"},
      {"okabe-ito\n", {}, "s.txt:1: 'okabe-ito' is not key = value"},
      // A long line of some other file is quoted by its start.
      {"0123456789012345678901234567890123456789012345678901234567890123456789\n",
       {},
       "s.txt:1: '012345678901234567890123456789012345678901234567890123456789\xE2\x80\xA6' is "
       "not key = value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = dir.write("s.txt", c.text);
    if (std::string(c.error).empty()) {
      EXPECT_EQ(read_style_file(path), c.style);
      continue;
    }
    try {
      read_style_file(path);
      ADD_FAILURE() << "read";
    } catch (const IoError& e) {
      EXPECT_EQ(std::string(e.what()), dir.file("") + c.error);
    }
  }
  EXPECT_THROW(read_style_file(dir.file("none.txt")), IoError);
}

// What is no style file is refused with the reason, without waiting on it or filling the memory.
TEST(StyleFile, RefusesWhatIsNoRegularFileAndEndlessLines) {
  testing::TempDir dir;
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string endless = dir.write("endless.txt", std::string(std::size_t{3} << 20, 'x'));
  struct Case {
    std::string path;
    const char* says;
  };
  const Case cases[] = {
      {fifo, "a FIFO (named pipe), not a regular file"},
      {"/dev/zero", "a character device, not a regular file"},
      {dir.file(""), "Is a directory"},
      {endless, "line 1 is longer than 1 MiB; no style file has such lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      read_style_file(c.path);
      ADD_FAILURE() << "read";
    } catch (const IoError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vibspec
