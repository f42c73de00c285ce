#include "core/read/token_split.h"

#include "core/read/trim.h"

namespace vibspec {
namespace {

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";
constexpr std::size_t kMinimumEntries = 201;

}  // namespace

std::int32_t decode(std::string_view line, std::vector<std::string>& strcode) {
  if (strcode.size() < kMinimumEntries) strcode.resize(kMinimumEntries);
  const std::string_view s = trim(line);
  // A boundary is a space whose left neighbour is no space; a run of spaces counts once.
  // Token i runs from the previous boundary up to the next one, then is trimmed.
  std::int32_t count = 0;
  std::size_t token_start = 0;
  auto store = [&](std::string_view token, bool first) {
    token = trim(token);
    if (!first) {
      while (token.substr(0, kFullWidthSpace.size()) == kFullWidthSpace) {
        token = trim(token.substr(kFullWidthSpace.size()));
      }
    }
    ++count;
    if (static_cast<std::size_t>(count) >= strcode.size()) strcode.resize(strcode.size() * 2);
    strcode[static_cast<std::size_t>(count)].assign(token);
  };
  // Positions 1..L-1 in 0-based terms: the first character and the last can never be boundaries
  // because s is trimmed.
  for (std::size_t k = 1; k + 1 < s.size(); ++k) {
    if (s[k] == ' ' && s[k - 1] != ' ') {
      // The first token includes its boundary space (trimmed away); later tokens start at the
      // previous boundary.
      if (count == 0) {
        store(s.substr(0, k + 1), true);
      } else {
        store(s.substr(token_start, k - token_start), false);
      }
      token_start = k;
    }
  }
  if (count == 0) {
    store(s, true);
  } else {
    store(s.substr(token_start), false);
  }
  return count;
}

}  // namespace vibspec
