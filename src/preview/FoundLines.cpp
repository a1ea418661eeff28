#include "preview/FoundLines.h"

#include "content/EncodingDetection.h"
#include "platform/RegularFile.h"

#include "content/Encodings.h"
#include "platform/CodePages.h"
#include "support/Log.h"
#include "support/Utf8.h"
#include "support/SystemError.h"

#include <QFile>

#include <limits>
#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

qsizetype FoundLinesBlockSize(qint64 fileSize, qsizetype termLength)
{
    if (fileSize <= maxFoundLinesBlock)
        return qsizetype(fileSize);
    const qsizetype len = termLength > 0 ? termLength : 1;
    if (len > maxFoundLinesBlock)
        return len;
    return (maxFoundLinesBlock / len) * len;
}

namespace {

inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// Whether the system upper-casing is UTF-8 folding whose ASCII part is plain a-z to A-Z:
// then a block can be folded in ASCII runs (eight bytes at a time) and only the runs of
// other bytes go through FoldUtf8. Valid UTF-8 sequences never hold ASCII bytes, so folding
// the runs apart gives exactly what folding the whole text gives.
bool SplitUtf8FoldUsable(const TEncodingContext &encodings)
{
    if (encodings.textPage != CpUtf8)
        return false;
    for (int c = 0; c < 128; ++c) {
        const char in = char(c);
        char out = 0;
        FoldUtf8(&in, &out, 1, true);
        if (out != AsciiUpper(in))
            return false;
    }
    return true;
}

// The folded form of every two-byte UTF-8 sequence, taken from FoldUtf8 once: Latin text
// is mostly such sequences, and a table look-up is far cheaper than a call per character.
const std::array<quint16, 2048> &TwoByteUpper()
{
    static const std::array<quint16, 2048> table = [] {
        std::array<quint16, 2048> t{};
        for (unsigned b0 = 0xC2; b0 <= 0xDF; ++b0) {
            for (unsigned b1 = 0x80; b1 <= 0xBF; ++b1) {
                const char in[2] = {char(b0), char(b1)};
                unsigned char out[2];
                FoldUtf8(in, reinterpret_cast<char *>(out), 2, true);
                t[((b0 & 0x1F) << 6) | (b1 & 0x3F)] = quint16((out[0] << 8) | out[1]);
            }
        }
        return t;
    }();
    return table;
}

// Upper-cases UTF-8 bytes exactly as FoldUtf8 does. First every byte a-z becomes A-Z, 16
// bytes at a time (other bytes, those of multi-byte characters included, are copied); then
// each run of non-ASCII bytes is folded on its own. That is exact because FoldUtf8 reads
// from left to right and a valid sequence never holds an ASCII byte, so an ASCII byte ends
// every sequence just as the end of a run does.
void FoldUpperUtf8(const char *src, char *dst, size_t n)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i belowA = _mm_set1_epi8('a' - 1), aboveZ = _mm_set1_epi8('z' + 1), bit = _mm_set1_epi8(0x20);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        // Bytes from 0x80 compare as negative, so they are never taken for letters.
        const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(v, belowA), _mm_cmplt_epi8(v, aboveZ));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_sub_epi8(v, _mm_and_si128(lower, bit)));
    }
#endif
    for (; i < n; ++i)
        dst[i] = AsciiUpper(src[i]);

    const auto &two = TwoByteUpper();
    const unsigned char *s = reinterpret_cast<const unsigned char *>(src);
    unsigned char *d = reinterpret_cast<unsigned char *>(dst);
    i = 0;
    while (i < n) {
#ifdef __SSE2__
        // Jump over ASCII 16 bytes at a time, straight to the first byte from 0x80.
        if (i + 16 <= n) {
            const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)));
            if (mask == 0) {
                i += 16;
                continue;
            }
            i += size_t(__builtin_ctz(unsigned(mask)));
        }
#endif
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && s[j] >= 0x80)
            ++j;
        // Two-byte sequences from the table; from the first other sequence on, FoldUtf8
        // takes the rest of the run.
        while (i < j) {
            const unsigned b = s[i];
            if (b >= 0xC2 && b <= 0xDF && i + 1 < j && (s[i + 1] & 0xC0) == 0x80) {
                const quint16 f = two[((b & 0x1F) << 6) | (s[i + 1] & 0x3F)];
                d[i] = uchar(f >> 8);
                d[i + 1] = uchar(f);
                i += 2;
            } else {
                FoldUtf8(src + i, dst + i, qsizetype(j - i), true);
                i = j;
            }
        }
    }
}

