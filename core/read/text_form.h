#pragma once

#include <string>
#include <string_view>

namespace vibspec {

// Outputs are 8-bit text with line feeds (CR LF read as well). A file saved by another editor
// may be neither; these tell such a file from one that is simply no frequency output, so that the
// message can say what to do.

// Whether bytes look like text whose lines end with CR alone (old Mac OS): carriage returns about
// as often as a line's length, and no line feed at all.
bool has_cr_line_ends(std::string_view bytes);

// What follows the file's name when its lines end with CR alone.
std::string cr_line_ends_advice();

// What follows the file's name when the first bytes of a file show a text form the readers do
// not read (UTF-16 with or without its byte order mark, CR line ends); empty otherwise.
std::string foreign_text_form(std::string_view head);

// How many bytes of a file's start foreign_text_form looks at.
inline constexpr std::size_t kTextFormHead = 64 * 1024;

// The first kTextFormHead bytes of a file; empty when it cannot be read.
std::string file_head(const std::string& path);

}  // namespace vibspec
