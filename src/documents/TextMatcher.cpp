/*
 * Tests document lines held as QString text, either against a literal term or against a compiled
 * pattern. A term is case-folded once in the constructor unless case-sensitive, and can be
 * required to stand as a whole word. A pattern runs on the line's UTF-16 units read as raw bytes
 * in the host's byte order, and its byte ranges are halved back into unit positions. Matches,
 * Collect and IndexIn each take the pattern path when one was given, else the term path.
 */
#include "documents/TextMatcher.h"

#include "content/Encodings.h"
#include "content/RegexMatcher.h"

#include <QtEndian>

namespace {

// A document's text reaches the pattern as the UTF-16 units it is held in.
TLineDecoding NativeUtf16()
{
    TLineDecoding decoding;
    // The units are handed over unconverted, so the decoding must follow the host's byte order.
    decoding.kind = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TLineDecoding::ldUtf16LE : TLineDecoding::ldUtf16BE;
    decoding.encoding = decoding.kind == TLineDecoding::ldUtf16LE ? EncodingUtf16LE : EncodingUtf16BE;
    return decoding;
}

const TLineDecoding kNativeUtf16 = NativeUtf16();

QByteArrayView UnitsOf(QStringView line)
{
    // The length is in bytes: a line of 3 units is a view of 6 bytes.
    return QByteArrayView(reinterpret_cast<const char *>(line.utf16()), line.size() * qsizetype(sizeof(char16_t)));
}

} // namespace

TTextMatcher::TTextMatcher(const QString &term, bool caseSensitive, bool wholeWords)
    : m_term(caseSensitive ? term : FoldCaseUtf16(term)), m_caseSensitive(caseSensitive), m_wholeWords(wholeWords)
{
}

// A null pattern leaves m_regex null with an empty term, so IndexIn finds nothing.
TTextMatcher::TTextMatcher(std::shared_ptr<const TRegex> regex)
    : m_regex(regex ? std::make_shared<TRegexMatcher>(std::move(regex)) : nullptr)
{
}

std::vector<std::pair<qsizetype, qsizetype>> TTextMatcher::PatternMatches(QStringView line) const
{
    std::vector<TMatchRange> ranges;
    m_regex->LineMatches(UnitsOf(line), kNativeUtf16, &ranges);
    std::vector<std::pair<qsizetype, qsizetype>> units;
    units.reserve(ranges.size());
    for (const TMatchRange &r : ranges)
        units.emplace_back(r.start / 2, r.length / 2);
    return units;
}

bool TTextMatcher::Matches(QStringView line) const
{
    if (m_regex) {
        return m_regex->LineMatches(UnitsOf(line), kNativeUtf16);
    }
    return IndexIn(line) >= 0;
}

bool TTextMatcher::Collect(QStringView line, QList<std::pair<qsizetype, qsizetype>> &ranges) const
{
    if (m_regex) {
        std::vector<TMatchRange> found;
        const bool matches = m_regex->LineMatches(UnitsOf(line), kNativeUtf16, &found);
        for (const TMatchRange &r : found)
            ranges.push_back({r.start / 2, r.length / 2});
        return matches;
    }
    // ranges may already hold entries, so only those appended by this call decide the result.
    const qsizetype before = ranges.size();
    ForEachMatch(line, [&](qsizetype at, qsizetype length) { ranges.push_back({at, length}); });
    return ranges.size() > before;
}

qsizetype TTextMatcher::IndexIn(QStringView line, qsizetype from) const
{
    if (m_regex) {
        for (const auto &[start, length] : PatternMatches(line))
            if (start >= from)
                return start;
        return -1;
    }
    if (m_term.isEmpty())
        return -1;
    // The folding keeps every unit where it was, so positions in the folded line are
    // positions in the line.
    QString folded;
    QStringView hay = line;
    if (!m_caseSensitive) {
        folded = FoldCaseUtf16(line);
        hay = folded;
    }
    // The next search starts one unit on, so overlapping places are tried: "aa" in "aaa" is
    // checked at 0, then at 1.
    for (qsizetype at = hay.indexOf(m_term, from); at >= 0; at = hay.indexOf(m_term, at + 1)) {
        if (!m_wholeWords)
            return at;
        const qsizetype end = at + m_term.size();
        // A whole word needs a delimiter or the line's edge on both sides.
        if ((at == 0 || IsWordDelimiter(hay[at - 1].unicode())) &&
            (end == hay.size() || IsWordDelimiter(hay[end].unicode())))
            return at;
    }
    return -1;
}