// "%6d": right-aligned in six columns, wider when it needs more digits.
void AppendNumber(std::string &out, qint64 number)
{
    char digits[24];
    char *end = digits + sizeof digits, *p = end;
    const bool negative = number < 0;
    quint64 v = negative ? quint64(0) - quint64(number) : quint64(number);
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        *--p = '-';
    for (qsizetype width = end - p; width < 6; ++width)
        out.push_back(' ');
    out.append(p, size_t(end - p));
}

// Where the next occurrence of the term lies in a buffer of bytes (plain or upper-cased).
class TBlockSearch {
public:
    void Reset(std::string_view hay, std::string_view term)
    {
        m_hay = hay;
        m_term = term;
        m_next = 0;
        m_valid = false;
    }
    // Whether an occurrence lies completely inside [begin, end). Ranges must be asked for in
    // rising order; each byte of the buffer is searched at most once.
    bool Inside(size_t begin, size_t end)
    {
        if (m_term.empty())
            return false;
        if (!m_valid || (m_next != std::string_view::npos && m_next < begin)) {
            m_next = m_hay.find(m_term, begin);
            m_valid = true;
        }
        return m_next != std::string_view::npos && m_next + m_term.size() <= end;
    }

private:
    std::string_view m_hay, m_term;
    size_t m_next = 0;
    bool m_valid = false;
};

// A line as far as the scan keeps it: its text (all of it, or the first maxFoundLineBytes)
// and its whole length.
struct TLineRef {
    std::string_view text;
    bool shortened = false;
    qint64 length = 0;
};

// The stream of a file's lines. The reader hands in the bytes it read (Take cleans them in
// place), then the buffer that begins with the bytes carried from the last round (Scan
// splits it into lines, tests them and says how many bytes at its end are carried on).
class TScanner {
public:
    TScanner(const QByteArray &path, const TFoundLinesScan &scan, TFoundLineSink &sink)
        : m_path(path), m_scan(scan), m_sink(sink)
    {
        m_n = scan.context < 0 ? 0 : scan.context > 10 ? 10 : scan.context;
        m_lineBytes = scan.lineBytes > 0 ? scan.lineBytes : maxFoundLineBytes;
        const bool utf8Fold = !m_scan.upper && SplitUtf8FoldUsable(scan.encodings);
        m_splitUtf8Fold = scan.ignoreCase && utf8Fold;
        m_markUtf8Fold = utf8Fold;
        m_term = scan.term;
        if (scan.ignoreCase)
            m_term = Upper(m_term);
        // A line never holds a line end, so a term with one is never found; an empty term
        // is never found either.
        m_searchable = Searchable(m_term);
        m_termView = std::string_view(m_term.constData(), size_t(m_term.size()));
        m_legacyTerm = scan.legacyTerm;
        if (!m_legacyTerm.isEmpty() && scan.ignoreCase) {
            m_legacyFold = SingleBytePageFold(scan.legacyPage, true);
            if (m_legacyFold)
                Fold(*m_legacyFold, m_legacyTerm.constData(), m_legacyTerm.data(), size_t(m_legacyTerm.size()));
        }
        m_legacySearchable = Searchable(m_legacyTerm);
        m_legacyView = std::string_view(m_legacyTerm.constData(), size_t(m_legacyTerm.size()));

        // The marks are the occurrences in any capitalisation, whatever the line test asked.
        m_markTerm = Upper(scan.term);
        m_markLegacyFold = scan.legacyTerm.isEmpty() ? nullptr : SingleBytePageFold(scan.legacyPage, true);
        m_markLegacyTerm = scan.legacyTerm;
        if (m_markLegacyFold)
            Fold(*m_markLegacyFold, m_markLegacyTerm.constData(), m_markLegacyTerm.data(),
                 size_t(m_markLegacyTerm.size()));
    }

    bool Stopped() const { return m_stopped; }
    void Stop() { m_stopped = true; }
    qsizetype TermLength() const { return m_term.size(); }
    // The longer of the two forms: what the overlap of a long line's pieces must hold.
    qsizetype LongestTerm() const { return std::max(m_term.size(), m_legacyTerm.size()); }

