#include "preview/FoundLines.h"
#include "platform/RegularFile.h"

#include "content/Encodings.h"
#include "platform/CodePages.h"
#include "support/Log.h"
#include "support/Utf8.h"
#include "support/SystemError.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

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

// Where the next occurrence of the term lies in a block of bytes (plain or upper-cased).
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
    // rising order; each byte of the block is searched at most once.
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

class TScanner {
public:
    TScanner(const TFoundLinesScan &scan, TFoundLineSink &sink) : m_scan(scan), m_sink(sink)
    {
        m_n = scan.context < 0 ? 0 : scan.context > 10 ? 10 : scan.context;
        if (!m_scan.upper)
            m_splitUtf8Fold = scan.ignoreCase && SplitUtf8FoldUsable(scan.encodings);
        m_term = scan.term;
        if (scan.ignoreCase)
            m_term = Upper(m_term);
        // A line never holds a line end, so a term with one is never found; an empty term
        // is never found either.
        m_searchable = !m_term.isEmpty() && !m_term.contains('\r') && !m_term.contains('\n');
        m_termView = std::string_view(m_term.constData(), size_t(m_term.size()));
        m_legacyTerm = scan.legacyTerm;
        if (!m_legacyTerm.isEmpty() && scan.ignoreCase) {
            m_legacyFold = SingleBytePageFold(scan.legacyPage, true);
            if (m_legacyFold)
                FoldLegacy(m_legacyTerm.constData(), m_legacyTerm.data(), size_t(m_legacyTerm.size()));
        }
        m_legacySearchable =
            !m_legacyTerm.isEmpty() && !m_legacyTerm.contains('\r') && !m_legacyTerm.contains('\n');
        m_legacyView = std::string_view(m_legacyTerm.constData(), size_t(m_legacyTerm.size()));
    }

    bool Stopped() const { return m_stopped; }
    void Stop() { m_stopped = true; }
    qsizetype TermLength() const { return m_term.size(); }
    // The longer of the two forms: what the overlap of line pieces must hold.
    qsizetype LongestTerm() const { return std::max(m_term.size(), m_legacyTerm.size()); }

    void Block(const char *data, qsizetype size)
    {
        if (m_atFileStart) {
            m_atFileStart = false;
            // A byte-order mark says how the file is written; it is no text of line 1.
            const qsizetype mark = ByteOrderMarkLength(data, size);
            data += mark;
            size -= mark;
            if (size == 0)
                return;
        }
        if (std::memchr(data, 0, size_t(size)))
            SlowBlock(data, size);
        else
            FastBlock(data, size);
        // The next read reuses the buffer: keep the recent lines that still point into it.
        for (int i = 0; i < m_recentCount; ++i) {
            Recent &r = m_recent[size_t(i)];
            if (!r.owned) {
                r.store.assign(r.view);
                r.view = r.store;
                r.owned = true;
            }
        }
    }

private:
    struct Recent {
        std::string_view view;
        std::string store;
        bool owned = false;
    };

    static qsizetype ByteOrderMarkLength(const char *data, qsizetype size)
    {
        const QByteArrayView head(data, size);
        if (head.startsWith("\xEF\xBB\xBF"))
            return 3;
        if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
            return 2;
        return 0;
    }

    void FoldLegacy(const char *src, char *dst, size_t n) const
    {
        const auto &fold = *m_legacyFold;
        for (size_t i = 0; i < n; ++i)
            dst[i] = char(fold[uchar(src[i])]);
    }

    // Whether an occurrence of the legacy form lies within the line [begin, end) of the block.
    bool LegacyInside(size_t begin, size_t end)
    {
        return m_legacySearchable && m_legacySearch.Inside(begin, end);
    }

