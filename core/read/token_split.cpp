#include "core/read/token_split.h"

#include <cstdint>
#include <cstring>

#include "core/read/trim.h"

namespace vibspec {
namespace {

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";

std::string_view later_token(std::string_view token) {
  token = trim(token);
  while (token.starts_with(kFullWidthSpace)) token = trim(token.substr(kFullWidthSpace.size()));
  return token;
}

}  // namespace

std::int32_t split_tokens(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  const std::string_view s = trim(line);
  // s is trimmed, so it starts and ends with no space and every run of spaces in it is a
  // boundary, at its first space. The first token includes its boundary space (trimmed away);
  // a later token starts at the previous boundary, and its trimming takes the rest of the run.
  const char* const data = s.data();
  const std::size_t size = s.size();
  std::size_t token_start = 0;
  bool first = true;
  while (token_start < size) {
    const void* found = std::memchr(data + token_start, ' ', size - token_start);
    if (found == nullptr) break;
    const auto boundary = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    const std::string_view token = s.substr(token_start, boundary - token_start);
    tokens.push_back(first ? trim(token) : later_token(token));
    first = false;
    token_start = boundary + 1;
    // Columns are padded with long runs of spaces: pass them eight at a time. The run ends
    // before the last character at the latest.
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020;
    for (; token_start + 8 <= size; token_start += 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, data + token_start, 8);
      if (eight != kEightSpaces) break;
    }
    while (data[token_start] == ' ') ++token_start;
  }
  tokens.push_back(first ? s : later_token(s.substr(token_start)));
  return static_cast<std::int32_t>(tokens.size());
}

}  // namespace vibspec
