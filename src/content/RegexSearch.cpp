// A regular expression over a whole stream: blocks of whole lines, the byte-order mark and
// the encoding a file tells by itself.
#include "content/EncodingDetection.h"
#include "content/RegexMatcher.h"
#include "content/StreamSearch.h"
#include "support/Log.h"
#include "support/PathText.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The bytes a block of lines holds; a longer line makes the block grow to hold it whole.
constexpr qsizetype kRegexBlock = 256 * 1024;

// Where the whole lines of buf end: after its last line end. A CR at the very end of what was
// read may be the first half of a CR LF, so it waits for the next read; at the end of the data
// everything counts.
qsizetype WholeLinesEnd(const char *buf, qsizetype n, int cs, bool atEnd)
{
    if (atEnd)
        return n;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(buf);
    auto isEnd = [&](qsizetype i, unsigned what) {
        if (cs == 1)
            return s[i] == what;
        return (s[i] == 0 && s[i + 1] == what) || (s[i + 1] == 0 && s[i] == what);
    };
    for (qsizetype i = n - cs; i >= 0; i -= cs) {
        if (isEnd(i, '\n'))
            return i + cs;
        if (isEnd(i, '\r') && i + cs < n)
            return i + cs;
    }
    return -1;
}

// The number (from 1) of the line that holds the byte at offset: the line ends before it
// counted (CR, LF, CR LF; in UTF-16 the units U+000D and U+000A), the stream read again from its
// start. Only asked when a line has to be named.
qint64 LineNumberAt(TSearchStream &stream, qint64 offset, int cs)
{
    std::unique_ptr<char[]> buf(new char[size_t(kRegexBlock)]);
    qint64 line = 1, position = 0;
    bool afterCr = false;
    stream.Seek(0);
    while (position < offset) {
        const qint64 got = stream.Read(buf.get(), std::min<qint64>(kRegexBlock, offset - position));
        if (got < cs)
            break;
        const auto *s = reinterpret_cast<const unsigned char *>(buf.get());
        for (qint64 i = 0; i + cs <= got; i += cs) {
            const unsigned u = cs == 1 ? s[i] : (s[i] == 0 ? s[i + 1] : s[i + 1] == 0 ? s[i] : 0xFFFF);
            if (u == '\n') {
                if (!afterCr)
                    ++line;
            } else if (u == '\r') {
                ++line;
            }
            afterCr = u == '\r';
        }
        position += got - got % cs;
    }
    return line;
}

} // namespace

bool StreamHoldsMatch(TSearchStream &stream, TRegexMatcher &matcher, const TLineDecoding &decoding, bool autoDetect,
                      const QString &name, const std::function<bool()> &cancelled)
{
    matcher.ResetLimitHit();
    const qint64 size = stream.Size();
    // Grows while one line does not fit (up to kMaxRegexLine), so that every line is matched
    // whole.
    std::vector<char> buf(static_cast<size_t>(kRegexBlock));
    TLineDecoding d = decoding;
    qint64 position = 0;  // of the stream, where buf's next bytes come from
    qint64 bufStart = 0;  // of the stream, where buf[0] comes from
    qsizetype held = 0;   // bytes of a line carried over from the block before
    bool first = true;
    bool found = false;
    bool piecesLogged = false;
    qint64 gaveUpAt = -1; // where the first line PCRE2 gave up on begins in the stream
    while (!found) {
        if (cancelled && cancelled())
            return false;
        stream.Seek(position);
        const qsizetype room = qsizetype(buf.size()) - held;
        const qint64 got = stream.Read(buf.data() + held, room);
        qsizetype n = held + qsizetype(std::max<qint64>(got, 0));
        position += std::max<qint64>(got, 0);
        const bool atEnd = got <= 0 || position >= size || got < room;
        if (first) {
            first = false;
            const TDetectedEncoding told = DetectEncoding(QByteArrayView(buf.data(), n));
            if (autoDetect && LooksBinary(QByteArrayView(buf.data(), n)))
                return false; // no text: passed over, as the literal test passes it over
            if (autoDetect)
                d = LineDecodingOf(told.encoding, decoding.context);
            // Only a mark that fits the encoding read is skipped.
            const bool fits = (told.encoding == EncodingUtf16LE && d.kind == TLineDecoding::ldUtf16LE) ||
                              (told.encoding == EncodingUtf16BE && d.kind == TLineDecoding::ldUtf16BE) ||
                              (told.markLength == 3 && d.kind == TLineDecoding::ldUtf8);
            if (fits) {
                std::memmove(buf.data(), buf.data() + told.markLength, size_t(n - told.markLength));
                n -= told.markLength;
                bufStart = told.markLength;
            }
        }
        const int cs = d.CharSize();
        qsizetype cut = WholeLinesEnd(buf.data(), n, cs, atEnd);
        if (cut < 0 && qsizetype(buf.size()) < kMaxRegexLine) {
            // One line fills the buffer: read on until it ends.
            buf.resize(size_t(std::min<qsizetype>(2 * qsizetype(buf.size()), kMaxRegexLine)));
            held = n;
            continue;
        }
        if (cut < 0) {
            // Longer than the limit: this piece of it (a match across the cut is not seen).
            cut = n - n % cs;
            if (!piecesLogged)
                WriteLog(llError, LongLineText(name, LineNumberAt(stream, bufStart, cs)));
            piecesLogged = true;
        }
        found = !matcher.ForEachMatchingLine(QByteArrayView(buf.data(), cut), d,
                                             [](qsizetype, qsizetype) { return false; });
        if (gaveUpAt < 0 && matcher.LimitHit())
            gaveUpAt = bufStart + std::max<qsizetype>(matcher.LimitLineOffset(), 0);
        if (atEnd)
            break;
        held = n - cut;
        std::memmove(buf.data(), buf.data() + cut, size_t(held));
        bufStart += cut;
        if (held == 0 && buf.size() > size_t(kRegexBlock))
            buf.resize(size_t(kRegexBlock)); // the long line is done
    }
    // Not a silent "no match": the answer for this file may be wrong, so it is an error.
    if (gaveUpAt >= 0) {
        const QString text = GaveUpText(name, LineNumberAt(stream, gaveUpAt, d.CharSize()));
        WriteSkipped(llError, text, {TextToPath(name), text});
    }
    return found;
}
