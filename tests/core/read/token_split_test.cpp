#include "core/read/token_split.h"
#include "core/read/trim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace vibspec {
namespace {

// · is a space, ⇥ a tab, ↵ a carriage return, ▢ the full-width space U+3000 (bytes E3 80 80).
std::string spell(std::string text) {
  const std::pair<std::string, std::string> glyphs[] = {
      {"·", " "}, {"⇥", "\t"}, {"↵", "\r"}, {"▢", "\xE3\x80\x80"}};
  for (const auto& [glyph, bytes] : glyphs) {
    for (auto at = text.find(glyph); at != std::string::npos; at = text.find(glyph, at)) {
      text.replace(at, glyph.size(), bytes);
      at += bytes.size();
    }
  }
  return text;
}

TEST(SplitTokens, SplitsAtSpacesOnly) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"", {""}},
      {"···", {""}},
      {"abc", {"abc"}},
      {"ab", {"ab"}},
      {"a·b", {"a", "b"}},
      {"··12.5···0.75··", {"12.5", "0.75"}},
      {"1·2·3", {"1", "2", "3"}},
      {"a⇥b", {"a\tb"}},
      {"a·⇥b", {"a", "b"}},
      {"a⇥·b", {"a", "b"}},
      {"a·⇥·b", {"a", "", "b"}},
      {"a·▢b", {"a", "b"}},
      {"a·▢·▢b", {"a", "", "b"}},
      {"▢a·b", {spell("▢a"), "b"}},
      {"a·b▢", {"a", spell("b▢")}},
      // Lines that hold a tab or a carriage return only after some tokens.
      {"1·2··⇥·3", {"1", "2", "", "3"}},
      {"·1·2·3↵", {"1", "2", "3"}},
      {"1·2·↵·3", {"1", "2", "", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = spell(c.line);
    std::vector<std::string_view> tokens{"left over"};
    ASSERT_EQ(split_tokens(line, tokens), static_cast<std::int32_t>(c.tokens.size()));
    ASSERT_EQ(tokens.size(), c.tokens.size());
    for (std::size_t j = 0; j < c.tokens.size(); ++j) EXPECT_EQ(tokens[j], c.tokens[j]);
  }
}

TEST(SplitTokens, SplitsLongLinesCompletely) {
  for (int n : {100, 101, 200, 1000}) {
    SCOPED_TRACE(n);
    std::string line;
    for (int i = 1; i <= n; ++i) line.append(" ").append(std::to_string(i));
    std::vector<std::string_view> tokens;
    ASSERT_EQ(split_tokens(line, tokens), n);
    EXPECT_EQ(tokens.front(), "1");
    EXPECT_EQ(tokens.back(), std::to_string(n));
  }
}

// Lines of printable characters are split sixteen bytes at a time: tokens that cross those
// boundaries or end the line in its last, partial sixteen bytes are whole.
TEST(SplitTokens, TokensAcrossEverySixteenByteBoundary) {
  const std::string pattern = "12.5  -0.75 1 abc   x";
  for (std::size_t length = 0; length <= 70; ++length) {
    std::string line;
    while (line.size() < length) line += pattern;
    line.resize(length);
    SCOPED_TRACE(line);
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < line.size();) {
      if (line[k] == ' ') {
        ++k;
        continue;
      }
      const std::size_t end = std::min(line.find(' ', k), line.size());
      expected.push_back(line.substr(k, end - k));
      k = end;
    }
    if (expected.empty()) expected.emplace_back();
    std::vector<std::string_view> tokens;
    ASSERT_EQ(split_tokens(line, tokens), static_cast<std::int32_t>(expected.size()));
    for (std::size_t j = 0; j < expected.size(); ++j) EXPECT_EQ(tokens[j], expected[j]);
  }
}

// Every byte value, as the first byte that is no blank, behind 0 to 20 blanks of every kind (so
// across the eight-byte steps), with blanks after it too: trim keeps exactly the bytes from the
// first above U+0020 to the last.
TEST(Trim, CutsExactlyTheBytesUpToU0020AtBothEnds) {
  const char blanks[] = {' ', '\t', '\r', '\n', '\0', '\x1F', '\x20', '\x01'};
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t lead = 0; lead <= 20; ++lead) {
      std::string text;
      for (std::size_t k = 0; k < lead; ++k) text += blanks[(k + lead) % sizeof blanks];
      text += static_cast<char>(byte);
      text += "x \t";
      std::size_t first = 0;
      while (first < text.size() && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
      const std::string_view kept = trim(text);
      SCOPED_TRACE(::testing::Message() << "byte " << byte << ", " << lead << " blanks");
      EXPECT_EQ(kept.data(), text.data() + first);
      EXPECT_EQ(kept.size(), text.size() - 2 - first);
    }
  }
  EXPECT_EQ(trim(std::string(30, ' ')), "");
  EXPECT_EQ(trim("        \x80\xFF  "), "\x80\xFF");
  static_assert(trim("  a b  ") == "a b");
}

}  // namespace
}  // namespace vibspec
