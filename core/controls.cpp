#include "core/controls.h"

#include <algorithm>
#include <charconv>

namespace vibspec {

int spin_value_of(const std::string& text, int min_value) {
  // Leading and trailing blanks are tolerated, as a typed " 12" still reads as 12.
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  if (first != last && *first == '+') ++first;
  int v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || ptr != last || first == last) return min_value;
  return v;
}

int SpinControl::value() const { return spin_value_of(text, MinValue); }

int SpinControl::clamp(long long v) const {
  return static_cast<int>(std::clamp<long long>(v, MinValue, MaxValue));
}

bool SpinControl::set_value(int v) {
  std::string next = std::to_string(clamp(v));
  if (next == text) return false;
  text = std::move(next);
  return true;
}

}  // namespace vibspec
