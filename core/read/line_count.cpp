/*
 * Counts the line feeds in a byte range and can also report whether it holds any NUL byte.
 * count_line_feeds picks a 32-byte AVX2 path when the CPU has it, else the 16-byte SSE2 path. Each
 * wide path counts whole blocks and passes its shorter tail down, ending in a memchr scan. For
 * example, 50 bytes go as one 32-byte block, one 16-byte block, then 2 bytes. The NUL flag is only
 * ever set to true, never cleared, so the caller must start it false.
 */
#include "core/read/line_count.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VIBSPEC_X86 1
#endif

#include <cstring>

namespace vibspec {
namespace line_count_detail {
namespace {

// Scans the whole remainder for a NUL in one memchr before counting, and only when asked.
long long count_rest(const char* p, const char* end, bool* nul) {
  if (nul != nullptr && std::memchr(p, '\0', static_cast<std::size_t>(end - p)) != nullptr) {
    *nul = true;
  }
  long long count = 0;
  while (p < end) {
    const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (feed == nullptr) break;
    ++count;
    p = static_cast<const char*>(feed) + 1;
  }
  return count;
}

}  // namespace

long long count_16(const char* p, const char* end, bool* nul) {
  long long count = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: most lines of an output are short, so a call per line costs more
  // than comparing every byte. Each byte lane counts up to 255 line feeds before the lanes are
  // summed. NULs, asked for, are looked for in the same pass.
  const __m128i feeds = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  __m128i nuls = zero;
  while (end - p >= 16) {
    __m128i lanes = _mm_setzero_si128();
    // Capped at 255 rounds because each byte lane holds one feed count per round and would wrap at
    // 256.
    for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // cmpeq gives 0xFF, which is -1, for a match, so subtracting it adds one to the lane.
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, feeds));
      nuls = _mm_or_si128(nuls, _mm_cmpeq_epi8(bytes, zero));
    }
    // Summing absolute differences against zero adds the eight byte lanes of each 64-bit half.
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
  }
  if (nul != nullptr && _mm_movemask_epi8(nuls) != 0) *nul = true;
#endif
  // Without SSE2 the whole range reaches count_rest.
  return count + count_rest(p, end, nul);
}

#if defined(VIBSPEC_X86) && defined(__GNUC__)
__attribute__((target("avx2"))) long long count_32(const char* p, const char* end, bool* nul) {
  long long count = 0;
  const __m256i feeds = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  __m256i nuls = zero;
  while (end - p >= 32) {
    __m256i lanes = _mm256_setzero_si256();
    for (int round = 0; round < 255 && end - p >= 32; ++round, p += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(bytes, feeds));
      nuls = _mm256_or_si256(nuls, _mm256_cmpeq_epi8(bytes, zero));
    }
    const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
    count += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
             _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3);
  }
  if (nul != nullptr && _mm256_movemask_epi8(nuls) != 0) *nul = true;
  // The tail of under 32 bytes may still hold one 16-byte block for count_16.
  return count + count_16(p, end, nul);
}

bool have_32() {
  // The CPU query runs once and its result is cached in the static.
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#else
long long count_32(const char* p, const char* end, bool* nul) { return count_16(p, end, nul); }
bool have_32() { return false; }
#endif

}  // namespace line_count_detail

long long count_line_feeds(const char* begin, const char* end, bool* nul) {
  return line_count_detail::have_32() ? line_count_detail::count_32(begin, end, nul)
                                      : line_count_detail::count_16(begin, end, nul);
}

}  // namespace vibspec