    // Cleans newly read bytes in place: the byte-order mark at the start of the file goes,
    // and so do NUL bytes. Returns the number of bytes left. A LF that NUL bytes part from
    // the CR before it is a line end of its own; it becomes a CR, so that the line split
    // never mistakes it for the second half of a CR LF pair.
    qsizetype Take(char *data, qsizetype size)
    {
        if (m_atFileStart) {
            m_atFileStart = false;
            // A byte-order mark says how the file is written; it is no text of line 1.
            const qsizetype mark = ByteOrderMarkLength(data, size);
            std::memmove(data, data + mark, size_t(size - mark));
            size -= mark;
        }
        if (size == 0)
            return 0;
        if (!std::memchr(data, 0, size_t(size)) && !m_nulTaken && !(m_outCR && !m_rawCR)) {
            m_outCR = m_rawCR = data[size - 1] == '\r';
            return size;
        }
        qsizetype out = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const char raw = data[i];
            if (raw == '\0') {
                m_nulTaken = true;
                m_rawCR = false;
                continue;
            }
            const char b = raw == '\n' && m_outCR && !m_rawCR ? '\r' : raw;
            data[out++] = b;
            m_rawCR = raw == '\r';
            m_outCR = b == '\r';
            if (b == '\r' || b == '\n')
                m_nulTaken = false;
        }
        return out;
    }

    // Splits buf[0, size) into lines and tests them. The buffer begins with the bytes carried
    // from the last round; at the end of the file (atEnd) the rest is the last line. Returns
    // the number of bytes carried into the next round, moved to the front of buf.
    qsizetype Scan(char *buf, qsizetype size, bool atEnd)
    {
        const size_t n = size_t(size);
        PrepareSearch(buf, n);
        const char *cr = static_cast<const char *>(std::memchr(buf, '\r', n));
        const char *lf = static_cast<const char *>(std::memchr(buf, '\n', n));
        size_t pos = 0;
        while (!m_stopped && pos < n) {
            if (cr && size_t(cr - buf) < pos)
                cr = static_cast<const char *>(std::memchr(buf + pos, '\r', n - pos));
            if (lf && size_t(lf - buf) < pos)
                lf = static_cast<const char *>(std::memchr(buf + pos, '\n', n - pos));
            const char *end = !cr ? lf : !lf ? cr : (cr < lf ? cr : lf);
            if (!end)
                break;
            const size_t q = size_t(end - buf);
            const bool prevIsCR = q > 0 ? buf[q - 1] == '\r' : m_prevCR;
            if (!(*end == '\n' && prevIsCR)) { // the LF of a CR LF pair: the CR ended the line
                EndLine(buf, pos, q);
                ++m_lineNo;
            }
            pos = q + 1;
        }
        if (m_stopped)
            return 0;
        m_prevCR = pos == n && n > 0 && buf[n - 1] == '\r';
        if (atEnd) {
            // The last line without a line end; a line of NUL bytes alone is a line too.
            if (pos < n || m_long || m_nulTaken)
                EndLine(buf, pos, n);
            return 0;
        }
        OwnRecentLines();
        return Carry(buf, pos, n);
    }

