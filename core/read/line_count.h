#pragma once

#include <cstddef>

namespace vibspec {

// The line feeds in [begin, end), counted with the widest vector unit the processor offers. The
// reader counts every line it passes on its way to the next mode block, so that messages can
// name lines; on a large output that count is most of its own work. nul, when given, is set to
// true when a NUL byte lies in the range (and left alone otherwise), found in the same pass.
long long count_line_feeds(const char* begin, const char* end, bool* nul = nullptr);

namespace line_count_detail {
// The two ways of counting, for the test that holds them to the same answers.
// 16 bytes at a time where SSE2 exists
long long count_16(const char* begin, const char* end, bool* nul = nullptr);
// 32 bytes at a time (AVX2)
long long count_32(const char* begin, const char* end, bool* nul = nullptr);
bool have_32();  // whether count_32 can run here
}  // namespace line_count_detail

}  // namespace vibspec
