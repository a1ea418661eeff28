#include "preview/FoundLines.h"

#include "content/EncodingDetection.h"
#include "platform/RegularFile.h"

#include "content/Encodings.h"
#include "content/LineEnds.h"
#include "content/LiteralScan.h"
#include "content/RegexMatcher.h"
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
#include <limits>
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

// Where the next occurrence of the text lies in a buffer of bytes.
class TBlockSearch {
public:
    void Reset(const TLiteralScan *scan, const char *data, size_t n)
    {
        m_scan = scan && !scan->IsEmpty() ? scan : nullptr;
        m_data = data;
        m_n = n;
        m_next = -1;
        m_length = 0;
        m_valid = false;
    }
    // The start of the leftmost occurrence that begins at or after begin, or -1. Asked in
    // rising order; each byte of the buffer is searched at most once.
    qsizetype NextFrom(size_t begin)
    {
        if (!m_scan)
            return -1;
        if (!m_valid || (m_next >= 0 && size_t(m_next) < begin)) {
            m_next = m_scan->Find(m_data, qsizetype(m_n), qsizetype(begin), m_length);
            m_valid = true;
        }
        return m_next;
    }
    // Whether an occurrence lies completely inside [begin, end).
    bool Inside(size_t begin, size_t end)
    {
        const qsizetype next = NextFrom(begin);
        return next >= 0 && size_t(next + m_length) <= end;
    }

private:
    const TLiteralScan *m_scan = nullptr;
    const char *m_data = nullptr;
    size_t m_n = 0;
    qsizetype m_next = -1;
    qsizetype m_length = 0;
    bool m_valid = false;
};

// A line as far as the scan keeps it: its text (all of it, or the first maxFoundLineBytes)
// and its whole length.
struct TLineRef {
    std::string_view text;
    bool shortened = false;
    qint64 length = 0;
};

// The text made ready once for every file of a reader: the line test and the marks, in the
// forms "ANSI" reads, and (made when a file first needs them) in UTF-8 alone, for files that
// are turned into UTF-8 as they are read.
struct TPreparedText {
    TLiteralScan find;
    TLiteralScan mark;
    TLiteralScan utf8Find;
    TLiteralScan utf8Mark;
    bool utf8Made = false;
};

// A line never holds a line end, so a text with one is never found; an empty text is never
// found either.
bool Searchable(const QString &text)
{
    return !text.isEmpty() && !text.contains(u'\r') && !text.contains(u'\n');
}

// The stream of a file's lines. The reader hands in the bytes it read (Take cleans them in
// place), then the buffer that begins with the bytes carried from the last round (Scan
// splits it into lines, tests them and says how many bytes at its end are carried on).
//
// Lines are only looked at one by one where it matters: around an occurrence (the found line
// and its N lines after). Everywhere else the text is searched in the whole buffer first,
// and the lines before an occurrence are only counted, and the last N of them kept, as the
// recent lines.
class TScanner {
public:
    TScanner(const QByteArray &path, const TFoundLinesScan &scan, TPreparedText &prepared, TFoundLineSink &sink)
        : m_path(path), m_scan(scan), m_prepared(prepared), m_sink(sink)
    {
        m_n = scan.context < 0 ? 0 : scan.context > 10 ? 10 : scan.context;
        m_lineBytes = scan.lineBytes > 0 ? scan.lineBytes : maxFoundLineBytes;
        m_find = &prepared.find;
        m_mark = &prepared.mark;
    }

    // The file is read as UTF-8 converted from its encoding: the text has no legacy form in it.
    void ReadAsUtf8()
    {
        if (m_find->IsEmpty() || m_scan.encodings.legacyPage == CpUtf8)
            return;
        if (!m_prepared.utf8Made) {
            TEncodingContext utf8Only = m_scan.encodings;
            utf8Only.legacyPage = CpUtf8;
            m_prepared.utf8Find = TLiteralScan(m_scan.text, !m_scan.ignoreCase, utf8Only);
            m_prepared.utf8Mark = TLiteralScan(m_scan.text, false, utf8Only);
            m_prepared.utf8Made = true;
        }
        m_find = &m_prepared.utf8Find;
        m_mark = &m_prepared.utf8Mark;
    }

    bool Stopped() const { return m_stopped; }
    void Stop() { m_stopped = true; }
    // The longest occurrence: what the overlap of a long line's pieces must hold.
    qsizetype LongestTerm() const { return m_find->MaxLength(); }
    // A pattern is matched on whole lines, however long (up to kMaxRegexLine).
    bool WholeLines() const { return bool(m_scan.lineMatcher); }

