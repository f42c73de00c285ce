// Both ways of counting line feeds against a plain count: every start and length around the
// vector widths, and runs of line feeds long enough to fill a byte lane (255 per lane) several
// times over.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/read/line_count.h"

namespace vibspec {
namespace {

long long plain_count(const char* begin, const char* end) { return std::count(begin, end, '\n'); }

void expect_counts(const std::string& text, std::size_t from, std::size_t to) {
  const char* b = text.data() + from;
  const char* e = text.data() + to;
  const long long expected = plain_count(b, e);
  ASSERT_EQ(line_count_detail::count_16(b, e), expected) << from << ".." << to;
  if (line_count_detail::have_32()) {
    ASSERT_EQ(line_count_detail::count_32(b, e), expected) << from << ".." << to;
  }
  ASSERT_EQ(count_line_feeds(b, e), expected) << from << ".." << to;
}

TEST(LineCount, AgreesWithAPlainCountAtEveryStartAndLength) {
  std::mt19937 random(7);
  std::string text(400, ' ');
  for (char& c : text) c = random() % 4 == 0 ? '\n' : static_cast<char>('0' + random() % 64);
  for (std::size_t from = 0; from < 70; ++from) {
    for (std::size_t to = from; to <= text.size(); ++to) expect_counts(text, from, to);
  }
}

// The reader looks for NUL bytes, which mark a damaged file, in the same pass as it counts.
TEST(LineCount, FindsANulAtEveryPlace) {
  std::string text(200, 'a');
  for (std::size_t at = 0; at < text.size(); ++at) {
    text[at] = '\0';
    for (std::size_t from : {std::size_t{0}, std::size_t{3}}) {
      bool nul = false;
      line_count_detail::count_16(text.data() + from, text.data() + text.size(), &nul);
      EXPECT_EQ(nul, at >= from) << at << " from " << from;
      if (line_count_detail::have_32()) {
        nul = false;
        line_count_detail::count_32(text.data() + from, text.data() + text.size(), &nul);
        EXPECT_EQ(nul, at >= from) << at << " from " << from << " (32)";
      }
    }
    text[at] = 'a';
  }
}

TEST(LineCount, LanesThatFillUpAreSummedInTime) {
  // Nothing but line feeds: every byte lane counts 255 of them before it is emptied.
  const std::string feeds(300 * 32 * 3 + 17, '\n');
  expect_counts(feeds, 0, feeds.size());
  expect_counts(feeds, 5, feeds.size() - 3);
  std::string mixed = feeds;
  for (std::size_t k = 0; k < mixed.size(); k += 3) mixed[k] = '\r';
  expect_counts(mixed, 1, mixed.size());
}

}  // namespace
}  // namespace vibspec
