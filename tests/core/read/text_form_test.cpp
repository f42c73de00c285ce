/*
 * Checks two probes on the head of a file. has_cr_line_ends must be true only when lines end with
 * a CR alone. foreign_text_form must mention CR-only line ends in exactly those cases, and must
 * mention UTF-16 for both wide texts, whether or not they start with a byte order mark.
 */
#include "core/read/text_form.h"

#include <gtest/gtest.h>

#include <string>

namespace vibspec {
namespace {

TEST(TextForm, NamesCrOnlyAndUtf16TextButNoBinaryFile) {
  struct Case {
    const char* name;
    std::string head;
    bool cr_only;
    bool utf16;
  };
  const std::string text = " Frequencies --  100.0 200.0 300.0\r IR Inten    --  1.0 2.0 3.0\r";
  std::string wide;
  // Each ASCII byte is followed by a NUL, which is UTF-16 little-endian for this text. The wide
  // text still holds CR bytes, yet the probe must not call it CR-only.
  for (char c : text) wide += std::string{c, '\0'};
  // The start of an executable: a CR among NULs and other control bytes is no line end.
  static constexpr char kElf[] =
      "\x7f"
      "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0\x0d\x60\0\0";
  // Taking sizeof minus one drops the literal's closing NUL. The pointer-and-length constructor
  // keeps the embedded NULs, where a C-string constructor would stop at the first one.
  const std::string elf(kElf, sizeof kElf - 1);
  const Case cases[] = {
      {"CR line ends", text, true, false},
      {"LF line ends", std::string(" a\n b\n"), false, false},
      {"CR LF line ends", std::string(" a\r\n b\r\n"), false, false},
      {"UTF-16 without a byte order mark", wide, false, true},
      {"UTF-16 with one", "\xff\xfe" + wide, false, true},
      {"a binary file with a byte 13", elf, false, false},
      {"a long line without any line end", std::string(4000, 'x') + "\r", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The CR-only verdict is checked against both the boolean probe and the message, so the two
    // cannot disagree unnoticed.
    EXPECT_EQ(has_cr_line_ends(c.head), c.cr_only);
    const std::string said = foreign_text_form(c.head);
    EXPECT_EQ(said.find("CR line ends only") != std::string::npos, c.cr_only) << said;
    EXPECT_EQ(said.find("UTF-16") != std::string::npos, c.utf16) << said;
  }
}

}  // namespace
}  // namespace vibspec
