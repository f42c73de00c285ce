/*
 * Checks two text sanitisers used when saving. one_line turns control characters that would break
 * a line into spaces. xml_text turns any byte string, such as a file name, into XML character data
 * by escaping markup characters and putting fffd in place of every byte that is not allowed.
 */
#include "core/save/one_line.h"

#include <gtest/gtest.h>

#include <string>

namespace vibspec {
namespace {

TEST(OneLine, ControlCharactersThatBreakALineBecomeSpaces) {
  // Each of CR, LF and TAB becomes a single space, and the space already present between d and e
  // is kept.
  EXPECT_EQ(one_line("a\rb\nc\td e"), "a b c d e");
}

// Whatever bytes a file name holds, the text is XML character data that every parser accepts.
TEST(XmlText, AnyFileNameBecomesWellFormedCharacterData) {
  struct Case {
    const char* name;
    std::string text;
    std::string xml;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  // Each byte of a sequence that is cut short, overlong, a surrogate, a noncharacter or past the
  // Unicode range gets its own fffd, so three bad bytes give three fffd.
  const Case cases[] = {
      {"markup characters", "a<b>&c.out", "a&lt;b&gt;&amp;c.out"},
      {"quotes", "\"it's\"", "&quot;it&apos;s&quot;"},
      {"TAB, LF and CR stay", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"other control characters",
       std::string("a\x01"
                   "b\x1F",
                   4) +
           std::string(1, '\0'),
       "a" + fffd + "b" + fffd + fffd},
      {"UTF-8 kept", "\xC3\xA9thanol \xE2\x88\x92 \xF0\x9F\x98\x80",
       "\xC3\xA9thanol \xE2\x88\x92 \xF0\x9F\x98\x80"},
      {"a Latin-1 byte", "caf\xE9.out", "caf" + fffd + ".out"},
      {"a sequence cut short at the end", "a\xE2\x88", "a" + fffd + fffd},
      {"an overlong form", "\xC0\xBC", fffd + fffd},
      {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", fffd + fffd + fffd + fffd + fffd + fffd},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xml_text(c.text), c.xml);
  }
  // xml_characters does only the replacement: the markup characters pass through unescaped.
  EXPECT_EQ(xml_characters("a<b>\x01"), "a<b>" + fffd);
}

}  // namespace
}  // namespace vibspec
