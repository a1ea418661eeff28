/*
 * Finds candidate positions in a byte buffer, meaning positions where both anchor bytes of a
 * prepared pattern fit. When built with SSE2 it tests 16 or 32 positions per step, then finishes
 * with a byte-by-byte loop. Each vector scan takes p by reference and leaves it at the first
 * position it did not test. So after a scan returns -1, the next narrower scan, and finally the
 * plain loop, resume exactly there. NextCandidate chooses an instantiation by the anchors' value
 * counts. NextCandidateOfEither scans two patterns in one pass and returns the first position
 * where either pattern fits.
 */
#include "content/VectorScan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace StreamSearchDetail {
namespace {

// The first position from p on (up to lastPos) at which both anchors fit, or -1 when the
// scan stopped before a candidate; then p is the first position it has not tested (fewer
// than a step's bytes were left).
#if defined(__SSE2__)
template <int N1, int N2>
qsizetype ScanSse2(const unsigned char *buf, qsizetype &p, qsizetype lastPos, const TScanAnchor &a1,
                   const TScanAnchor &a2)
{
    // Each anchor value is broadcast to all 16 lanes; only the first N1 (or N2) slots are filled
    // and read.
    __m128i v1[4], v2[4];
    for (int i = 0; i < N1; ++i)
        v1[i] = _mm_set1_epi8(char(a1.values[size_t(i)]));
    for (int i = 0; i < N2; ++i)
        v2[i] = _mm_set1_epi8(char(a2.values[size_t(i)]));
    // The or-mask is ORed into the loaded bytes only before comparing with the first value, so two
    // bytes that differ just in mask bits count as one value. For example, with mask 0x20 and
    // value 0x61, the byte 0x41 becomes 0x61 and matches. The remaining values are compared raw.
    const __m128i or1 = _mm_set1_epi8(char(a1.orMask)), or2 = _mm_set1_epi8(char(a2.orMask));
    // The base pointers are shifted by each anchor's offset, so lane i of x1 holds buf[p + i +
    // a1.offset], the byte that anchor tests for candidate p + i.
    const unsigned char *b1 = buf + a1.offset;
    const unsigned char *b2 = buf + a2.offset;
    // The condition keeps all 16 candidates of a step at or below lastPos. With p = 0 and lastPos
    // = 20, one step covers 0..15; then 31 > 20 ends the loop with p = 16 left for the caller.
    for (; p + 15 <= lastPos; p += 16) {
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b1 + p));
        const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b2 + p));
        __m128i m1 = _mm_cmpeq_epi8(_mm_or_si128(x1, or1), v1[0]);
        for (int i = 1; i < N1; ++i)
            m1 = _mm_or_si128(m1, _mm_cmpeq_epi8(x1, v1[i]));
        __m128i m2 = _mm_cmpeq_epi8(_mm_or_si128(x2, or2), v2[0]);
        for (int i = 1; i < N2; ++i)
            m2 = _mm_or_si128(m2, _mm_cmpeq_epi8(x2, v2[i]));
        // Bit i of the mask is set when candidate p + i satisfies both anchors; the count of
        // trailing zeros picks the lowest, i.e. the first such position.
        const int mask = _mm_movemask_epi8(_mm_and_si128(m1, m2));
        if (mask)
            return p + __builtin_ctz(unsigned(mask));
    }
    return -1;
}

// The same with 32 bytes a step, two steps a round, for processors that have AVX2 (chosen
// at run time).
template <int N1, int N2>
__attribute__((target("avx2"))) inline __m256i MatchAvx2(const unsigned char *b1, const unsigned char *b2,
                                                         const __m256i *v1, const __m256i *v2, __m256i or1,
                                                         __m256i or2)
{
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b1));
    const __m256i x2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b2));
    __m256i m1 = _mm256_cmpeq_epi8(_mm256_or_si256(x1, or1), v1[0]);
    for (int i = 1; i < N1; ++i)
        m1 = _mm256_or_si256(m1, _mm256_cmpeq_epi8(x1, v1[i]));
    __m256i m2 = _mm256_cmpeq_epi8(_mm256_or_si256(x2, or2), v2[0]);
    for (int i = 1; i < N2; ++i)
        m2 = _mm256_or_si256(m2, _mm256_cmpeq_epi8(x2, v2[i]));
    return _mm256_and_si256(m1, m2);
}