private:
    struct Recent {
        std::string_view view;
        std::string store;
        bool owned = false;
        bool shortened = false;
        qint64 length = 0;
    };

    static bool Searchable(const QByteArray &term)
    {
        return !term.isEmpty() && !term.contains('\r') && !term.contains('\n');
    }

    static qsizetype ByteOrderMarkLength(const char *data, qsizetype size)
    {
        const QByteArrayView head(data, size);
        if (head.startsWith("\xEF\xBB\xBF"))
            return 3;
        if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
            return 2;
        return 0;
    }

    static void Fold(const std::array<unsigned char, 256> &fold, const char *src, char *dst, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            dst[i] = char(fold[uchar(src[i])]);
    }

    // Folds the buffer as the line test needs it and points the searches at it.
    void PrepareSearch(const char *data, size_t n)
    {
        if (m_scan.lineMatcher) {
            m_data = data; // each line goes to the matcher on its own
            return;
        }
        std::string_view hay(data, n);
        m_perLine = false;
        if (m_legacySearchable) {
            std::string_view legacyHay(data, n);
            if (m_legacyFold) {
                if (m_legacyBuf.size() < n)
                    m_legacyBuf.resize(n);
                Fold(*m_legacyFold, data, m_legacyBuf.data(), n);
                legacyHay = std::string_view(m_legacyBuf.data(), n);
            }
            m_legacySearch.Reset(legacyHay, m_legacyView);
        }
        if (m_scan.ignoreCase && m_searchable && m_splitUtf8Fold) {
            if (m_upperBuf.size() < n)
                m_upperBuf.resize(n);
            FoldUpperUtf8(data, m_upperBuf.data(), n);
            hay = std::string_view(m_upperBuf.data(), n);
        } else if (m_scan.ignoreCase && m_searchable) {
            m_upperBlock = Upper(QByteArrayView(data, qsizetype(n)));
            // An upper-casing that moved bytes: each line is upper-cased on its own.
            m_perLine = m_upperBlock.size() != qsizetype(n);
            hay = std::string_view(m_upperBlock.constData(), size_t(m_upperBlock.size()));
        }
        m_data = data;
        m_search.Reset(hay, m_searchable && !m_perLine ? m_termView : std::string_view());
    }

    // Whether the text occurs in buf[begin, end), in either form.
    bool Holds(size_t begin, size_t end)
    {
        if (m_scan.lineMatcher)
            return m_scan.lineMatcher(QByteArrayView(m_data + begin, qsizetype(end - begin)), nullptr);
        if (m_perLine && m_searchable) {
            if (Upper(QByteArrayView(m_data + begin, qsizetype(end - begin))).contains(m_term))
                return true;
        } else if (m_search.Inside(begin, end)) {
            return true;
        }
        return m_legacySearchable && m_legacySearch.Inside(begin, end);
    }

    // The line buf[begin, end) is complete. When a long line runs into this buffer from
    // before, its kept beginning and its state stand for the bytes before begin.
    void EndLine(const char *buf, size_t begin, size_t end)
    {
        if (m_long) {
            m_long = false;
            const bool found = m_longFound || Holds(begin, end);
            Line({m_longText, true, m_longLength + qint64(end - begin) - m_overlap}, found, true);
            m_overlap = 0;
            return;
        }
        const size_t size = end - begin;
        const size_t kept = std::min(size, size_t(m_lineBytes));
        Line({std::string_view(buf + begin, kept), kept < size, qint64(size)}, Holds(begin, end), false);
    }

    // The unfinished line buf[pos, n) goes into the next round: whole while it is short,
    // else its beginning is kept aside and only the bytes that an occurrence across the
    // edge needs are carried.
    qsizetype Carry(char *buf, size_t pos, size_t n)
    {
        const size_t tail = n - pos;
        if (!m_long && tail <= size_t(m_lineBytes)) {
            std::memmove(buf, buf + pos, tail);
            return qsizetype(tail);
        }
        if (!m_long) {
            m_long = true;
            m_longText.assign(buf + pos, size_t(m_lineBytes));
            m_longFound = false;
            m_longLength = 0;
            m_overlap = 0;
        }
        m_longFound = m_longFound || Holds(pos, n);
        m_longLength += qint64(tail) - m_overlap;
        const size_t overlap = std::min(tail, size_t(std::max<qsizetype>(LongestTerm() - 1, 0)));
        std::memmove(buf, buf + n - overlap, overlap);
        m_overlap = qint64(overlap);
        return qsizetype(overlap);
    }

    // The next read reuses the buffer: keep the recent lines that still point into it.
    void OwnRecentLines()
    {
        for (int i = 0; i < m_recentCount; ++i) {
            Recent &r = m_recent[size_t((m_recentHead + i) % m_n)];
            if (!r.owned) {
                r.store.assign(r.view);
                r.view = r.store;
                r.owned = true;
            }
        }
    }

    bool Listed(qint64 number) const { return m_listed[size_t(number & 15)] == number; }

    // One line with its number m_lineNo. A transient line (the kept beginning of a long
    // line) is copied into the recent lines at once; buffer lines only when the round ends.
    void Line(const TLineRef &line, bool found, bool transient)
    {
        if (m_scan.cancel && *m_scan.cancel) {
            m_stopped = true;
            return;
        }
        const qint64 n = m_lineNo;
        if (found) {
            if (!Listed(n))
                AddFoundLine(n, line, true);
            m_lastFound = n;
        }
        if (m_n > 0) {
            // Append to the recent lines, dropping the oldest beyond N.
            Recent &r = m_recent[size_t((m_recentHead + m_recentCount) % m_n)];
            if (transient) {
                r.store.assign(line.text);
                r.view = r.store;
                r.owned = true;
            } else {
                r.view = line.text;
                r.owned = false;
            }
            r.shortened = line.shortened;
            r.length = line.length;
            if (m_recentCount < m_n)
                ++m_recentCount;
            else
                m_recentHead = (m_recentHead + 1) % m_n;
        }
        if (!found && m_lastFound > 0 && m_n > 0 && n <= m_lastFound + m_n && !Listed(n))
            AddFoundLine(n, line, false);
    }

    // The k-th last of the recent lines (k = 1 is the latest).
    TLineRef RecentFromEnd(int k) const
    {
        const Recent &r = m_recent[size_t((m_recentHead + m_recentCount - k) % m_n)];
        return {r.view, r.shortened, r.length};
    }

    void AddFoundLine(qint64 n, const TLineRef &line, bool withContext)
    {
        if (withContext) {
            // The current line is not among the recent lines yet: the k-th last is n - k.
            for (int k = m_n; k >= 1; --k) {
                if (n - k >= 1 && !Listed(n - k) && k <= m_recentCount)
                    AddFoundLine(n - k, RecentFromEnd(k), false);
            }
        }
        Mark(line.text);
        TFoundLine found;
        found.path = m_path;
        found.number = n;
        found.text = QByteArrayView(line.text.data(), qsizetype(line.text.size()));
        found.occurrences = m_marks;
        found.context = !withContext;
        found.shortened = line.shortened;
        found.length = line.length;
        m_sink.FoundLine(found);
        // Only numbers within N of the current line are ever asked about, so a small ring
        // keyed by the low bits of the number holds the whole answer.
        m_listed[size_t(n & 15)] = n;
    }

    // The occurrences the preview marks in a listed line: the text in any capitalisation,
    // in either form, the leftmost first and the next search after its end.
    void Mark(std::string_view t)
    {
        m_marks.clear();
        if (m_scan.lineMatcher) {
            m_scan.lineMatcher(QByteArrayView(t.data(), qsizetype(t.size())), &m_marks);
            return;
        }
        const bool plain = Searchable(m_markTerm), legacy = Searchable(m_markLegacyTerm);
        if (!plain && !legacy)
            return;
        std::string_view hay = t, legacyHay = t;
        if (plain) {
            if (m_markUtf8Fold) {
                m_markBuf.resize(t.size());
                FoldUpperUtf8(t.data(), m_markBuf.data(), t.size());
                hay = m_markBuf;
            } else {
                const QByteArray upper = Upper(QByteArrayView(t.data(), qsizetype(t.size())));
                if (upper.size() == qsizetype(t.size())) {
                    m_markBuf.assign(upper.constData(), size_t(upper.size()));
                    hay = m_markBuf;
                }
            }
        }
        if (legacy && m_markLegacyFold) {
            m_markLegacyBuf.resize(t.size());
            Fold(*m_markLegacyFold, t.data(), m_markLegacyBuf.data(), t.size());
            legacyHay = m_markLegacyBuf;
        }
        const std::string_view term(m_markTerm.constData(), size_t(m_markTerm.size()));
        const std::string_view legacyTerm(m_markLegacyTerm.constData(), size_t(m_markLegacyTerm.size()));
        constexpr size_t none = std::string_view::npos;
        for (size_t at = 0; at < t.size();) {
            const size_t a = plain ? hay.find(term, at) : none;
            const size_t b = legacy ? legacyHay.find(legacyTerm, at) : none;
            if (a == none && b == none)
                break;
            const bool takeA = a != none && (b == none || a <= b);
            const size_t start = takeA ? a : b;
            const size_t end = start + (takeA ? term.size() : legacyTerm.size());
            m_marks.push_back({qsizetype(start), qsizetype(end)});
            at = end;
        }
    }

    QByteArrayView m_path;
    TFoundLinesScan m_scan;
    qsizetype m_lineBytes = maxFoundLineBytes;
    TFoundLineSink &m_sink;
    int m_n = 0;
    QByteArray m_term;
    std::string_view m_termView;
    bool m_searchable = false;
    bool m_stopped = false;
    bool m_prevCR = false;
    // Take's state across reads: the last byte read was CR, the last byte kept was CR, a
    // NUL byte was read since the last line end.
    bool m_rawCR = false, m_outCR = false, m_nulTaken = false;
    qint64 m_lineNo = 1;
    qint64 m_lastFound = 0;
    std::array<qint64, 16> m_listed{};
    std::array<Recent, 10> m_recent;
    int m_recentHead = 0, m_recentCount = 0;
    const char *m_data = nullptr;
    bool m_perLine = false;
    QByteArray m_upperBlock;
    std::string m_upperBuf;
    bool m_splitUtf8Fold = false;

    // The scan's upper-casing, or the one of its text page.
    QByteArray Upper(QByteArrayView text) const
    {
        return m_scan.upper ? m_scan.upper(text) : UpperCaseAnsi(text, m_scan.encodings);
    }
    TBlockSearch m_search;
    QByteArray m_legacyTerm;
    std::string_view m_legacyView;
    bool m_legacySearchable = false;
    const std::array<unsigned char, 256> *m_legacyFold = nullptr;
    std::string m_legacyBuf;
    TBlockSearch m_legacySearch;
    bool m_atFileStart = true;
    // A line longer than maxFoundLineBytes that runs on past the buffer: its kept beginning,
    // whether it holds the text so far, its bytes so far, and how many of its last bytes
    // were carried again at the front of the buffer.
    bool m_long = false;
    std::string m_longText;
    bool m_longFound = false;
    qint64 m_longLength = 0;
    qint64 m_overlap = 0;
    // Marking.
    bool m_markUtf8Fold = false;
    QByteArray m_markTerm, m_markLegacyTerm;
    const std::array<unsigned char, 256> *m_markLegacyFold = nullptr;
    std::string m_markBuf, m_markLegacyBuf;
    std::vector<TTextRange> m_marks;
};