    // A block without NUL bytes: every line is a range of the block, and the line end
    // bytes are the only separators.
    void FastBlock(const char *data, qsizetype size)
    {
        const size_t n = size_t(size);
        std::string_view hay(data, n);
        if (m_legacySearchable) {
            std::string_view legacyHay(data, n);
            if (m_legacyFold) {
                if (m_legacyBuf.size() < n)
                    m_legacyBuf.resize(n);
                FoldLegacy(data, m_legacyBuf.data(), n);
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
            m_upperBlock = Upper(QByteArrayView(data, size));
            if (m_upperBlock.size() != size)
                return SlowBlock(data, size); // an upper-casing that moved bytes: line by line
            hay = std::string_view(m_upperBlock.constData(), n);
        }
        m_search.Reset(hay, m_searchable ? m_termView : std::string_view());

        const char *cr = static_cast<const char *>(std::memchr(data, '\r', n));
        const char *lf = static_cast<const char *>(std::memchr(data, '\n', n));
        size_t pos = 0;
        while (!m_stopped) {
            if (cr && size_t(cr - data) < pos)
                cr = static_cast<const char *>(std::memchr(data + pos, '\r', n - pos));
            if (lf && size_t(lf - data) < pos)
                lf = static_cast<const char *>(std::memchr(data + pos, '\n', n - pos));
            const char *end = !cr ? lf : !lf ? cr : (cr < lf ? cr : lf);
            if (!end) {
                // The rest of the block ends the line when it holds at least one byte.
                if (pos < n)
                    Line(std::string_view(data + pos, n - pos), m_search.Inside(pos, n) || LegacyInside(pos, n),
                         false);
                m_prevCR = false;
                return;
            }
            const size_t q = size_t(end - data);
            const bool prevIsCR = q > 0 ? data[q - 1] == '\r' : m_prevCR;
            if (*end == '\n' && prevIsCR) {
                pos = q + 1; // the LF of a CR LF pair: the CR already ended the line
            } else {
                Line(std::string_view(data + pos, q - pos), m_search.Inside(pos, q) || LegacyInside(pos, q), false);
                ++m_lineNo;
                pos = q + 1;
            }
            if (pos == n) {
                m_prevCR = data[n - 1] == '\r';
                return;
            }
        }
    }

    // A block with NUL bytes: byte by byte, NULs dropped (they still count as taken bytes
    // and part the bytes of a CR LF pair).
    void SlowBlock(const char *data, qsizetype size)
    {
        bool taken = false;
        m_lineBuf.clear();
        for (qsizetype i = 0; i < size && !m_stopped; ++i) {
            const char b = data[i];
            if (b == '\r' || (b == '\n' && !m_prevCR)) {
                EmitBuffered();
                ++m_lineNo;
                taken = false;
                m_prevCR = b == '\r';
                continue;
            }
            m_prevCR = false;
            if (b == '\n')
                continue;
            taken = true;
            if (b != '\0')
                m_lineBuf.push_back(b);
        }
        if (taken && !m_stopped)
            EmitBuffered();
    }

    void EmitBuffered()
    {
        bool found = false;
        if (m_searchable) {
            std::string_view hay(m_lineBuf);
            QByteArray upper;
            if (m_scan.ignoreCase) {
                upper = Upper(QByteArrayView(m_lineBuf.data(), qsizetype(m_lineBuf.size())));
                hay = std::string_view(upper.constData(), size_t(upper.size()));
            }
            found = hay.find(m_termView) != std::string_view::npos;
        }
        if (!found && m_legacySearchable) {
            std::string folded;
            std::string_view hay(m_lineBuf);
            if (m_legacyFold) {
                folded.resize(m_lineBuf.size());
                FoldLegacy(m_lineBuf.data(), folded.data(), folded.size());
                hay = folded;
            }
            found = hay.find(m_legacyView) != std::string_view::npos;
        }
        Line(m_lineBuf, found, true);
        m_lineBuf.clear();
    }

    bool Listed(qint64 number) const { return m_listed[size_t(number & 15)] == number; }

    // One line with its number m_lineNo. Transient lines (built in m_lineBuf) are copied
    // into the recent lines at once; block lines only when the block is done.
    void Line(std::string_view t, bool found, bool transient)
    {
        if (m_scan.cancel && *m_scan.cancel) {
            m_stopped = true;
            return;
        }
        const qint64 n = m_lineNo;
        if (found) {
            if (!Listed(n))
                AddFoundLine(n, t, true);
            m_lastFound = n;
        }
        if (m_n > 0) {
            // Append to the recent lines, dropping the oldest beyond N.
            Recent &r = m_recent[size_t((m_recentHead + m_recentCount) % m_n)];
            if (transient) {
                r.store.assign(t);
                r.view = r.store;
                r.owned = true;
            } else {
                r.view = t;
                r.owned = false;
            }
            if (m_recentCount < m_n)
                ++m_recentCount;
            else
                m_recentHead = (m_recentHead + 1) % m_n;
        }
        // A further piece of a line that is listed already is no context line of its own:
        // otherwise one long line would list every block it spans.
        if (!found && m_lastFound > 0 && m_n > 0 && n <= m_lastFound + m_n && !Listed(n))
            AddFoundLine(n, t, false);
    }

    // The k-th last of the recent lines (k = 1 is the latest).
    std::string_view RecentFromEnd(int k) const
    {
        return m_recent[size_t((m_recentHead + m_recentCount - k) % m_n)].view;
    }

    void AddFoundLine(qint64 n, std::string_view t, bool withContext)
    {
        if (withContext) {
            // The current line is not among the recent lines yet: the k-th last is n - k.
            for (int k = m_n; k >= 1; --k) {
                if (n - k >= 1 && !Listed(n - k) && k <= m_recentCount)
                    AddFoundLine(n - k, RecentFromEnd(k), false);
            }
        }
        m_out.clear();
        AppendNumber(m_out, n);
        m_out.append(": ");
        m_out.append(t);
        m_sink.FoundLine(QByteArrayView(m_out.data(), qsizetype(m_out.size())));
        // Only numbers within N of the current line are ever asked about, so a small ring
        // keyed by the low bits of the number holds the whole answer.
        m_listed[size_t(n & 15)] = n;
    }

    TFoundLinesScan m_scan;
    TFoundLineSink &m_sink;
    int m_n = 0;
    QByteArray m_term;
    std::string_view m_termView;
    bool m_searchable = false;
    bool m_stopped = false;
    bool m_prevCR = false;
    qint64 m_lineNo = 1;
    qint64 m_lastFound = 0;
    std::array<qint64, 16> m_listed{};
    std::array<Recent, 10> m_recent;
    int m_recentHead = 0, m_recentCount = 0;
    std::string m_lineBuf;
    std::string m_out;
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
};

class TListSink : public TFoundLineSink {
public:
    QByteArrayList lines;
    void FoundLine(QByteArrayView formatted) override { lines.append(formatted.toByteArray()); }
};

QString ErrnoText(int error) { return SystemErrorText(error); }

} // namespace

