#include "content/StreamSearch.h"
#include "platform/RegularFile.h"

#include "platform/CodePages.h"
#include "support/Errors.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// ---------------------------------------------------------------------------------------
// Streams

TFileStream::TFileStream(const QByteArray &nativePath) { Open(AT_FDCWD, nativePath.constData(), QByteArray()); }

TFileStream::~TFileStream() { Close(); }

void TFileStream::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_position = 0;
    m_size = 0;
    m_sizeFresh = false;
    m_aheadLength = -1;
}

void TFileStream::Open(int dirFd, const char *path, const QByteArray &folder)
{
    Close();
    QString error;
    m_fd = OpenRegularFile(dirFd, path, folder + path, m_size, error);
    if (m_fd < 0)
        throw EZolvError(error);
    m_sizeFresh = true;
    // A file larger than one read ahead is read from its start towards its end: from a cold
    // cache the system then reads ahead further. Small files, the most of a run, are read
    // with one call anyway and are spared the extra call.
    if (m_size > ReadAheadSize)
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

qint64 TFileStream::Size()
{
    // The size taken when the file was opened serves the first search, with what was read
    // ahead since the open (a look at the file's first bytes); later searches ask again,
    // since the file may have grown or shrunk meanwhile, and what was read ahead is dropped
    // with it: a new search reads the file as it is now.
    if (m_sizeFresh) {
        m_sizeFresh = false;
        return m_size;
    }
    m_aheadLength = -1;
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return m_size = st.st_size;
}

qint64 TFileStream::ReadAt(char *buffer, qint64 position, qint64 count)
{
    if (m_fd < 0)
        return -1;
    qint64 done = 0;
    while (done < count) {
        const ssize_t r = ::pread(m_fd, buffer + done, size_t(count - done), off_t(position + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return done > 0 ? done : -1; // a failed read is the end of the data
        if (r == 0)
            break;
        done += r;
        // A short read that reached the known end: asking again would only return 0.
        if (done < count && position + done >= m_size)
            break;
    }
    return done;
}

qint64 TFileStream::Read(char *buffer, qint64 count)
{
    const qint64 done = ReadAt(buffer, m_position, count);
    if (done > 0)
        m_position += done;
    return done;
}

qint64 TFileStream::ReadBlock(qint64 position, qint64 count, char *scratch, const char *&data)
{
    m_position = position;
    if (count > ReadAheadSize || position < 0) {
        data = scratch;
        return Read(scratch, count);
    }
    const qint64 aheadEnd = m_aheadStart + std::max<qint64>(m_aheadLength, 0);
    const bool inside = m_aheadLength >= 0 && position >= m_aheadStart && position <= aheadEnd &&
                        (position + count <= aheadEnd || m_aheadEnded);
    if (!inside) {
        // Moving towards the end, read ahead; moving back (a backward search), read only
        // the block, since what lies after it was searched already.
        const bool forward = m_aheadLength < 0 || position >= m_aheadStart;
        const qint64 want = forward ? ReadAheadSize : count;
        if (!m_ahead)
            m_ahead.reset(new char[size_t(ReadAheadSize)]);
        const qint64 got = ReadAt(m_ahead.get(), position, want);
        m_aheadStart = position;
        m_aheadLength = std::max<qint64>(got, 0);
        m_aheadEnded = got < want;
    }
    // Inside, position lies within the bytes read ahead or at their end (the end of the
    // data): the rest of them, up to count, is what a read would have returned.
    data = m_ahead.get() + (position - m_aheadStart);
    const qint64 n = std::min(count, m_aheadStart + m_aheadLength - position);
    m_position += n;
    return n;
}

qint64 TMemoryStream::Read(char *buffer, qint64 count)
{
    if (m_position < 0 || m_position >= m_bytes.size() || count <= 0)
        return 0;
    const qint64 n = std::min<qint64>(count, m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.constData() + m_position, size_t(n));
    m_position += n;
    return n;
}

// ---------------------------------------------------------------------------------------
// The prepared search text

namespace StreamSearchDetail {

// How a block is compared with the search text.
enum TKind {
    kRaw,      // the block's bytes are its comparison form (ANSI UTF-8, case counts)
    kUtf8Fold, // ANSI UTF-8 ignoring case: bytes folded per character, positions kept
    kByteSets, // a single-byte page: each source byte stands for one comparison character
    kUtf16,    // UTF-16 code units
    kPlain,    // multi-byte or unavailable pages: per block decode and re-encode
};

struct TAnchor {
    int offset = 0; // byte offset inside a match
    int count = 0;  // number of byte values that may stand there (1..4)
    std::array<unsigned char, 4> values{};
};

// An anchor as the vector scan tests it: a byte fits when (byte | orMask) is one of the
// values. Two values that differ in one bit only (a letter and its other case) become one
// value with that bit in orMask, which saves a comparison a step.
struct TScanAnchor {
    int offset = 0;
    int count = 0;
    unsigned char orMask = 0;
    std::array<unsigned char, 4> values{};
};

struct TPattern {
    // What the pattern was made for.
    QString text;
    TStreamEncoding encoding = 0;
    bool caseSens = true;
    int ansiPage = 0, legacyPage = 0, oemPage = 0, macPage = 0;

    TKind kind = kRaw;
    int charSize = 1;
    qint64 L = 0;        // length of an occurrence in characters of the source
    qint64 lenBytes = 0; // L * charSize

    QByteArray term;               // kRaw, kUtf8Fold, kPlain: comparison bytes (folded)
    std::vector<char16_t> units;   // kUtf16: code units (folded)
    bool bigEndian = false;
    std::vector<std::array<uint64_t, 4>> sets; // kByteSets: allowed source bytes per position
    std::array<bool, 256> byteDelimiter{};     // kByteSets: source byte is a word delimiter

    bool anchored = false; // two anchors found for the candidate scan
    TAnchor a1, a2;
    TScanAnchor k1, k2; // the same for the vector scan

    // "ANSI" with a legacy page besides UTF-8: the text's form in that page, searched in
    // the same blocks. None for a text of plain ASCII, whose two forms are the same bytes.
    std::unique_ptr<TPattern> legacy;
    // Bytes of the longer form: the blocks overlap by one more than this.
    qint64 OverlapBytes() const { return legacy ? std::max(lenBytes, legacy->lenBytes) : lenBytes; }
};

namespace {

// A rough rank of how often a byte occurs in text files: the candidate scan keys on the
// rarest bytes of the search text. Lower is rarer.
int ByteFrequency(unsigned char b)
{
    if (b == ' ')
        return 255;
    if (b == 0)
        return 220; // every other byte of Latin UTF-16 text
    if (b == 'e')
        return 200;
    if (std::strchr("taoinsrhl", b) && b)
        return 150;
    if (std::strchr("dcumfpgwyb", b) && b)
        return 80;
    if (b >= 'a' && b <= 'z')
        return 30;
    if (b == '\n' || b == '\r' || b == ',' || b == '.')
        return 60;
    if (b >= 'A' && b <= 'Z')
        return 20;
    if (b >= '0' && b <= '9')
        return 25;
    if (b < 0x20)
        return 3;
    if (b >= 0x80)
        return 8;
    return 12;
}

int AnchorCost(const TAnchor &a)
{
    int cost = 0;
    for (int i = 0; i < a.count; ++i)
        cost += ByteFrequency(a.values[size_t(i)]);
    return cost;
}

void AddValue(TAnchor &a, unsigned char v, bool &overflow)
{
    for (int i = 0; i < a.count; ++i)
        if (a.values[size_t(i)] == v)
            return;
    if (a.count == 4) {
        overflow = true;
        return;
    }
    a.values[size_t(a.count++)] = v;
}

TScanAnchor ScanAnchorOf(const TAnchor &a)
{
    TScanAnchor k;
    k.offset = a.offset;
    k.count = a.count;
    k.values = a.values;
    if (a.count == 2 && __builtin_popcount(unsigned(a.values[0] ^ a.values[1])) == 1) {
        k.count = 1;
        k.orMask = uchar(a.values[0] ^ a.values[1]);
        k.values[0] = uchar(a.values[0] | k.orMask);
    }
    return k;
}

// Picks the two rarest candidate anchors (different offsets when there are two).
void ChooseAnchors(TPattern &p, std::vector<TAnchor> candidates)
{
    if (candidates.empty())
        return;
    // The two cheapest, the earlier of equal ones first; one pass, each cost taken once (a
    // long text has as many candidates as bytes).
    size_t first = 0, second = candidates.size() > 1 ? 1 : 0;
    int firstCost = AnchorCost(candidates[0]), secondCost = INT_MAX;
    for (size_t i = 1; i < candidates.size(); ++i) {
        const int cost = AnchorCost(candidates[i]);
        if (cost < firstCost) {
            second = first;
            secondCost = firstCost;
            first = i;
            firstCost = cost;
        } else if (cost < secondCost) {
            second = i;
            secondCost = cost;
        }
    }
    p.a1 = candidates[first];
    p.a2 = candidates[second];
    if (p.a2.offset < p.a1.offset)
        std::swap(p.a1, p.a2);
    p.k1 = ScanAnchorOf(p.a1);
    p.k2 = ScanAnchorOf(p.a2);
    p.anchored = true;
}

inline bool InSet(const std::array<uint64_t, 4> &set, unsigned char b) { return (set[b >> 6] >> (b & 63)) & 1; }

void PrepareUtf8(TPattern &p)
{
    p.term = ToAnsi(p.text);
    if (!p.caseSens)
        p.term = LowerCaseAnsi(p.term);
    p.kind = p.caseSens ? kRaw : kUtf8Fold;
    p.L = p.lenBytes = p.term.size();
    std::vector<TAnchor> candidates;
    for (qsizetype k = 0; k < p.term.size(); ++k) {
        const unsigned char b = uchar(p.term[k]);
        TAnchor a;
        a.offset = int(k);
        bool overflow = false;
        AddValue(a, b, overflow);
        if (!p.caseSens) {
            // Only ASCII bytes have case variants known without their character: a folded
            // ASCII byte comes from itself or its other case, never from a longer character.
            if (b >= 0x80)
                continue;
            if (b >= 'a' && b <= 'z')
                AddValue(a, uchar(b - 32), overflow);
        }
        candidates.push_back(a);
    }
    ChooseAnchors(p, candidates);
}

void SplitComparisonChars(const QByteArray &ansi, bool utf8, std::vector<QByteArray> &chars)
{
    qsizetype i = 0;
    while (i < ansi.size()) {
        qsizetype len = 1;
        if (utf8) {
            const unsigned char b = uchar(ansi[i]);
            len = b < 0x80 ? 1 : (b >= 0xF0 ? 4 : (b >= 0xE0 ? 3 : (b >= 0xC0 ? 2 : 1)));
            len = std::min(len, ansi.size() - i);
        }
        chars.push_back(ansi.mid(i, len));
        i += len;
    }
}

void PrepareByteSets(TPattern &p, const std::array<char16_t, 256> &table, bool ansiUtf8)
{
    p.kind = kByteSets;
    QByteArray termAnsi = ToAnsi(p.text);
    if (!p.caseSens)
        termAnsi = LowerCaseAnsi(termAnsi);
    std::vector<QByteArray> termChars;
    SplitComparisonChars(termAnsi, ansiUtf8, termChars);

    // The comparison form of every source byte: decoded, encoded into ANSI, folded.
    std::array<QByteArray, 256> form;
    for (int b = 0; b < 256; ++b) {
        const char16_t u = table[size_t(b)];
        const QByteArray asRead = ToAnsi(QStringView(&u, 1));
        p.byteDelimiter[size_t(b)] = asRead.size() == 1 && IsWordDelimiter(uchar(asRead[0]));
        form[size_t(b)] = p.caseSens ? asRead : LowerCaseAnsi(asRead);
    }
    p.sets.assign(termChars.size(), std::array<uint64_t, 4>{});
    std::vector<TAnchor> candidates;
    for (size_t k = 0; k < termChars.size(); ++k) {
        TAnchor a;
        a.offset = int(k);
        bool overflow = false;
        for (int b = 0; b < 256; ++b) {
            if (form[size_t(b)] == termChars[k]) {
                p.sets[k][size_t(b) >> 6] |= uint64_t(1) << (b & 63);
                AddValue(a, uchar(b), overflow);
            }
        }
        if (!overflow)
            candidates.push_back(a); // an empty set is the best anchor of all: never a match
    }
    p.L = p.lenBytes = qint64(termChars.size());
    ChooseAnchors(p, candidates);
}

// The form of a text in a multi-byte page, as allowed bytes per position: every character
// encoded on its own. A character of one byte may stand in any of its cases that the page
// also has in one byte; a longer character only as typed (the case variants of the letters
// of these pages are one byte long, or have none). A character the page lacks allows no byte.
void PrepareEncodedSets(TPattern &p, int page)
{
    p.kind = kByteSets;
    std::vector<std::array<uint64_t, 4>> sets;
    auto allow = [](std::array<uint64_t, 4> &set, unsigned char b) { set[b >> 6] |= uint64_t(1) << (b & 63); };
    for (qsizetype i = 0; i < p.text.size();) {
        const qsizetype len = p.text[i].isHighSurrogate() && i + 1 < p.text.size() ? 2 : 1;
        const QStringView ch = QStringView(p.text).mid(i, len);
        i += len;
        const QByteArray bytes = PlatformEncode(page, ch);
        const bool lacking = bytes == "?" && ch != u"?";
        if (lacking || bytes.isEmpty()) {
            sets.push_back({}); // never matches
            continue;
        }
        if (bytes.size() == 1 && len == 1 && !p.caseSens) {
            std::array<uint64_t, 4> set{};
            for (char16_t v : UnitsLoweringTo(LowerCaseUnit(ch[0].unicode()))) {
                const QByteArray vb = PlatformEncode(page, QStringView(&v, 1));
                if (vb.size() == 1 && (vb != "?" || v == u'?'))
                    allow(set, uchar(vb[0]));
            }
            allow(set, uchar(bytes[0]));
            sets.push_back(set);
            continue;
        }
        for (char b : bytes) {
            std::array<uint64_t, 4> set{};
            allow(set, uchar(b));
            sets.push_back(set);
        }
    }
    p.sets = sets;
    for (int b = 0; b < 256; ++b)
        p.byteDelimiter[size_t(b)] = IsWordDelimiter(unsigned(b));
    std::vector<TAnchor> candidates;
    for (size_t k = 0; k < sets.size(); ++k) {
        TAnchor a;
        a.offset = int(k);
        bool overflow = false;
        for (int b = 0; b < 256 && !overflow; ++b)
            if ((sets[k][size_t(b) >> 6] >> (b & 63)) & 1)
                AddValue(a, uchar(b), overflow);
        if (!overflow)
            candidates.push_back(a);
    }
    p.L = p.lenBytes = qint64(sets.size());
    ChooseAnchors(p, candidates);
}

void PrepareUtf16(TPattern &p)
{
    p.kind = kUtf16;
    p.charSize = 2;
    p.bigEndian = p.encoding == EncodingUtf16BE;
    const QString folded = p.caseSens ? p.text : LowerCaseUtf16(p.text);
    p.units.assign(folded.utf16(), folded.utf16() + folded.size());
    p.L = qint64(p.units.size());
    p.lenBytes = 2 * p.L;

    // Anchors among up to eight evenly spread units: the byte values of every unit that
    // folds to the same unit.
    std::vector<TAnchor> candidates;
    const size_t n = p.units.size();
    const size_t picks = std::min<size_t>(n, 8);
    std::vector<size_t> positions;
    for (size_t j = 0; j < picks; ++j) {
        const size_t k = picks == 1 ? 0 : j * (n - 1) / (picks - 1);
        if (positions.empty() || positions.back() != k)
            positions.push_back(k);
    }
    for (size_t k : positions) {
        const char16_t t = p.units[k];
        const std::vector<char16_t> variants = p.caseSens ? std::vector<char16_t>{t} : UnitsLoweringTo(t);
        TAnchor lo, hi;
        lo.offset = int(2 * k + (p.bigEndian ? 1 : 0));
        hi.offset = int(2 * k + (p.bigEndian ? 0 : 1));
        bool loOver = variants.size() > 4, hiOver = variants.size() > 4;
        for (char16_t v : variants) {
            AddValue(lo, uchar(v & 0xFF), loOver);
            AddValue(hi, uchar(v >> 8), hiOver);
        }
        if (!variants.empty() && !loOver)
            candidates.push_back(lo);
        if (!variants.empty() && !hiOver)
            candidates.push_back(hi);
    }
    ChooseAnchors(p, candidates);
}

void PreparePlain(TPattern &p)
{
    p.kind = kPlain;
    p.term = ToAnsi(p.text);
    if (!p.caseSens)
        p.term = LowerCaseAnsi(p.term);
    // In bytes of the comparison form: the overlap of the blocks must hold the occurrence
    // and its neighbours, however many bytes its characters take.
    p.L = p.lenBytes = p.term.size();
}

// The first position from p on (up to lastPos) at which both anchors fit, or -1 when the
// scan stopped before a candidate; then p is the first position it has not tested (fewer
// than a step's bytes were left).
#if defined(__SSE2__)
template <int N1, int N2>
qsizetype ScanSse2(const unsigned char *buf, qsizetype &p, qsizetype lastPos, const TScanAnchor &a1,
                   const TScanAnchor &a2)
{
    __m128i v1[4], v2[4];
    for (int i = 0; i < N1; ++i)
        v1[i] = _mm_set1_epi8(char(a1.values[size_t(i)]));
    for (int i = 0; i < N2; ++i)
        v2[i] = _mm_set1_epi8(char(a2.values[size_t(i)]));
    const __m128i or1 = _mm_set1_epi8(char(a1.orMask)), or2 = _mm_set1_epi8(char(a2.orMask));
    const unsigned char *b1 = buf + a1.offset;
    const unsigned char *b2 = buf + a2.offset;
    for (; p + 15 <= lastPos; p += 16) {
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b1 + p));
        const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b2 + p));
        __m128i m1 = _mm_cmpeq_epi8(_mm_or_si128(x1, or1), v1[0]);
        for (int i = 1; i < N1; ++i)
            m1 = _mm_or_si128(m1, _mm_cmpeq_epi8(x1, v1[i]));
        __m128i m2 = _mm_cmpeq_epi8(_mm_or_si128(x2, or2), v2[0]);
        for (int i = 1; i < N2; ++i)
            m2 = _mm_or_si128(m2, _mm_cmpeq_epi8(x2, v2[i]));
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
    for (; p + 63 <= lastPos; p += 64) {
        const __m256i lo = MatchAvx2<N1, N2>(b1 + p, b2 + p, v1, v2, or1, or2);
        const __m256i hi = MatchAvx2<N1, N2>(b1 + p + 32, b2 + p + 32, v1, v2, or1, or2);
        const __m256i any = _mm256_or_si256(lo, hi);
        if (_mm256_testz_si256(any, any))
            continue;
        const unsigned loMask = unsigned(_mm256_movemask_epi8(lo));
        if (loMask)
            return p + __builtin_ctz(loMask);
        return p + 32 + __builtin_ctz(unsigned(_mm256_movemask_epi8(hi)));
    }
    for (; p + 31 <= lastPos; p += 32) {
        const unsigned mask = unsigned(_mm256_movemask_epi8(MatchAvx2<N1, N2>(b1 + p, b2 + p, v1, v2, or1, or2)));
        if (mask)
            return p + __builtin_ctz(mask);
    }
    return -1; // the rest is left to the 16-byte and the plain loop
}
#endif

// The length of the character FoldUtf8 takes at s (avail bytes there): a valid two- or
// three-byte sequence, else one byte.
inline qsizetype FoldUnitLength(const unsigned char *s, qsizetype avail)
{
    const unsigned b = s[0];
    if (b >= 0xC2 && b <= 0xDF && avail > 1 && (s[1] & 0xC0) == 0x80)
        return 2;
    if (b >= 0xE0 && b <= 0xEF && avail > 2 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80 &&
        !(b == 0xE0 && s[1] < 0xA0) && !(b == 0xED && s[1] >= 0xA0))
        return 3;
    return 1;
}

// Whether the UTF-8 bytes at src (avail of them), folded to lower case as FoldUtf8 folds,
// begin with the folded term.
bool FoldedEquals(const unsigned char *src, qsizetype avail, const QByteArray &term)
{
    const qsizetype len = term.size();
    const unsigned char *t = reinterpret_cast<const unsigned char *>(term.constData());
    qsizetype i = 0;
    while (i < len) {
        const unsigned b = src[i];
        if (b < 0x80) {
            if ((b >= 'A' && b <= 'Z' ? b + 32 : b) != t[i])
                return false;
            ++i;
            continue;
        }
        const qsizetype k = FoldUnitLength(src + i, avail - i);
        char folded[4];
        FoldUtf8(reinterpret_cast<const char *>(src + i), folded, k, false);
        if (std::memcmp(folded, t + i, size_t(std::min(k, len - i))) != 0)
            return false;
        i += k;
    }
    return true;
}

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
inline bool SingleValued(const TPattern &x) { return x.k1.count == 1 && x.k2.count == 1; }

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

inline bool AnchorFits(const TAnchor &a, unsigned char b);

qsizetype NextCandidateOfEither(const TPattern &a, const TPattern &b, const unsigned char *buf, qsizetype p,
                                qsizetype lastPos)
{
    if (p > lastPos)
        return -1;
#if defined(__SSE2__)
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    qsizetype q;
    if (hasAvx2 && (q = ScanEitherAvx2(buf, p, lastPos, a, b)) >= 0)
        return q;
    if ((q = ScanEitherSse2(buf, p, lastPos, a, b)) >= 0)
        return q;
#endif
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
    if (pat.a1.count == 0 || pat.a2.count == 0)
        return -1; // an anchor no byte fits: nothing can match
#if defined(__SSE2__)
    using TScan = qsizetype (*)(const unsigned char *, qsizetype &, qsizetype, const TScanAnchor &,
                                const TScanAnchor &);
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

} // namespace
} // namespace StreamSearchDetail

using namespace StreamSearchDetail;

// ---------------------------------------------------------------------------------------
// TStreamSearch

TStreamSearch::TStreamSearch()
    : m_buffer(new char[BlockSize]), m_scratch(new char[BlockSize + 16]), m_room(BlockSize)
{
}

TStreamSearch::~TStreamSearch() { ReleaseStream(); }

void TStreamSearch::ReleaseStream()
{
    if (FStreamOwner && m_file)
        m_file->Close(); // kept for the next file, with its read-ahead buffer
    if (FStreamOwner)
        FStream = nullptr;
    FStreamOwner = false;
}

void TStreamSearch::ClearSavedSearch()
{
    FSavedText.clear();
    FSavedEncoding = 0;
    FSavedOptions = 0;
}

QString TStreamSearch::FileName() const
{
    return FFolder.isEmpty() && FName.isEmpty() ? QString() : QFile::decodeName(FFolder + FName);
}

void TStreamSearch::SetFileName(const QString &fileName)
{
    if (fileName.isEmpty()) {
        ReleaseStream();
        return;
    }
    SetNativeFileName(QFile::encodeName(fileName));
}

void TStreamSearch::SetNativeFileName(const QByteArray &nativePath)
{
    ReleaseStream();
    if (nativePath.isEmpty())
        return;
    SetFileAt(QByteArray(), AT_FDCWD, nativePath);
}

void TStreamSearch::SetFileAt(const QByteArray &folder, int dirFd, QByteArrayView name)
{
    ReleaseStream();
    ClearSavedSearch();
    if (FStream && !FStreamOwner)
        FStream = nullptr; // a borrowed stream is replaced by the file
    FFolder = folder; // shared with the caller's folder, not copied
    // Kept in the same buffer from file to file: the resize keeps its room, and the copy
    // ends with the terminating zero the system call needs.
    FName.resize(name.size());
    if (!name.isEmpty())
        std::memcpy(FName.data(), name.data(), size_t(name.size()));
    if (!m_file)
        m_file = std::make_unique<TFileStream>();
    m_file->Open(dirFd, FName.constData(), FFolder); // throws: then there is no source
    FStream = m_file.get();
    FStreamOwner = true;
}

void TStreamSearch::SetStream(TSearchStream *stream)
{
    ReleaseStream();
    ClearSavedSearch();
    FFolder.clear();
    FName.clear();
    FStream = stream;
    FStreamOwner = false;
}

bool TStreamSearch::PrepareSearch(TStreamEncoding encoding)
{
    FStreamSize = FStream ? FStream->Size() : 0;
    FCharSize = CharSizeOfEncoding(encoding);
    return FStreamSize >= FCharSize;
}

const TPattern &TStreamSearch::PatternFor(const QString &text, TStreamEncoding encoding, bool caseSens)
{
    const int ansi = SystemTextCodePage(), legacy = SystemAnsiCodePage(), oem = SystemOemCodePage(),
              mac = SystemMacCodePage();
    TPattern *p = m_pattern.get();
    if (p && p->text == text && p->encoding == encoding && p->caseSens == caseSens && p->ansiPage == ansi &&
        p->legacyPage == legacy && p->oemPage == oem && p->macPage == mac)
        return *p;
    auto fresh = std::make_unique<TPattern>();
    fresh->text = text;
    fresh->encoding = encoding;
    fresh->caseSens = caseSens;
    fresh->ansiPage = ansi;
    fresh->legacyPage = legacy;
    fresh->oemPage = oem;
    fresh->macPage = mac;
    if (CharSizeOfEncoding(encoding) == 2) {
        PrepareUtf16(*fresh);
    } else {
        const bool ansiUtf8 = ansi == CpUtf8;
        const bool ansiSingle = PlatformIsSingleByte(ansi);
        const int source = encoding == EncodingAnsi ? ansi : EffectiveCodePageOfEncoding(encoding);
        const bool available = encoding == EncodingAnsi || CodePageAvailable(encoding);
        const std::array<char16_t, 256> *table = available ? SingleByteTable(source) : nullptr;
        if (ansiUtf8 && source == CpUtf8) {
            PrepareUtf8(*fresh); // decoding valid UTF-8 and encoding it again changes nothing
            const bool plainAscii = std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
            if (encoding == EncodingAnsi && !plainAscii && LegacyAnsiFormActive()) {
                auto second = std::make_unique<TPattern>();
                second->text = text;
                second->encoding = encoding;
                second->caseSens = caseSens;
                if (const std::array<char16_t, 256> *legacyTable = SingleByteTable(legacy))
                    PrepareByteSets(*second, *legacyTable, true);
                else
                    PrepareEncodedSets(*second, legacy);
                fresh->legacy = std::move(second);
            }
        } else if (table && (ansiUtf8 || ansiSingle))
            PrepareByteSets(*fresh, *table, ansiUtf8);
        else
            PreparePlain(*fresh);
    }
    m_pattern = std::move(fresh);
    return *m_pattern;
}

bool TStreamSearch::StreamUnitIsDelimiter(const TPattern &pat, qint64 offset)
{
    // A neighbour outside the current block, judged by its value in the stream.
    if (offset < 0 || offset + pat.charSize > FStreamSize)
        return true;
    unsigned char b[2] = {0, 0};
    FStream->Seek(offset);
    if (FStream->Read(reinterpret_cast<char *>(b), pat.charSize) < pat.charSize)
        return true; // the data ends there
    switch (pat.kind) {
    case kUtf16: return IsWordDelimiter(pat.bigEndian ? (unsigned(b[0]) << 8 | b[1]) : (unsigned(b[1]) << 8 | b[0]));
    case kByteSets: return pat.byteDelimiter[b[0]];
    case kPlain: {
        const QByteArray a = ToAnsi(DecodeBlock(QByteArrayView(reinterpret_cast<const char *>(b), 1), pat.encoding));
        return a.isEmpty() || IsWordDelimiter(uchar(a[0]));
    }
    default: return IsWordDelimiter(b[0]);
    }
}

qint64 TStreamSearch::SearchInBlock(const TPattern &pat, qint64 blockStart, qint64 n, bool forward, bool wholeWords,
                                   qint64 lastStart, qint64 firstStart)
{
    const unsigned char *buf = reinterpret_cast<const unsigned char *>(m_block);
    const qint64 len = pat.lenBytes;
    if (len == 0 || n < len)
        return -1;
    const qsizetype lastPos = qsizetype(std::min(n - len, lastStart));
    if (lastPos < 0)
        return -1;
    const int c = pat.charSize;

    // ANSI UTF-8 ignoring case, with no ASCII byte to key on: fold the block once.
    const bool foldWhole = pat.kind == kUtf8Fold && !pat.anchored;
    if (foldWhole)
        FoldUtf8(m_block, m_scratch.get(), n, false);

    auto unitAt = [&](qint64 pos) -> unsigned {
        if (c == 1)
            return buf[pos];
        return pat.bigEndian ? (unsigned(buf[pos]) << 8 | buf[pos + 1]) : (unsigned(buf[pos + 1]) << 8 | buf[pos]);
    };
    auto isDelimiter = [&](unsigned unit) {
        return pat.kind == kByteSets ? pat.byteDelimiter[unit] : IsWordDelimiter(unit);
    };

    auto matches = [&](qsizetype p) -> bool {
        switch (pat.kind) {
        case kRaw: return std::memcmp(buf + p, pat.term.constData(), size_t(len)) == 0;
        case kUtf8Fold: {
            if (foldWhole)
                return std::memcmp(m_scratch.get() + p, pat.term.constData(), size_t(len)) == 0;
            // Fold character by character, as the whole block would fold them, and stop at
            // the first difference: a long text costs no more than the bytes that agree.
            const qsizetype span = std::min<qsizetype>(qsizetype(len) + 3, qsizetype(n) - p);
            return FoldedEquals(buf + p, span, pat.term);
        }
        case kByteSets:
            for (qint64 k = 0; k < len; ++k)
                if (!InSet(pat.sets[size_t(k)], buf[p + k]))
                    return false;
            return true;
        case kUtf16: {
            if (p % 2 != 0)
                return false;
            for (qint64 k = 0; k < pat.L; ++k) {
                const char16_t u = char16_t(unitAt(p + 2 * k));
                if ((pat.caseSens ? u : LowerCaseUnit(u)) != pat.units[size_t(k)])
                    return false;
            }
            return true;
        }
        case kPlain: return false;
        }
        return false;
    };
    auto wordOk = [&](qsizetype p) -> bool {
        if (!wholeWords)
            return true;
        const bool before = p >= c ? isDelimiter(unitAt(p - c)) : StreamUnitIsDelimiter(pat, blockStart + p - c);
        if (!before)
            return false;
        return p + len + c <= n ? isDelimiter(unitAt(p + len)) : StreamUnitIsDelimiter(pat, blockStart + p + len);
    };

    qint64 found = -1;
    auto consider = [&](qsizetype p) -> bool { // true: stop the scan
        if (!matches(p) || !wordOk(p))
            return false;
        found = p;
        return forward;
    };

    if (foldWhole) {
        const QByteArrayView hay(m_scratch.get(), qsizetype(n));
        qsizetype p = qsizetype(firstStart);
        while ((p = hay.indexOf(QByteArrayView(pat.term), p)) >= 0 && p <= lastPos) {
            if (consider(p))
                break;
            ++p;
        }
    } else if (pat.anchored) {
        qsizetype p = qsizetype(firstStart);
        while ((p = NextCandidate(pat, buf, p, lastPos)) >= 0) {
            if (consider(p))
                break;
            ++p;
        }
    } else {
        for (qsizetype p = qsizetype(firstStart); p <= lastPos; ++p)
            if (consider(p))
                break;
    }
    return found;
}

qint64 TStreamSearch::SearchInBlockPlain(const TPattern &pat, qint64 blockStart, qint64 n, bool forward,
                                         bool wholeWords)
{
    // The block decoded and encoded into ANSI; an index in it is taken as a byte offset.
    const QByteArray asRead = ToAnsi(DecodeBlock(QByteArrayView(m_block, qsizetype(n)), pat.encoding));
    const QByteArray block = pat.caseSens ? asRead : LowerCaseAnsi(asRead);
    const qsizetype len = pat.term.size();
    if (block.isEmpty() || len == 0 || block.size() < len)
        return -1;
    const qsizetype lastPos = block.size() - len;
    auto delimiterAt = [&](qsizetype i) -> bool {
        if (i >= 0 && i < asRead.size())
            return IsWordDelimiter(uchar(asRead[i]));
        // Outside the block the index is taken as a byte offset, as for the positions.
        return StreamUnitIsDelimiter(pat, blockStart + i);
    };
    qint64 found = -1;
    for (qsizetype k = 0; k <= lastPos; ++k) {
        const qsizetype p = forward ? k : lastPos - k;
        if (std::memcmp(block.constData() + p, pat.term.constData(), size_t(len)) != 0)
            continue;
        if (wholeWords && !(delimiterAt(p - 1) && delimiterAt(p + len)))
            continue;
        found = p;
        break;
    }
    return found;
}

bool TStreamSearch::OnePassUsable(const TPattern &pat)
{
#if defined(__SSE2__)
    return pat.legacy && pat.anchored && pat.legacy->anchored && SingleValued(pat) && SingleValued(*pat.legacy) &&
           pat.a1.count > 0 && pat.legacy->a1.count > 0;
#else
    (void)pat;
    return false;
#endif
}

qint64 TStreamSearch::SearchTwoFormsForward(const TPattern &pat, qint64 blockStart, qint64 n, bool wholeWords,
                                            qint64 lastStart, qint64 &length)
{
    // One scan finds the places where the anchors of either form fit; each such place is
    // then tested for the UTF-8 form first and the legacy form second.
    const TPattern &legacy = *pat.legacy;
    const unsigned char *buf = reinterpret_cast<const unsigned char *>(m_block);
    const qint64 lastA = std::min(n - pat.lenBytes, lastStart);
    const qint64 lastB = std::min(n - legacy.lenBytes, lastStart);
    const qint64 common = std::min(lastA, lastB);
    qsizetype p = 0;
    while (common >= 0) {
        const qsizetype q = NextCandidateOfEither(pat, legacy, buf, p, qsizetype(common));
        if (q < 0)
            break;
        // Without the word test (the content test never asks for it) a place is compared
        // right here; with it, the block search judges the one place.
        auto matchesAt = [&](const TPattern &form) {
            if (wholeWords)
                return SearchInBlock(form, blockStart, n, true, true, q, q) >= 0;
            switch (form.kind) {
            case kRaw: return std::memcmp(buf + q, form.term.constData(), size_t(form.lenBytes)) == 0;
            case kUtf8Fold:
                return FoldedEquals(buf + q, std::min<qsizetype>(qsizetype(form.lenBytes) + 3, qsizetype(n) - q),
                                    form.term);
            case kByteSets:
                for (qint64 k = 0; k < form.lenBytes; ++k)
                    if (!InSet(form.sets[size_t(k)], buf[q + k]))
                        return false;
                return true;
            default: return SearchInBlock(form, blockStart, n, true, false, q, q) >= 0;
            }
        };
        if (matchesAt(pat)) {
            length = pat.lenBytes;
            return q;
        }
        if (matchesAt(legacy)) {
            length = legacy.lenBytes;
            return q;
        }
        p = q + 1;
    }
    // The few starts at which only the shorter form fits, at the end of the last block.
    const qint64 from = std::max<qint64>(common + 1, 0);
    const qint64 i = SearchInBlock(pat, blockStart, n, true, wholeWords, lastA, from);
    const qint64 j = SearchInBlock(legacy, blockStart, n, true, wholeWords, lastB, from);
    if (i >= 0 && (j < 0 || i <= j)) {
        length = pat.lenBytes;
        return i;
    }
    if (j >= 0)
        length = legacy.lenBytes;
    return j;
}

qint64 TStreamSearch::BlockSizeFor(qint64 overlapBytes) const
{
    // A text too long for the fixed block gets blocks of twice its overlap, so that each
    // block moves on by at least the overlap and the text is found wherever it stands.
    if (2 * overlapBytes <= BlockSize)
        return BlockSize;
    return ((2 * overlapBytes + 4095) / 4096) * 4096; // a multiple of both character sizes
}

void TStreamSearch::EnsureRoom(qint64 blockSize)
{
    if (blockSize <= m_room)
        return;
    m_buffer.reset(new char[size_t(blockSize)]);
    m_scratch.reset(new char[size_t(blockSize) + 16]);
    m_room = blockSize;
}

qint64 TStreamSearch::SearchStream(const QString &text, TStreamEncoding encoding, TStreamSearchOptions options,
                                   qint64 start)
{
    m_foundBytes = 0;
    if (text.isEmpty())
        return -1;
    if (!PrepareSearch(encoding))
        return -1;
    const TPattern &pat = PatternFor(text, encoding, options & ssoCaseSens);
    const qint64 c = FCharSize;
    const bool forward = !(options & ssoBackward);
    const bool wholeWords = options & ssoWholeWords;
    // The overlap in characters of the source: every occurrence of either form lies whole
    // in some block together with its neighbours.
    const qint64 L = pat.OverlapBytes() / c;
    const qint64 blockSize = BlockSizeFor((L + 1) * c);
    EnsureRoom(blockSize);
    auto alignDown = [c](qint64 x) { return (x / c) * c; };

    const qint64 maxPos = std::max<qint64>(alignDown(FStreamSize) - c, 0);
    qint64 cur = alignDown(start);
    if (cur > maxPos) {
        if (forward)
            return -1;
        cur = maxPos;
    }
    if (cur < 0) {
        if (!forward)
            return -1;
        cur = 0;
    }
    auto progress = [&]() {
        if (!OnProgress)
            return true;
        bool go = true;
        OnProgress(cur, FStreamSize, go);
        return go;
    };
    if (!progress())
        return -1;

    for (;;) {
        qint64 blockStart, blockLen;
        if (forward) {
            blockStart = cur;
            blockLen = blockSize;
        } else {
            blockStart = std::max<qint64>(cur - (blockSize - c), 0);
            blockLen = std::min<qint64>(cur - blockStart + c, blockSize);
        }
        qint64 n;
        try {
            n = FStream->ReadBlock(blockStart, blockLen, m_buffer.get(), m_block);
        } catch (...) {
            throw EZolvError(QStringLiteral("Read error at offset %1").arg(blockStart));
        }
        if (n < 0)
            n = 0;
        const bool last = n < blockSize;

        qint64 i = -1;
        try {
            // Forwards, a block that is not the last leaves the starts at which the longer
            // form does not fit to the next block, for both forms: an occurrence of the
            // shorter one there must not win over one of the longer form before it.
            const qint64 lastStart = forward && !last ? n - pat.OverlapBytes() : LLONG_MAX;
            if (!(pat.legacy && forward && OnePassUsable(pat)))
                i = pat.kind == kPlain ? SearchInBlockPlain(pat, blockStart, n, forward, wholeWords)
                                       : SearchInBlock(pat, blockStart, n, forward, wholeWords, lastStart);
            qint64 length = pat.lenBytes;
            if (pat.legacy && forward && OnePassUsable(pat)) {
                i = SearchTwoFormsForward(pat, blockStart, n, wholeWords, lastStart, length);
            } else if (pat.legacy) {
                // The same block for the legacy form; the occurrence that starts first
                // (last, backwards) wins, the UTF-8 one where both start at one place.
                const qint64 j = SearchInBlock(*pat.legacy, blockStart, n, forward, wholeWords, lastStart);
                if (j >= 0 && (i < 0 || (forward ? j < i : j > i))) {
                    i = j;
                    length = pat.legacy->lenBytes;
                }
            }
            m_foundBytes = i >= 0 ? length : 0;
        } catch (...) {
            throw EZolvError(QStringLiteral("Read error at offset %1").arg(blockStart));
        }
        if (i >= 0)
            return blockStart + i;
        if (!progress())
            return -1;
        if (forward)
            cur = cur + blockSize - (L + 1) * c;
        else
            cur = cur - blockLen + (L + 1) * c;
        cur = alignDown(cur);
        if (cur < 0 || cur > maxPos || last)
            return -1;
    }
}

bool TStreamSearch::FindFirst(const QString &text, qint64 startPos, TStreamEncoding encoding,
                              TStreamSearchOptions options)
{
    ClearSavedSearch();
    FSavedText = text;
    FSavedEncoding = encoding;
    FSavedOptions = options;
    if ((options & ssoBackward) && startPos == 0)
        startPos = LLONG_MAX;
    FFoundStart = SearchStream(text, encoding, options, startPos);
    FFoundLength = FFoundStart >= 0 ? m_foundBytes : 0;
    return FFoundStart >= 0;
}

bool TStreamSearch::FindNext(bool findPrevious)
{
    const qint64 c = CharSizeOfEncoding(FSavedEncoding);
    // The length of the last occurrence in characters of the source (for ANSI UTF-8 in
    // bytes, in the form that was found); after a failed search that of the text.
    qint64 L = 0;
    if (FFoundStart >= 0 && FFoundLength > 0)
        L = FFoundLength / c;
    else if (!FSavedText.isEmpty())
        L = PatternFor(FSavedText, FSavedEncoding, FSavedOptions & ssoCaseSens).L;
    const bool backward = bool(FSavedOptions & ssoBackward) != findPrevious;
    const qint64 start = backward ? FFoundStart + (L - 2) * c : FFoundStart + c;
    TStreamSearchOptions options = FSavedOptions;
    if (findPrevious)
        options ^= ssoBackward;
    FFoundStart = SearchStream(FSavedText, FSavedEncoding, options, start);
    FFoundLength = FFoundStart >= 0 ? m_foundBytes : 0;
    return FFoundStart >= 0;
}

void TStreamSearch::SaveOptions()
{
    FSavStart = FFoundStart;
    FSavLen = FFoundLength;
    FSavEnc = FSavedEncoding;
    FSavText = FSavedText;
    FSavOpt = FSavedOptions;
}

void TStreamSearch::RestoreOptions()
{
    if (FSavText.isEmpty())
        return;
    FFoundStart = FSavStart;
    FFoundLength = FSavLen;
    FSavedEncoding = FSavEnc;
    FSavedText = FSavText;
    FSavedOptions = FSavOpt;
    PrepareSearch(FSavedEncoding);
}