    // Takes newly read bytes: the byte-order mark at the start of the file goes. Returns the
    // number of bytes left. NUL bytes stay: a line is tested as the content test reads it
    // (they are only left out of the text a listed line shows).
    qsizetype Take(char *data, qsizetype size)
    {
        if (m_atFileStart) {
            m_atFileStart = false;
            // A byte-order mark says how the file is written; it is no text of line 1.
            const qsizetype mark = ByteOrderMarkLength(data, size);
            if (mark > 0) {
                std::memmove(data, data + mark, size_t(size - mark));
                size -= mark;
            }
        }
        return size;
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
        const char *lastCr = cr ? static_cast<const char *>(memrchr(buf, '\r', n)) : nullptr;
        const char *lastLf = lf ? static_cast<const char *>(memrchr(buf, '\n', n)) : nullptr;
        m_round = {cr ? cr - buf : -1, lf ? lf - buf : -1, lastCr ? lastCr - buf : -1, lastLf ? lastLf - buf : -1};
        size_t pos = 0;
        while (!m_stopped && pos < n) {
            if (CanSkip()) {
                pos = SkipLines(buf, pos, n);
                if (pos >= n)
                    break;
            }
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
            if (pos < n || m_long)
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

    // The first and last CR and LF of the round's buffer (-1: none), which spare the searches
    // for line ends in parts of the buffer that cannot hold one.
    struct TRoundEnds {
        qsizetype firstCr = -1, firstLf = -1, lastCr = -1, lastLf = -1;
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

    // Points the search at the buffer.
    void PrepareSearch(const char *data, size_t n)
    {
        m_data = data;
        if (!m_scan.lineMatcher)
            m_search.Reset(m_find, data, n);
    }

    // Whether the text occurs in buf[begin, end).
    bool Holds(size_t begin, size_t end)
    {
        if (m_scan.lineMatcher)
            return m_scan.lineMatcher(QByteArrayView(m_data + begin, qsizetype(end - begin)), nullptr);
        return m_search.Inside(begin, end);
    }

    // Whether the lines from here on may be passed over up to the next occurrence: no line
    // after a found line is due, no long line is under way, and the matcher can say where
    // its next line is.
    bool CanSkip() const
    {
        if (m_long || (m_lastFound > 0 && m_lineNo <= m_lastFound + m_n))
            return false;
        return !m_scan.lineMatcher || bool(m_scan.firstMatchingLine);
    }

    // Where the line that holds position at begins: after the last CR or LF in [from, at).
    size_t LineStart(const char *buf, size_t from, size_t at) const
    {
        size_t start = from;
        auto after = [&](char what, qsizetype first, qsizetype last) {
            if (first < 0 || size_t(first) >= at || size_t(last) < from)
                return; // none in [from, at)
            const size_t lo = std::max(from, size_t(first));
            const size_t hi = std::min(at, size_t(last) + 1);
            if (const void *p = memrchr(buf + lo, what, hi - lo))
                start = std::max(start, size_t(static_cast<const char *>(p) - buf) + 1);
        };
        after('\r', m_round.firstCr, m_round.lastCr);
        after('\n', m_round.firstLf, m_round.lastLf);
        return start;
    }

    // Passes over the whole lines from pos that hold no occurrence: they are counted, and the
    // last N of them become the recent lines. Returns where the per-line work goes on: the
    // start of the line that holds the next occurrence, or the end of the last whole line.
    size_t SkipLines(const char *buf, size_t pos, size_t n)
    {
        // A LF that completes the CR LF of the line before is no line of its own.
        if (buf[pos] == '\n' && (pos > 0 ? buf[pos - 1] == '\r' : m_prevCR))
            ++pos;
        const qsizetype lastEnd = std::max(m_round.lastCr, m_round.lastLf) + 1;
        if (pos >= n || lastEnd <= qsizetype(pos))
            return pos;
        size_t target = size_t(lastEnd);
        qsizetype next = -1;
        if (m_scan.lineMatcher) {
            const qsizetype line =
                m_scan.firstMatchingLine(QByteArrayView(buf + pos, qsizetype(target - pos)));
            next = line >= 0 ? qsizetype(pos) + line : -1;
        } else {
            next = m_search.NextFrom(pos);
        }
        if (next >= 0 && size_t(next) < target)
            target = LineStart(buf, pos, size_t(next));
        if (target > pos) {
            m_lineNo += CountLineEnds(buf + pos, target - pos, false);
            RememberLinesBefore(buf, pos, target);
        }
        return target;
    }

    // The last N of the whole lines in buf[from, to) become the recent lines, oldest first.
    void RememberLinesBefore(const char *buf, size_t from, size_t to)
    {
        std::array<TLineRef, 10> lines;
        int k = 0;
        for (size_t e = to; k < m_n && e > from; ++k) {
            size_t textEnd = e - 1;
            if (buf[textEnd] == '\n' && textEnd > from && buf[textEnd - 1] == '\r')
                --textEnd;
            const size_t start = LineStart(buf, from, textEnd);
            const size_t size = textEnd - start;
            const size_t kept = std::min(size, size_t(m_lineBytes));
            lines[size_t(k)] = {std::string_view(buf + start, kept), kept < size, qint64(size)};
            e = start;
        }
        while (k > 0)
            PushRecent(lines[size_t(--k)], false);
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

    // The unfinished line buf[pos, n) goes into the next round: whole while it is short (or
    // while a pattern needs it whole), else its beginning is kept aside and only the bytes
    // that an occurrence across the edge needs are carried.
    qsizetype Carry(char *buf, size_t pos, size_t n)
    {
        const size_t tail = n - pos;
        const size_t whole = WholeLines() ? size_t(kMaxRegexLine) : size_t(m_lineBytes);
        if (!m_long && tail <= std::max(whole, size_t(m_lineBytes))) {
            if (pos > 0)
                std::memmove(buf, buf + pos, tail);
            return qsizetype(tail);
        }
        if (!m_long) {
            m_long = true;
            m_longText.assign(buf + pos, size_t(m_lineBytes));
            m_longFound = false;
            m_longLength = 0;
            m_overlap = 0;
            if (WholeLines())
                WriteLog(llError, LongLineText(QFile::decodeName(m_path.toByteArray()), m_lineNo));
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

    // Appends to the recent lines, dropping the oldest beyond N. A transient line (the kept
    // beginning of a long line) is copied at once; buffer lines only when the round ends.
    void PushRecent(const TLineRef &line, bool transient)
    {
        if (m_n <= 0)
            return;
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

    // One line with its number m_lineNo.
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
        PushRecent(line, transient);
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
        // NUL bytes are no text to show (UTF-16 read as 8-bit text reads as its letters).
        std::string_view text = line.text;
        qint64 length = line.length;
        if (text.find('\0') != std::string_view::npos) {
            m_shownBuf.clear();
            for (char c : text)
                if (c != '\0')
                    m_shownBuf.push_back(c);
            length -= qint64(text.size() - m_shownBuf.size());
            text = m_shownBuf;
        }
        Mark(text);
        TFoundLine found;
        found.path = m_path;
        found.number = n;
        found.text = QByteArrayView(text.data(), qsizetype(text.size()));
        found.occurrences = m_marks;
        found.context = !withContext;
        found.shortened = line.shortened;
        found.length = length;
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
        qsizetype length = 0;
        for (qsizetype at = 0; at < qsizetype(t.size());) {
            const qsizetype start = m_mark->Find(t.data(), qsizetype(t.size()), at, length);
            if (start < 0)
                break;
            m_marks.push_back({start, start + length});
            at = start + std::max<qsizetype>(length, 1);
        }
    }

    QByteArrayView m_path;
    const TFoundLinesScan &m_scan;
    TPreparedText &m_prepared;
    TFoundLineSink &m_sink;
    qsizetype m_lineBytes = maxFoundLineBytes;
    int m_n = 0;
    const TLiteralScan *m_find = nullptr; // the line test
    const TLiteralScan *m_mark = nullptr; // the marks, ignoring case
    TRoundEnds m_round;
    bool m_stopped = false;
    bool m_prevCR = false;
    qint64 m_lineNo = 1;
    qint64 m_lastFound = 0;
    std::array<qint64, 16> m_listed{};
    std::array<Recent, 10> m_recent;
    int m_recentHead = 0, m_recentCount = 0;
    const char *m_data = nullptr;
    TBlockSearch m_search;
    bool m_atFileStart = true;
    // A line longer than maxFoundLineBytes that runs on past the buffer: its kept beginning,
    // whether it holds the text so far, its bytes so far, and how many of its last bytes
    // were carried again at the front of the buffer.
    bool m_long = false;
    std::string m_longText;
    bool m_longFound = false;
    qint64 m_longLength = 0;
    qint64 m_overlap = 0;
    std::vector<TTextRange> m_marks;
    std::string m_shownBuf; // a listed line without its NUL bytes
};

class TListSink : public TFoundLineSink {
public:
    QByteArrayList lines;
    void FoundLine(const TFoundLine &line) override { lines.append(FormatFoundLine(line.number, line.text)); }
};

QString ErrnoText(int error) { return SystemErrorText(error); }

// A file's bytes turned into UTF-8 as they are read, for an encoding whose text is not in the
// text page: then the found lines are counted, matched and shown in the file's own encoding.
class TToUtf8 {
public:
    virtual ~TToUtf8() = default;
    virtual void Convert(const char *data, qsizetype n, std::string &out) = 0;
    // The end of the file: what waits for a partner becomes U+FFFD.
    virtual void Finish(std::string &out) { (void)out; }
};

// UTF-16 read in pieces: a byte or a high surrogate at the end of a piece waits for the next
// one; a surrogate without its partner becomes U+FFFD.
class TUtf16ToUtf8 : public TToUtf8 {
public:
    explicit TUtf16ToUtf8(bool bigEndian) : m_bigEndian(bigEndian) {}

    void Convert(const char *data, qsizetype n, std::string &out) override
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
    void Finish(std::string &out) override
    {
        if (m_high || m_odd >= 0)
            AppendUtf8Char(out, 0xFFFD);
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
                AppendUtf8Char(out, QChar::surrogateToUcs4(high, u));
                return;
            }
            AppendUtf8Char(out, 0xFFFD);
        }
        if (QChar::isHighSurrogate(u))
            m_high = u;
        else
            AppendUtf8Char(out, QChar::isLowSurrogate(u) ? char32_t(0xFFFD) : char32_t(u));
    }

    bool m_bigEndian;
    int m_odd = -1;
    char16_t m_high = 0;
};

// A single-byte page, byte by byte through its table.
class TSingleByteToUtf8 : public TToUtf8 {
public:
    explicit TSingleByteToUtf8(const std::array<char16_t, 256> &table) : m_table(table) {}
    void Convert(const char *data, qsizetype n, std::string &out) override
    {
        for (qsizetype i = 0; i < n; ++i)
            AppendUtf8Char(out, m_table[uchar(data[i])]);
    }

private:
    const std::array<char16_t, 256> &m_table;
};

// The conversion the encoding needs under a UTF-8 text page: none for "ANSI" (its lines are
// the file's bytes), none for a page that is UTF-8 or of several bytes a character.
std::unique_ptr<TToUtf8> ToUtf8For(TStreamEncoding encoding, const TEncodingContext &encodings)
{
    if (encodings.textPage != CpUtf8 || encoding == EncodingAnsi)
        return nullptr;
    if (encoding == EncodingUtf16LE || encoding == EncodingUtf16BE)
        return std::make_unique<TUtf16ToUtf8>(encoding == EncodingUtf16BE);
    const int page = EffectiveCodePageOfEncoding(encoding, encodings);
    if (page == CpUtf8 || !CodePageAvailable(encoding, encodings))
        return nullptr;
    if (const std::array<char16_t, 256> *table = SingleByteTable(page))
        return std::make_unique<TSingleByteToUtf8>(*table);
    return nullptr;
}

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
    return CollectFoundLinesAt(AT_FDCWD, path.constData(), path, scan, sink);
}

struct TFoundLinesReader::TState {
    TFoundLinesScan scan;
    TPreparedText prepared;
    // The read buffer, kept from file to file: it only grows.
    std::vector<char> buffer;
    std::string wide;
};

TFoundLinesReader::TFoundLinesReader(TFoundLinesScan scan) : m(std::make_unique<TState>())
{
    m->scan = std::move(scan);
    if (Searchable(m->scan.text)) {
        m->prepared.find = TLiteralScan(m->scan.text, !m->scan.ignoreCase, m->scan.encodings);
        // The marks are the occurrences in any capitalisation, whatever the line test asked.
        m->prepared.mark = TLiteralScan(m->scan.text, false, m->scan.encodings);
    }
}

TFoundLinesReader::~TFoundLinesReader() = default;

const TFoundLinesScan &TFoundLinesReader::Scan() const { return m->scan; }

bool TFoundLinesReader::CollectAt(int dirFd, const char *name, const QByteArray &path, TFoundLineSink &sink)
{
    qint64 fileSize = 0;
    QString error;
    // Read on a search's worker, the file counts for the read-ahead as the content test's do.
    if (TReadWatch *watch = ThreadReadWatch())
        watch->FileOpened();
    const int fd = OpenRegularFile(dirFd, name, path, fileSize, error);
    if (fd < 0) {
        WriteSkipped(llError, error, {path, error});
        return false;
    }
    off_t at = 0;
    const bool ok = Collect(path, fileSize, [&](char *buffer, qint64 count) -> qint64 {
        for (;;) {
            const ssize_t r = ReadFileAt(fd, buffer, size_t(count), at);
            if (r >= 0) {
                at += r;
                return r;
            }
            if (errno != EINTR) {
                const QString text = QStringLiteral("Fehler beim Lesen der Datei \"%1\". %2")
                                         .arg(QFile::decodeName(path), ErrnoText(errno));
                WriteSkipped(llError, text, {path, text});
                return -1;
            }
        }
    }, sink);
    ::close(fd);
    return ok;
}

bool TFoundLinesReader::Collect(const QByteArray &path, qint64 size, const TFoundLinesRead &read, TFoundLineSink &sink)
{
    const TFoundLinesScan &scan = m->scan;
    // An unknown size reads to the end of the data, in blocks of the largest size.
    const qint64 fileSize = size >= 0 ? size : std::numeric_limits<qint64>::max();
    TScanner scanner(path, scan, m->prepared, sink);
    const qsizetype blockSize =
        std::max<qsizetype>(scan.readSize > 0 ? scan.readSize : FoundLinesBlockSize(fileSize, scanner.LongestTerm()), 1);
    std::vector<char> &buffer = m->buffer;
    qsizetype carried = 0;
    qint64 position = 0;
    bool ok = true;
    // The run's encoding, or the one a file tells under "Automatisch", turned into UTF-8.
    std::unique_ptr<TToUtf8> utf16 = scan.autoEncoding ? nullptr : ToUtf8For(scan.encoding, scan.encodings);
    if (utf16)
        scanner.ReadAsUtf8();
    std::string &wide = m->wide;
    while (position < fileSize && !scanner.Stopped()) {
        // A line carried whole (a pattern's long line) makes the next read as long as itself,
        // so that its bytes are gone through a bounded number of times, but the buffer holds
        // no more than the longest line matched whole and a block.
        const qsizetype readSize =
            carried > blockSize ? std::max(blockSize, std::min(carried, kMaxRegexLine - carried)) : blockSize;
        if (buffer.size() < size_t(carried + readSize))
            buffer.resize(size_t(carried + readSize));
        // A block is one full read of its size, short only at the end of the file.
        qsizetype got = 0;
        char *target = buffer.data() + carried;
        while (got < readSize) {
            const qint64 r = read(target + got, readSize - got);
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
        // A file the hit test passes over as binary has no found lines either.
        if ((scan.autoEncoding || scan.skipBinary) && position == got &&
            LooksBinary(QByteArrayView(target, std::min(got, kDetectionBlock))))
            break;
        if (scan.autoEncoding && position == got && got > 0) {
            const TStreamEncoding told = DetectEncoding(QByteArrayView(target, got)).encoding;
            if (told == EncodingUtf16LE || told == EncodingUtf16BE) {
                utf16 = std::make_unique<TUtf16ToUtf8>(told == EncodingUtf16BE);
                scanner.ReadAsUtf8();
            }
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
    // A buffer grown for one long line is not kept for all the files after it.
    if (buffer.size() > size_t(4 * maxFoundLinesBlock))
        std::vector<char>().swap(buffer);
    return ok;
}

bool CollectFoundLinesAt(int dirFd, const char *name, const QByteArray &path, const TFoundLinesScan &scan,
                         TFoundLineSink &sink)
{
    return TFoundLinesReader(scan).CollectAt(dirFd, name, path, sink);
}

bool CollectFoundLines(const QByteArray &path, qint64 size, const TFoundLinesRead &read, const TFoundLinesScan &scan,
                       TFoundLineSink &sink)
{
    return TFoundLinesReader(scan).Collect(path, size, read, sink);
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
    scan.text = lastTerm;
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
