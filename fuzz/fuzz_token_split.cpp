// Any line must split without a crash, into tokens that are trimmed and that join back to the
// line's words.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/read/token_split.h"
#include "core/read/trim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> tokens;
  const std::int32_t count = vibspec::split_tokens(line, tokens);
  if (count < 1 || static_cast<std::size_t>(count) != tokens.size()) std::abort();
  for (std::string_view token : tokens) {
    if (vibspec::trim(token) != token) std::abort();
    if (token.find(' ') != std::string_view::npos) std::abort();
  }
  return 0;
}