class TListSink : public TFoundLineSink {
public:
    QByteArrayList lines;
    void FoundLine(const TFoundLine &line) override { lines.append(FormatFoundLine(line.number, line.text)); }
};

QString ErrnoText(int error) { return SystemErrorText(error); }

// UTF-16 read in pieces, turned into UTF-8: a byte or a high surrogate at the end of a piece
// waits for the next one; a surrogate without its partner becomes U+FFFD.
class TUtf16ToUtf8 {
public:
    explicit TUtf16ToUtf8(bool bigEndian) : m_bigEndian(bigEndian) {}

    void Convert(const char *data, qsizetype n, std::string &out)
    {
        for (qsizetype i = 0; i < n; ++i) {
            if (m_odd < 0) {
                m_odd = uchar(data[i]);
                continue;
            }
            const unsigned b = uchar(data[i]);
            const char16_t unit = char16_t(m_bigEndian ? (unsigned(m_odd) << 8 | b) : (b << 8 | unsigned(m_odd)));
            m_odd = -1;
            Unit(unit, out);
        }
    }
    void Finish(std::string &out)
    {
        if (m_high || m_odd >= 0)
            Append(0xFFFD, out);
        m_high = 0;
        m_odd = -1;
    }

private:
    void Unit(char16_t u, std::string &out)
    {
        if (m_high) {
            const char16_t high = m_high;
            m_high = 0;
            if (QChar::isLowSurrogate(u)) {
                Append(QChar::surrogateToUcs4(high, u), out);
                return;
            }
            Append(0xFFFD, out);
        }
        if (QChar::isHighSurrogate(u))
            m_high = u;
        else
            Append(QChar::isLowSurrogate(u) ? char32_t(0xFFFD) : char32_t(u), out);
    }
    static void Append(char32_t c, std::string &out)
    {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    bool m_bigEndian;
    int m_odd = -1;
    char16_t m_high = 0;
};

} // namespace

