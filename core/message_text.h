#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vibspec {

// How messages show text that came from a file, a control or a file name. Every message that
// quotes a value or names a file goes through these, so that a NUL cannot cut a message short, a
// line feed cannot break it and a value of half a megabyte cannot make it wider than the screen.

// Control bytes escaped, other bytes (UTF-8 included) as they are, e.g. "61.\x00x" or "a\tb":
// \t, \r and \n by name, every other byte below U+0020 and DEL as \xNN, NUL included (a "\0"
// would read as an octal escape before digits).
std::string escaped(std::string_view text);

// How many characters of a value a message shows.
inline constexpr std::size_t kQuotedLength = 40;

// A value in single quotes, escaped; a longer one is cut after about kQuotedLength characters,
// never inside a UTF-8 sequence or an escape, and followed by how much was left out, e.g.
// '1.5 1.5 1.5 1.5 1.5 1.5 1.5 1.5 1.5 1.5 '… (499960 more bytes).
std::string quoted(std::string_view text);

// A file name as a message names it: escaped, never cut.
std::string file_name(std::string_view path);

}  // namespace vibspec
