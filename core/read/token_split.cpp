#include "core/read/token_split.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/read/trim.h"

namespace vibspec {
namespace {

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";

std::string_view later_token(std::string_view token) {
  token = trim(token);
  while (token.starts_with(kFullWidthSpace)) token = trim(token.substr(kFullWidthSpace.size()));
  return token;
}

constexpr std::uint64_t kEightSpaces = 0x2020202020202020;

// Where the run of spaces from p ends; eight at a time, as columns are padded with long runs.
const char* skip_spaces(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, p, 8);
    if (eight != kEightSpaces) break;
  }
  while (p < end && *p == ' ') ++p;
  return p;
}

// The tokens of a line of printable characters and spaces only, e.g. a line of values
// "     0.5100                 0.6100": the runs of non-spaces, found in one pass. False, with
// tokens in any state, when the line holds another character up to U+0020 (a tab, a carriage
// return) or the first byte of a full-width space, which the general rule below splits.
#if defined(__SSE2__)
// Sixteen bytes at a time: a mask of the non-spaces, whose edges are the tokens' starts and ends.
bool split_plain(std::string_view line, std::vector<std::string_view>& tokens) {
  const char* const data = line.data();
  const std::size_t size = line.size();
  const __m128i spaces = _mm_set1_epi8(' ');
  const __m128i e3 = _mm_set1_epi8(static_cast<char>(0xE3));
  bool in_token = false;
  std::size_t token_start = 0;
  for (std::size_t base = 0; base < size; base += 16) {
    __m128i bytes;
    // The last sixteen bytes of a line that does not fill them are read as the sixteen that end
    // it, the bytes before base shifted away; a line shorter than that is copied.
    unsigned shift = 0;
    if (size - base >= 16) {
      bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + base));
    } else if (size >= 16) {
      shift = static_cast<unsigned>(16 - (size - base));
      bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + size - 16));
    } else {
      char tail[16];
      std::memset(tail, ' ', sizeof tail);
      std::memcpy(tail, data, size);
      bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail));
    }
    const __m128i space = _mm_cmpeq_epi8(bytes, spaces);
    const __m128i up_to_space = _mm_cmpeq_epi8(_mm_min_epu8(bytes, spaces), bytes);
    const __m128i special =
        _mm_or_si128(_mm_andnot_si128(space, up_to_space), _mm_cmpeq_epi8(bytes, e3));
    if ((static_cast<std::uint32_t>(_mm_movemask_epi8(special)) >> shift) != 0) return false;
    const std::uint32_t non_space =
        (static_cast<std::uint32_t>(~_mm_movemask_epi8(space)) & 0xFFFFu) >> shift;
    add_words_of_mask(non_space, base, data, in_token, token_start, tokens);
  }
  if (in_token) tokens.emplace_back(data + token_start, size - token_start);
  return true;
}
#else
bool plain(unsigned char c) { return c > 0x20 && c != 0xE3; }

bool split_plain(std::string_view line, std::vector<std::string_view>& tokens) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (;;) {
    p = skip_spaces(p, end);
    if (p == end) return true;
    const char* const start = p;
    while (p < end && plain(static_cast<unsigned char>(*p))) ++p;
    if (p < end && *p != ' ') return false;
    tokens.emplace_back(start, static_cast<std::size_t>(p - start));
  }
}
#endif

}  // namespace

std::int32_t split_tokens(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  if (split_plain(line, tokens)) {
    if (tokens.empty()) tokens.push_back(trim(line));  // a blank line gives one empty token
    return static_cast<std::int32_t>(tokens.size());
  }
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
    // The run ends before the last character at the latest.
    token_start = static_cast<std::size_t>(skip_spaces(data + token_start, data + size) - data);
  }
  tokens.push_back(first ? s : later_token(s.substr(token_start)));
  return static_cast<std::int32_t>(tokens.size());
}

}  // namespace vibspec
