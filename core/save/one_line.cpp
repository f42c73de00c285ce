/*
 * Cleans text for lines and for XML. one_line blanks line and field breaks. xml_characters walks
 * the bytes with xml_sequence, copying each well-formed, XML-allowed UTF-8 sequence whole and
 * replacing every other byte with U+FFFD, one byte at a time. xml_text then escapes the five
 * markup characters in that result.
 */
#include "core/save/one_line.h"

#include <cstddef>

namespace vibspec {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at text[i] that XML allows; 0 for a byte that
// starts none. Second bytes narrowed as RFC 3629 narrows them: no overlong forms, no
// surrogates, nothing above U+10FFFF.
std::size_t xml_sequence(std::string_view text, std::size_t i) {
  // Reads past the end as 0, which fails both follows and the second-byte ranges, so a sequence
  // cut short at the end is rejected.
  const auto byte = [&](std::size_t k) {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
  };
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  const auto follows = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
  // Of the bytes below 0x20, only TAB, LF and CR pass.
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  // C0 and C1 are left out because they could only encode characters below 0x80 in two bytes.
  if (lead >= 0xC2 && lead <= 0xDF) return follows(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned second = byte(1);
    // After E0 the second byte must be A0 to BF, which rules out overlong forms; after ED it must
    // be 80 to 9F, which keeps out the surrogates.
    const bool second_fits = lead == 0xE0   ? second >= 0xA0 && second <= 0xBF
                             : lead == 0xED ? second >= 0x80 && second <= 0x9F
                                            : follows(1);
    if (!second_fits || !follows(2)) return 0;
    // U+FFFE and U+FFFF are no characters in XML.
    if (lead == 0xEF && second == 0xBF && byte(2) >= 0xBE) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned second = byte(1);
    // After F0 the second byte starts at 90, excluding overlong forms; after F4 it stops at 8F,
    // capping at U+10FFFF. Lead bytes from F5 up reach the final return 0.
    const bool second_fits = lead == 0xF0   ? second >= 0x90 && second <= 0xBF
                             : lead == 0xF4 ? second >= 0x80 && second <= 0x8F
                                            : follows(1);
    return second_fits && follows(2) && follows(3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return text;
}

std::string xml_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = xml_sequence(text, i);
    out += n == 0 ? kReplacement : text.substr(i, n);
    // A rejected byte advances by one, so the next byte is tried as a new lead: "a\xC3(" gives
    // 'a', U+FFFD, '('.
    i += n == 0 ? 1 : n;
  }
  return out;
}

std::string xml_text(std::string_view text) {
  std::string out;
  // Escaping runs after the replacement; bytes of multi-byte sequences are all 0x80 or above, so
  // they never match the cases.
  for (char c : xml_characters(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace vibspec
