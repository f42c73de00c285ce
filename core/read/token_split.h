#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vibspec {

// Splits one line at ASCII spaces into tokens and returns how many (at least 1; a blank line
// gives one empty token). A boundary is a space whose left neighbour is no space; token i runs
// from the previous boundary up to the next one. Tokens are trimmed of every character up to
// U+0020, and leading full-width spaces (U+3000, bytes E3 80 80) are dropped from every token but
// the first. A tab never separates tokens by itself. Lines of any length are split completely.
//
// The tokens are views into line, tokens[0] the first; tokens is cleared first.
std::int32_t split_tokens(std::string_view line, std::vector<std::string_view>& tokens);

// One step of splitting 16 bytes at a time: bit i of inside (16 bits) is set where byte base + i
// of data belongs to a word. Each word that ends among these bytes is added to words; in_word and
// word_start carry a word that runs on into the next 16 bytes.
inline void add_words_of_mask(std::uint32_t inside, std::size_t base, const char* data,
                              bool& in_word, std::size_t& word_start,
                              std::vector<std::string_view>& words) {
  std::uint32_t edges = (inside ^ ((inside << 1) | (in_word ? 1u : 0u))) & 0xFFFFu;
  while (edges != 0) {
    const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(edges));
    edges &= edges - 1;
    if (!in_word) {
      word_start = at;
    } else {
      words.emplace_back(data + word_start, at - word_start);
    }
    in_word = !in_word;
  }
}

}  // namespace vibspec