QByteArray FormatFoundLine(qint64 number, QByteArrayView text)
{
    std::string out;
    AppendNumber(out, number);
    out.append(": ");
    out.append(text.data(), size_t(text.size()));
    return QByteArray(out.data(), qsizetype(out.size()));
}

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
    TScanner scanner(scan, sink);
    const qsizetype blockSize = FoundLinesBlockSize(fileSize, scanner.TermLength());
    // A term longer than the largest block: the pieces of a line overlap by the term's
    // length less one byte, so no occurrence is cut in two.
    const qsizetype longest = scanner.LongestTerm();
    const qsizetype overlap = longest > maxFoundLinesBlock ? longest - 1 : 0;
    std::string buffer(size_t(std::max<qsizetype>(blockSize, 1) + overlap), '\0');
    qsizetype carried = 0;
    qint64 position = 0;
    bool ok = true;
    while (position < fileSize && !scanner.Stopped()) {
        // A block is one full read of the block size, short only at the end of the file.
        qsizetype got = 0;
        char *target = buffer.data() + carried;
        while (got < blockSize) {
            const ssize_t r = ::read(fd, target + got, size_t(blockSize - got));
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                WriteLog(llError, QStringLiteral("Fehler beim Lesen der Datei \"%1\". %2").arg(shownPath, ErrnoText(errno)));
                ok = false;
                break;
            }
            if (r == 0)
                break;
            got += r;
        }
        if (got > 0)
            scanner.Block(buffer.data(), carried + got);
        if (!ok || got == 0)
            break;
        position += got;
        // Cancel between blocks too: one large file must not hold the window up.
        if ((scan.cancel && *scan.cancel) || (scan.cancelled && scan.cancelled()))
            scanner.Stop();
        const qsizetype total = carried + got;
        carried = 0;
        if (overlap > 0) {
            // The end of a line piece that runs on into the next block goes with it.
            const char *data = buffer.data();
            qsizetype pieceStart = total;
            while (pieceStart > 0 && data[pieceStart - 1] != '\r' && data[pieceStart - 1] != '\n')
                --pieceStart;
            const qsizetype keep = std::min(overlap, total - pieceStart);
            std::memmove(buffer.data(), data + total - keep, size_t(keep));
            carried = keep;
        }
    }
    ::close(fd);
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

QString FoundLineText(QByteArrayView line, const TEncodingContext &encodings)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(line.data());
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && s[i] < 0x80)
        ++i;
    if (i == n)
        return QString::fromLatin1(line); // ASCII reads the same in every ANSI page
    if (encodings.textPage != CpUtf8)
        return DecodeBlock(line, EncodingAnsi, encodings);
    const bool legacy = encodings.LegacyFormActive();
    const int page = encodings.legacyPage;
    const std::array<char16_t, 256> *table = legacy ? SingleByteTable(page) : nullptr;
    QString out = QString::fromLatin1(line.first(i));
    out.reserve(n);
    qsizetype runStart = -1; // bytes of no UTF-8 sequence, read in the legacy page together
    auto flushRun = [&](qsizetype end) {
        if (runStart < 0)
            return;
        const QByteArrayView run = line.sliced(runStart, end - runStart);
        QString text;
        if (table) {
            for (char b : run)
                text.append(QChar((*table)[uchar(b)]));
        } else if (!legacy || !PlatformDecode(page, run, text)) {
            text = QString(run.size(), QChar::ReplacementCharacter);
        }
        // The control characters 0x80-0x9F stand for bytes the page leaves undefined.
        for (QChar &ch : text)
            if (ch.unicode() >= 0x80 && ch.unicode() <= 0x9F)
                ch = QChar::ReplacementCharacter;
        out += text;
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
        out += QString::fromUtf8(line.sliced(i, len));
        i += len;
    }
    flushRun(n);
    return out;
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

qsizetype CountOccurrences(QStringView line, QStringView term)
{
    qsizetype count = 0;
    ForEachOccurrence(line, term, [&](qsizetype) { ++count; });
    return count;
}
