#pragma once

#include <cstddef>

namespace vibspec {

// The line feeds in [begin, end), counted with the widest vector unit the processor offers. The
// reader counts every line it passes on its way to the next mode block, so that messages can
// name lines; on a large output that count is most of its own work.
long long count_line_feeds(const char* begin, const char* end);

namespace line_count_detail {
// The two ways of counting, for the test that holds them to the same answers.
long long count_16(const char* begin, const char* end);  // 16 bytes at a time where SSE2 exists
long long count_32(const char* begin, const char* end);  // 32 bytes at a time (AVX2)
bool have_32();                                          // whether count_32 can run here
}  // namespace line_count_detail

}  // namespace vibspec