template <int N1, int N2>
__attribute__((target("avx2"))) qsizetype ScanAvx2(const unsigned char *buf, qsizetype &p, qsizetype lastPos,
                                                   const TScanAnchor &a1, const TScanAnchor &a2)
{
    __m256i v1[4], v2[4];
    for (int i = 0; i < N1; ++i)
        v1[i] = _mm256_set1_epi8(char(a1.values[size_t(i)]));
    for (int i = 0; i < N2; ++i)
        v2[i] = _mm256_set1_epi8(char(a2.values[size_t(i)]));
    const __m256i or1 = _mm256_set1_epi8(char(a1.orMask)), or2 = _mm256_set1_epi8(char(a2.orMask));
    const unsigned char *b1 = buf + a1.offset;
    const unsigned char *b2 = buf + a2.offset;
    // Each round tests 64 positions as two 32-byte halves, and one testz on their OR skips the
    // round when neither half has a hit.
    for (; p + 63 <= lastPos; p += 64) {
        const __m256i lo = MatchAvx2<N1, N2>(b1 + p, b2 + p, v1, v2, or1, or2);
        const __m256i hi = MatchAvx2<N1, N2>(b1 + p + 32, b2 + p + 32, v1, v2, or1, or2);
        const __m256i any = _mm256_or_si256(lo, hi);
        if (_mm256_testz_si256(any, any))
            continue;
        // The low half is checked first so that the earlier position wins when both halves hold
        // hits.
        const unsigned loMask = unsigned(_mm256_movemask_epi8(lo));
        if (loMask)
            return p + __builtin_ctz(loMask);
        return p + 32 + __builtin_ctz(unsigned(_mm256_movemask_epi8(hi)));
    }
    // Single 32-byte steps then cover a remainder of 32 to 63 positions before returning to the
    // caller.
    for (; p + 31 <= lastPos; p += 32) {
        const unsigned mask = unsigned(_mm256_movemask_epi8(MatchAvx2<N1, N2>(b1 + p, b2 + p, v1, v2, or1, or2)));
        if (mask)
            return p + __builtin_ctz(mask);
    }
    return -1; // the rest is left to the 16-byte and the plain loop
}
#endif

} // namespace


namespace {

// Compares the byte against each listed value in turn, with no mask, as the fallback loops need.
inline bool AnchorFits(const TAnchor &a, unsigned char b)
{
    for (int i = 0; i < a.count; ++i)
        if (a.values[size_t(i)] == b)
            return true;
    return false;
}

// The first position from p on (up to lastPos) at which both anchors of form A or both
// anchors of form B fit, for anchors of one value each (a letter and its other case count
// as one, through the or-mask): the scan of the two forms of an "ANSI" text in one pass.
// -1 when none; then p is the first position not tested.
#if defined(__SSE2__)
__attribute__((target("avx2"))) inline __m256i LoadAvx2(const unsigned char *q)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q));
}

__attribute__((target("avx2"))) qsizetype ScanEitherAvx2(const unsigned char *buf, qsizetype &p, qsizetype lastPos,
                                                         const TPattern &a, const TPattern &b)
{
    const __m256i va1 = _mm256_set1_epi8(char(a.k1.values[0])), va2 = _mm256_set1_epi8(char(a.k2.values[0]));
    const __m256i vb1 = _mm256_set1_epi8(char(b.k1.values[0])), vb2 = _mm256_set1_epi8(char(b.k2.values[0]));
    const __m256i oa1 = _mm256_set1_epi8(char(a.k1.orMask)), oa2 = _mm256_set1_epi8(char(a.k2.orMask));
    const __m256i ob1 = _mm256_set1_epi8(char(b.k1.orMask)), ob2 = _mm256_set1_epi8(char(b.k2.orMask));
    for (; p + 31 <= lastPos; p += 32) {
        const __m256i ma = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(LoadAvx2(buf + a.k1.offset + p), oa1), va1),
                                            _mm256_cmpeq_epi8(_mm256_or_si256(LoadAvx2(buf + a.k2.offset + p), oa2), va2));
        const __m256i mb = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(LoadAvx2(buf + b.k1.offset + p), ob1), vb1),
                                            _mm256_cmpeq_epi8(_mm256_or_si256(LoadAvx2(buf + b.k2.offset + p), ob2), vb2));
        // ORing the two forms' masks sets a bit wherever form a or form b fits, so the lowest bit
        // is the first position where either form fits.
        const unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_or_si256(ma, mb)));
        if (mask)
            return p + __builtin_ctz(mask);
    }
    return -1;
}

