/*
 * Prepares text for messages: escaped() turns control bytes into visible escapes, and quoted()
 * also wraps the text in single quotes and stops after about kQuotedLength output characters.
 */
#include "core/message_text.h"

namespace vibspec {
namespace {

void append_escaped(std::string& out, char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte != 0x7f) {
    out += c;
  } else if (c == '\t') {
    out += "\\t";
  } else if (c == '\r') {
    out += "\\r";
  } else if (c == '\n') {
    out += "\\n";
  } else {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
}

// UTF-8 continuation bytes have the form 10xxxxxx.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

}  // namespace

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) append_escaped(out, c);
  return out;
}

std::string quoted(std::string_view text) {
  std::string out = "'";
  std::size_t shown = 0;
  // Counted in characters shown, so that escapes take their room; a UTF-8 sequence is kept whole.
  while (shown < text.size() && (out.size() - 1 < kQuotedLength || is_continuation(text[shown]))) {
    // The opening quote is not counted, and each escape is appended whole. Past the limit the loop
    // still copies continuation bytes, so a character is never split and the output may run a few
    // characters over.
    append_escaped(out, text[shown++]);
  }
  out += '\'';
  if (shown < text.size()) {
    out += "\xe2\x80\xa6 (" + std::to_string(text.size() - shown) + " more bytes)";  // U+2026
  }
  return out;
}

std::string file_name(std::string_view path) { return escaped(path); }

}  // namespace vibspec