QByteArray FormatFoundLine(qint64 number, QByteArrayView text)
{
    std::string out;
    AppendNumber(out, number);
    out.append(": ");
    out.append(text.data(), size_t(text.size()));
    return QByteArray(out.data(), qsizetype(out.size()));
}

QByteArray FoundLinePrefix(qint64 number) { return FormatFoundLine(number, {}); }

bool CollectFoundLines(const QByteArray &path, const TFoundLinesScan &scan, TFoundLineSink &sink)
{
    const QString shownPath = QFile::decodeName(path);
    qint64 fileSize = 0;
    QString error;
    const int fd = OpenRegularFile(AT_FDCWD, path.constData(), path, fileSize, error);
    if (fd < 0) {
        WriteLog(llError, error);
        return false;
    }
    const bool ok = CollectFoundLines(path, fileSize, [&](char *buffer, qint64 count) -> qint64 {
        for (;;) {
            const ssize_t r = ::read(fd, buffer, size_t(count));
            if (r >= 0)
                return r;
            if (errno != EINTR) {
                WriteLog(llError, QStringLiteral("Fehler beim Lesen der Datei \"%1\". %2").arg(shownPath, ErrnoText(errno)));
                return -1;
            }
        }
    }, scan, sink);
    ::close(fd);
    return ok;
}

bool CollectFoundLines(const QByteArray &path, qint64 size, const TFoundLinesRead &read, const TFoundLinesScan &scan,
                       TFoundLineSink &sink)
{
    // An unknown size reads to the end of the data, in blocks of the largest size.
    const qint64 fileSize = size >= 0 ? size : std::numeric_limits<qint64>::max();
    TScanner scanner(path, scan, sink);
    const qsizetype blockSize =
        std::max<qsizetype>(scan.readSize > 0 ? scan.readSize : FoundLinesBlockSize(fileSize, scanner.TermLength()), 1);
    // The buffer grows only as far as the bytes carried over need it.
    std::vector<char> buffer(static_cast<size_t>(blockSize));
    qsizetype carried = 0;
    qint64 position = 0;
    bool ok = true;
    std::unique_ptr<TUtf16ToUtf8> utf16; // a file that tells it is UTF-16, under "Automatisch"
    std::string wide;
    while (position < fileSize && !scanner.Stopped()) {
        if (buffer.size() < size_t(carried + blockSize))
            buffer.resize(size_t(carried + blockSize));
        // A block is one full read of the block size, short only at the end of the file.
        qsizetype got = 0;
        char *target = buffer.data() + carried;
        while (got < blockSize) {
            const qint64 r = read(target + got, blockSize - got);
            if (r < 0) {
                ok = false;
                break;
            }
            if (r == 0)
                break;
            got += qsizetype(r);
        }
        position += got;
        const bool atEnd = !ok || got == 0 || position >= fileSize;
        if (scan.autoEncoding && position == got && got > 0) {
            const TStreamEncoding told = DetectEncoding(QByteArrayView(target, got)).encoding;
            if (told == EncodingUtf16LE || told == EncodingUtf16BE)
                utf16 = std::make_unique<TUtf16ToUtf8>(told == EncodingUtf16BE);
        }
        if (utf16) {
            // The UTF-8 of the piece takes the place of its bytes (the buffer grows for it).
            wide.clear();
            utf16->Convert(target, got, wide);
            if (atEnd)
                utf16->Finish(wide);
            if (buffer.size() < size_t(carried) + wide.size())
                buffer.resize(size_t(carried) + wide.size());
            target = buffer.data() + carried;
            std::memcpy(target, wide.data(), wide.size());
            got = qsizetype(wide.size());
        }
        const qsizetype taken = got > 0 ? scanner.Take(target, got) : 0;
        carried = scanner.Scan(buffer.data(), carried + taken, atEnd);
        if (atEnd)
            break;
        // Cancel between blocks too: one large file must not hold the window up.
        if ((scan.cancel && *scan.cancel) || (scan.cancelled && scan.cancelled()))
            scanner.Stop();
    }
    return ok;
}

