#include "content/LineEnds.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// The plain count from i on; pairs are looked at through the byte before each LF.
qint64 CountFrom(const unsigned char *s, size_t i, size_t n, bool afterCr)
{
    qint64 count = 0;
    for (; i < n; ++i) {
        if (s[i] == '\r')
            ++count;
        else if (s[i] == '\n' && !(i > 0 ? s[i - 1] == '\r' : afterCr))
            ++count;
    }
    return count;
}

#if defined(__SSE2__)
// 32 bytes a step: CR and LF as bit masks; a LF whose bit sits one above a CR's (the CR of the
// step before carried in) is the second half of a pair.
__attribute__((target("avx2,popcnt"))) qint64 CountAvx2(const unsigned char *s, size_t &i, size_t n, bool afterCr)
{
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
    qint64 count = 0;
    unsigned carry = afterCr ? 1u : 0u;
    for (; i + 32 <= n; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        const unsigned crs = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, cr)));
        const unsigned lfs = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, lf)));
        if ((crs | lfs) == 0) {
            carry = 0;
            continue;
        }
        const unsigned pairs = lfs & ((crs << 1) | carry);
        count += __builtin_popcount(crs) + __builtin_popcount(lfs) - __builtin_popcount(pairs);
        carry = crs >> 31;
    }
    return count;
}

qint64 CountSse2(const unsigned char *s, size_t &i, size_t n, bool afterCr)
{
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    qint64 count = 0;
    unsigned carry = afterCr ? 1u : 0u;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const unsigned crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, cr)));
        const unsigned lfs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf)));
        if ((crs | lfs) == 0) {
            carry = 0;
            continue;
        }
        const unsigned pairs = lfs & ((crs << 1) | carry);
        count += __builtin_popcount(crs) + __builtin_popcount(lfs) - __builtin_popcount(pairs);
        carry = crs >> 15;
    }
    return count;
}
#endif

} // namespace

qint64 CountLineEnds(const char *data, size_t n, bool afterCr)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(data);
    size_t i = 0;
    qint64 count = 0;
#if defined(__SSE2__)
    static const bool hasAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    if (hasAvx2)
        count += CountAvx2(s, i, n, afterCr);
    count += CountSse2(s, i, n, i > 0 ? s[i - 1] == '\r' : afterCr);
#endif
    return count + CountFrom(s, i, n, afterCr);
}
