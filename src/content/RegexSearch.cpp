// A regular expression over a whole stream: blocks of whole lines, the byte-order mark and
// the encoding a file tells by itself.
#include "content/EncodingDetection.h"
#include "content/RegexMatcher.h"
#include "content/StreamSearch.h"
#include "support/Log.h"
#include "support/PathText.h"

#include <cstring>
#include <memory>

namespace {

// The bytes a block of lines holds at most; a line longer than that is matched in pieces.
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
    std::unique_ptr<char[]> buf(new char[size_t(kRegexBlock)]);
    TLineDecoding d = decoding;
    qint64 position = 0; // of the stream, where buf's next bytes come from
    qsizetype held = 0;  // bytes of a line carried over from the block before
    bool first = true;
    bool found = false;
    qint64 gaveUpAt = -1; // where the first line PCRE2 gave up on begins in the stream
    while (!found) {
        if (cancelled && cancelled())
            return false;
        stream.Seek(position);
        const qint64 got = stream.Read(buf.get() + held, kRegexBlock - held);
        const qsizetype n = held + qsizetype(std::max<qint64>(got, 0));
        position += std::max<qint64>(got, 0);
        const bool atEnd = got <= 0 || position >= size || n < kRegexBlock;
        qsizetype from = 0;
        if (first) {
            first = false;
            const TDetectedEncoding told = DetectEncoding(QByteArrayView(buf.get(), n));
            if (autoDetect && LooksBinary(QByteArrayView(buf.get(), n)))
                return false; // no text: passed over, as the literal test passes it over
            if (autoDetect)
                d = LineDecodingOf(told.encoding, decoding.context);
            // Only a mark that fits the encoding read is skipped.
            const bool fits = (told.encoding == EncodingUtf16LE && d.kind == TLineDecoding::ldUtf16LE) ||
                              (told.encoding == EncodingUtf16BE && d.kind == TLineDecoding::ldUtf16BE) ||
                              (told.markLength == 3 && d.kind == TLineDecoding::ldUtf8);
            if (fits)
                from = told.markLength;
        }
        const int cs = d.CharSize();
        qsizetype cut = WholeLinesEnd(buf.get() + from, n - from, cs, atEnd);
        cut = cut < 0 ? n - from - (n - from) % cs : cut; // one long line: this piece of it
        found = !matcher.ForEachMatchingLine(QByteArrayView(buf.get() + from, cut), d,
                                             [](qsizetype, qsizetype) { return false; });
        if (gaveUpAt < 0 && matcher.LimitHit())
            gaveUpAt = position - n + from + std::max<qsizetype>(matcher.LimitLineOffset(), 0);
        if (atEnd)
            break;
        held = n - from - cut;
        std::memmove(buf.get(), buf.get() + from + cut, size_t(held));
    }
    // Not a silent "no match": the answer for this file may be wrong, so it is an error.
    if (gaveUpAt >= 0) {
        const QString text = GaveUpText(name, LineNumberAt(stream, gaveUpAt, d.CharSize()));
        WriteSkipped(llError, text, {TextToPath(name), text});
    }
    return found;
}