qsizetype ScanEitherSse2(const unsigned char *buf, qsizetype &p, qsizetype lastPos, const TPattern &a,
                         const TPattern &b)
{
    const __m128i va1 = _mm_set1_epi8(char(a.k1.values[0])), va2 = _mm_set1_epi8(char(a.k2.values[0]));
    const __m128i vb1 = _mm_set1_epi8(char(b.k1.values[0])), vb2 = _mm_set1_epi8(char(b.k2.values[0]));
    const __m128i oa1 = _mm_set1_epi8(char(a.k1.orMask)), oa2 = _mm_set1_epi8(char(a.k2.orMask));
    const __m128i ob1 = _mm_set1_epi8(char(b.k1.orMask)), ob2 = _mm_set1_epi8(char(b.k2.orMask));
    auto at = [](const unsigned char *q) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q)); };
    for (; p + 15 <= lastPos; p += 16) {
        const __m128i ma = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(at(buf + a.k1.offset + p), oa1), va1),
                                         _mm_cmpeq_epi8(_mm_or_si128(at(buf + a.k2.offset + p), oa2), va2));
        const __m128i mb = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(at(buf + b.k1.offset + p), ob1), vb1),
                                         _mm_cmpeq_epi8(_mm_or_si128(at(buf + b.k2.offset + p), ob2), vb2));
        const int mask = _mm_movemask_epi8(_mm_or_si128(ma, mb));
        if (mask)
            return p + __builtin_ctz(unsigned(mask));
    }
    return -1;
}
#endif

} // namespace

qsizetype NextCandidateOfEither(const TPattern &a, const TPattern &b, const unsigned char *buf, qsizetype p,
                                qsizetype lastPos)
{
    // An empty range returns at once, so none of the scans is entered with p past lastPos.
    if (p > lastPos)
        return -1;
#if defined(__SSE2__)
    // A function-local static runs the CPU check once, on the first call, and reuses the result
    // afterwards.
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    qsizetype q;
    // If the AVX2 scan finds nothing, it has already advanced p past every position it tested. The
    // SSE2 scan then handles fewer than 32 remaining positions, and the plain loop fewer than 16.
    if (hasAvx2 && (q = ScanEitherAvx2(buf, p, lastPos, a, b)) >= 0)
        return q;
    if ((q = ScanEitherSse2(buf, p, lastPos, a, b)) >= 0)
        return q;
#endif
    // At each position form a is tested before form b, and the loop stops at the first position
    // either one fits.
    for (; p <= lastPos; ++p) {
        if (AnchorFits(a.a1, buf[p + a.a1.offset]) && AnchorFits(a.a2, buf[p + a.a2.offset]))
            return p;
        if (AnchorFits(b.a1, buf[p + b.a1.offset]) && AnchorFits(b.a2, buf[p + b.a2.offset]))
            return p;
    }
    return -1;
}

qsizetype NextCandidate(const TPattern &pat, const unsigned char *buf, qsizetype p, qsizetype lastPos)
{
    if (p > lastPos)
        return -1;
    // Returning here also keeps the tables below from being indexed with count - 1 = -1.
    if (pat.a1.count == 0 || pat.a2.count == 0)
        return -1; // an anchor no byte fits: nothing can match
#if defined(__SSE2__)
    using TScan = qsizetype (*)(const unsigned char *, qsizetype &, qsizetype, const TScanAnchor &,
                                const TScanAnchor &);
    // The tables are indexed by each scan anchor's count minus one, so every pairing of one to
    // four values gets its own instantiation with fixed loop bounds.
    static const TScan scans[4][4] = {
        {ScanSse2<1, 1>, ScanSse2<1, 2>, ScanSse2<1, 3>, ScanSse2<1, 4>},
        {ScanSse2<2, 1>, ScanSse2<2, 2>, ScanSse2<2, 3>, ScanSse2<2, 4>},
        {ScanSse2<3, 1>, ScanSse2<3, 2>, ScanSse2<3, 3>, ScanSse2<3, 4>},
        {ScanSse2<4, 1>, ScanSse2<4, 2>, ScanSse2<4, 3>, ScanSse2<4, 4>},
    };
    static const TScan wideScans[4][4] = {
        {ScanAvx2<1, 1>, ScanAvx2<1, 2>, ScanAvx2<1, 3>, ScanAvx2<1, 4>},
        {ScanAvx2<2, 1>, ScanAvx2<2, 2>, ScanAvx2<2, 3>, ScanAvx2<2, 4>},
        {ScanAvx2<3, 1>, ScanAvx2<3, 2>, ScanAvx2<3, 3>, ScanAvx2<3, 4>},
        {ScanAvx2<4, 1>, ScanAvx2<4, 2>, ScanAvx2<4, 3>, ScanAvx2<4, 4>},
    };
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    const TScanAnchor &k1 = pat.k1, &k2 = pat.k2;
    qsizetype q;
    // The vector scans test the k1/k2 scan anchors with their or-masks, while the plain loop below
    // tests the a1/a2 value lists.
    if (hasAvx2 && (q = wideScans[k1.count - 1][k2.count - 1](buf, p, lastPos, k1, k2)) >= 0)
        return q;
    if ((q = scans[k1.count - 1][k2.count - 1](buf, p, lastPos, k1, k2)) >= 0)
        return q;
#endif
    for (; p <= lastPos; ++p)
        if (AnchorFits(pat.a1, buf[p + pat.a1.offset]) && AnchorFits(pat.a2, buf[p + pat.a2.offset]))
            return p;
    return -1;
}

} // namespace StreamSearchDetail
