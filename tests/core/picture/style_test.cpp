#include "core/picture/style.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "tests/fakes/temp_dir.h"

namespace vibspec {
namespace {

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

}  // namespace
}  // namespace vibspec