QByteArrayList CollectFoundLines(const QByteArray &path, const TFoundLinesScan &scan)
{
    TListSink sink;
    CollectFoundLines(path, scan, sink);
    return sink.lines;
}

TFoundLinesScan FoundLinesScanFor(const QString &lastTerm, bool lastIgnoreCase, int context,
                                  const TEncodingContext &encodings, const bool *cancel)
{
    TFoundLinesScan scan;
    scan.encodings = encodings;
    scan.term = ToAnsi(lastTerm, encodings);
    const bool plainAscii =
        std::all_of(lastTerm.begin(), lastTerm.end(), [](QChar ch) { return ch.unicode() < 0x80; });
    if (!plainAscii && encodings.LegacyFormActive()) {
        // Only a text the legacy page can write has a form in it.
        const int page = encodings.legacyPage;
        QString back;
        const QByteArray legacy = PlatformEncode(page, lastTerm);
        if (PlatformDecode(page, legacy, back) && back == lastTerm) {
            scan.legacyTerm = legacy;
            scan.legacyPage = page;
        }
    }
    scan.ignoreCase = lastIgnoreCase;
    scan.context = context;
    scan.cancel = cancel;
    return scan;
}

namespace {

// Where byte offsets of a line (the cuts, in rising order) fall in its shown text: the
// UTF-16 position of each, or -1 where a cut falls inside a shown character. The decoding
// reports each piece of the line it turns into text, left to right.
class TCutMap {
public:
    explicit TCutMap(std::vector<qsizetype> cuts) : m_cuts(std::move(cuts)), m_at(m_cuts.size(), -1) {}

