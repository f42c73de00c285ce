#include "core/read/text_form.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vibspec {
namespace {

// UTF-16 text of the characters an output holds has a NUL in every other byte: the high byte of
// each character, second in little-endian files (Windows), first in big-endian ones.
bool is_utf16(std::string_view head) {
  if (head.starts_with("\xff\xfe") || head.starts_with("\xfe\xff")) return true;
  const std::size_t pairs = head.size() / 2;
  if (pairs < 2) return false;
  std::size_t nul_first = 0, nul_second = 0;
  for (std::size_t k = 0; k < pairs; ++k) {
    nul_first += head[2 * k] == '\0';
    nul_second += head[2 * k + 1] == '\0';
  }
  const auto most = [pairs](std::size_t n) { return n * 10 >= pairs * 9; };
  const auto few = [pairs](std::size_t n) { return n * 10 <= pairs; };
  return (most(nul_second) && few(nul_first)) || (most(nul_first) && few(nul_second));
}

}  // namespace

bool has_cr_line_ends(std::string_view bytes) {
  if (bytes.find('\n') != std::string_view::npos) return false;
  const auto returns = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r'));
  if (returns == 0 || returns * 512 < bytes.size()) return false;
  // Text, not a binary file that happens to hold a byte 13: no NUL, and hardly any other control
  // byte.
  const auto control =
      static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\r' && c != '\t' && c != '\f') || byte == 0x7f;
      }));
  return control * 100 <= bytes.size() && bytes.find('\0') == std::string_view::npos;
}

std::string cr_line_ends_advice() {
  return " has CR line ends only (a text file of old Mac OS), and no line feeds; convert them "
         "first, e.g. tr '\\r' '\\n' < OLD > NEW";
}

std::string foreign_text_form(std::string_view head) {
  if (is_utf16(head)) {
    return " is UTF-16 text (as Windows saves \"Unicode\"), not the 8-bit text outputs are "
           "written in; convert it first, e.g. iconv -f UTF-16 -t UTF-8 OLD > NEW";
  }
  if (has_cr_line_ends(head)) return cr_line_ends_advice();
  return {};
}

std::string file_head(const std::string& path) {
  std::string head(kTextFormHead, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  head.resize(got);
  return head;
}

}  // namespace vibspec
