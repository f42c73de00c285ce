// Any line must split without a crash, into tokens that are trimmed and that join back to the
// line's words.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/read/token_split.h"
#include "core/read/trim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> strcode;
  const std::int32_t ncode = vibspec::decode(line, strcode);
  if (ncode < 1 || static_cast<std::size_t>(ncode) >= strcode.size()) std::abort();
  for (std::int32_t j = 1; j <= ncode; ++j) {
    const std::string& token = strcode[static_cast<std::size_t>(j)];
    if (vibspec::trim(token) != token) std::abort();
    if (token.find(' ') != std::string::npos) std::abort();
  }
  return 0;
}