    // Bytes [from, to) became text of one unit a byte, from position textFrom on.
    void OneToOne(qsizetype from, qsizetype to, qsizetype textFrom)
    {
        for (; m_next < m_cuts.size() && m_cuts[m_next] < to; ++m_next)
            m_at[m_next] = textFrom + (m_cuts[m_next] - from);
    }
    // Bytes [from, to) became one character (or characters not to be parted) at textFrom.
    void Whole(qsizetype from, qsizetype to, qsizetype textFrom)
    {
        for (; m_next < m_cuts.size() && m_cuts[m_next] < to; ++m_next)
            m_at[m_next] = m_cuts[m_next] == from ? textFrom : -1;
    }
    // Bytes [from, to) of line became text (placed at textFrom) through decode: a cut inside
    // them falls where the decoded bytes before it end, when that is the start of text.
    template <class Decode>
    void Decoded(QByteArrayView line, qsizetype from, qsizetype to, QStringView text, qsizetype textFrom,
                 Decode &&decode)
    {
        for (; m_next < m_cuts.size() && m_cuts[m_next] < to; ++m_next) {
            const qsizetype cut = m_cuts[m_next];
            if (cut == from) {
                m_at[m_next] = textFrom;
                continue;
            }
            const QString before = decode(line.sliced(from, cut - from));
            m_at[m_next] = text.startsWith(before) ? textFrom + before.size() : -1;
        }
    }
    void End(qsizetype size, qsizetype textSize)
    {
        for (; m_next < m_cuts.size(); ++m_next)
            m_at[m_next] = m_cuts[m_next] == size ? textSize : -1;
    }
    // The position of a cut.
    qsizetype At(qsizetype cut) const
    {
        const auto it = std::lower_bound(m_cuts.begin(), m_cuts.end(), cut);
        return it != m_cuts.end() && *it == cut ? m_at[size_t(it - m_cuts.begin())] : -1;
    }

private:
    std::vector<qsizetype> m_cuts;
    std::vector<qsizetype> m_at;
    size_t m_next = 0;
};

// Bytes of a legacy page read through the platform's converter (a page of several bytes a
// character), with the control characters 0x80-0x9F standing for undefined bytes.
QString DecodeLegacyRun(int page, QByteArrayView run)
{
    QString text;
    if (!PlatformDecode(page, run, text))
        text = QString(run.size(), QChar::ReplacementCharacter);
    for (QChar &ch : text)
        if (ch.unicode() >= 0x80 && ch.unicode() <= 0x9F)
            ch = QChar::ReplacementCharacter;
    return text;
}

QString DecodeLine(QByteArrayView line, const TEncodingContext &encodings, TCutMap *map)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(line.data());
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && s[i] < 0x80)
        ++i;
    if (i == n) {
        // ASCII reads the same in every ANSI page
        if (map) {
            map->OneToOne(0, n, 0);
            map->End(n, n);
        }
        return QString::fromLatin1(line);
    }
    if (encodings.textPage != CpUtf8) {
        QString out = DecodeBlock(line, EncodingAnsi, encodings);
        if (map) {
            map->Decoded(line, 0, n, out, 0,
                         [&](QByteArrayView bytes) { return DecodeBlock(bytes, EncodingAnsi, encodings); });
            map->End(n, out.size());
        }
        return out;
    }
    const bool legacy = encodings.LegacyFormActive();
    const int page = encodings.legacyPage;
    const std::array<char16_t, 256> *table = legacy ? SingleByteTable(page) : nullptr;
    QString out = QString::fromLatin1(line.first(i));
    out.reserve(n);
    if (map)
        map->OneToOne(0, i, 0);
    qsizetype runStart = -1; // bytes of no UTF-8 sequence, read in the legacy page together
    auto flushRun = [&](qsizetype end) {
        if (runStart < 0)
            return;
        const QByteArrayView run = line.sliced(runStart, end - runStart);
        const qsizetype textFrom = out.size();
        if (table) {
            // The control characters 0x80-0x9F stand for bytes the page leaves undefined.
            for (char b : run) {
                const char16_t ch = (*table)[uchar(b)];
                out.append(ch >= 0x80 && ch <= 0x9F ? QChar(QChar::ReplacementCharacter) : QChar(ch));
            }
            if (map)
                map->OneToOne(runStart, end, textFrom);
        } else if (legacy) {
            const QString text = DecodeLegacyRun(page, run);
            out += text;
            if (map)
                map->Decoded(line, runStart, end, text, textFrom,
                             [page](QByteArrayView bytes) { return DecodeLegacyRun(page, bytes); });
        } else {
            out += QString(run.size(), QChar::ReplacementCharacter);
            if (map)
                map->OneToOne(runStart, end, textFrom);
        }
        runStart = -1;
    };
    while (i < n) {
        const qsizetype len = Utf8SequenceLength(s + i, n - i);
        if (len == 0) {
            if (runStart < 0)
                runStart = i;
            ++i;
            continue;
        }
        flushRun(i);
        if (map)
            map->Whole(i, i + len, out.size());
        if (len == 1)
            out += QChar(s[i]);
        else
            out += QString::fromUtf8(line.sliced(i, len));
        i += len;
    }
    flushRun(n);
    if (map)
        map->End(n, out.size());
    return out;
}

} // namespace

QString FoundLineText(QByteArrayView line, const TEncodingContext &encodings)
{
    return DecodeLine(line, encodings, nullptr);
}

TShownLine ShownFoundLine(const TFoundLine &line, const TEncodingContext &encodings)
{
    TShownLine shown;
    shown.shortened = line.shortened;
    if (line.occurrences.empty()) {
        shown.text = DecodeLine(line.text, encodings, nullptr);
    } else {
        std::vector<qsizetype> cuts;
        cuts.reserve(line.occurrences.size() * 2);
        for (const TTextRange &r : line.occurrences) {
            if (cuts.empty() || cuts.back() != r.begin)
                cuts.push_back(r.begin);
            cuts.push_back(r.end);
        }
        TCutMap map(std::move(cuts));
        shown.text = DecodeLine(line.text, encodings, &map);
        shown.occurrences.reserve(line.occurrences.size());
        for (const TTextRange &r : line.occurrences) {
            const qsizetype begin = map.At(r.begin), end = map.At(r.end);
            if (begin >= 0 && end > begin)
                shown.occurrences.push_back({begin, end});
        }
    }
    shown.length = shown.text.size() + (line.shortened ? line.length - line.text.size() : 0);
    return shown;
}

bool ShownAsIsInUtf8(QByteArrayView line, const TEncodingContext &encodings)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(line.data());
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && s[i] < 0x80)
        ++i;
    if (i == n)
        return true;
    if (encodings.textPage != CpUtf8)
        return false;
    while (i < n) {
        const qsizetype len = Utf8SequenceLength(s + i, n - i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

QByteArray FoundLinePagePrefix(int page)
{
    return page > 0 ? "Seite " + QByteArray::number(page) + ", " : QByteArray();
}
