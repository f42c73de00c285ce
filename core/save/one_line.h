#pragma once

#include <string>
#include <string_view>

namespace vibspec {

// Replaces CR, LF and TAB by spaces, so that a file name written into a line of text cannot
// break the line or its fields.
std::string one_line(std::string text);

// Text for XML character data and attribute values, so that any file name or title gives a
// well-formed document: & < > " ' as entities, e.g. "a<b>&c.out" as "a&lt;b&gt;&amp;c.out";
// bytes that are not UTF-8 and the characters that XML 1.0 forbids (control characters other
// than TAB, LF and CR; U+FFFE and U+FFFF) as U+FFFD, the replacement character.
std::string xml_text(std::string_view text);

// The same replacements without the entities, for text that an XML writer escapes itself but
// passes control characters through (Qt's SVG generator with the words of a legend).
std::string xml_characters(std::string_view text);

}  // namespace vibspec
