/*
 * Works out, for one file's bytes and a replace query, how the file holds its text and where the
 * query matches it, as byte ranges of the whole file. FileFormOf picks the encoding (detected or
 * chosen), the length of a byte-order mark and the form new text must be written in. TFileMatches
 * then runs the content matcher over the bytes after that mark and turns line-relative matches
 * into file offsets. A literal term is first turned into an escaped pattern, so both kinds of
 * query go through one regex.
 */
#include "replace/ReplaceMatches.h"

#include "content/ContentTest.h"
#include "content/EncodingDetection.h"
#include "search/SearchCriteria.h"
#include "support/Utf8.h"

namespace {

// Walks the bytes one sequence at a time: an ASCII byte advances by one, any other lead byte by
// the length Utf8SequenceLength reports, and a length of 0 marks the bytes as not UTF-8. Empty
// input counts as valid.
bool IsValidUtf8(QByteArrayView bytes)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = Utf8SequenceLength(s + i, n - i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

// A mark is counted only when it belongs to the decoding chosen, so a UTF-8 mark in a file read as
// UTF-16 stays part of the text.
qsizetype MarkLengthFor(QByteArrayView bytes, TLineDecoding::TKind kind)
{
    if (kind == TLineDecoding::ldUtf16LE && bytes.startsWith("\xFF\xFE"))
        return 2;
    if (kind == TLineDecoding::ldUtf16BE && bytes.startsWith("\xFE\xFF"))
        return 2;
    if (kind == TLineDecoding::ldUtf8 && bytes.startsWith("\xEF\xBB\xBF"))
        return 3;
    return 0;
}

} // namespace

TReplaceQuery TReplaceQuery::FromCriteria(const TSearchCriteria &criteria, const TEncodingContext &encodings)
{
    TReplaceQuery q;
    q.term = criteria.term;
    q.regex = criteria.regex;
    q.caseSensitive = criteria.caseSensitive;
    q.encodingIndex = criteria.encodingIndex;
    q.encodings = encodings;
    return q;
}

TFileForm FileFormOf(QByteArrayView bytes, const TReplaceQuery &query)
{
    TFileForm form;
    TStreamEncoding encoding = EncodingOfItemIndex(query.encodingIndex);
    if (query.encodingIndex == kAutomaticEncodingIndex) {
        // Only the first kDetectionBlock bytes are looked at, or the whole file if it is shorter.
        const TDetectedEncoding detected = DetectEncoding(bytes.first(std::min(bytes.size(), kDetectionBlock)));
        encoding = detected.encoding;
    }
    form.decoding = LineDecodingOf(encoding, query.encodings);
    form.markLength = MarkLengthFor(bytes, form.decoding.kind);
    switch (form.decoding.kind) {
    case TLineDecoding::ldUtf16LE:
        form.write = TFileForm::fwUtf16LE;
        break;
    case TLineDecoding::ldUtf16BE:
        form.write = TFileForm::fwUtf16BE;
        break;
    case TLineDecoding::ldUtf8:
        // A file that is not UTF-8 was written in the legacy page; text added to it must be
        // in that page too, or the file would end up in two encodings at once.
        if (form.decoding.page != 0 && form.decoding.page != CpUtf8 && form.markLength == 0 &&
            !IsValidUtf8(bytes)) {
            form.write = TFileForm::fwPage;
            form.page = form.decoding.page;
        }
        break;
    case TLineDecoding::ldSingleByte:
        form.write = TFileForm::fwPage;
        form.page = EffectiveCodePageOfEncoding(encoding, query.encodings);
        break;
    case TLineDecoding::ldMultiByte:
        form.write = TFileForm::fwPage;
        form.page = form.decoding.page;
        break;
    }
    return form;
}

QString LiteralPattern(const QString &text)
{
    // Every ASCII character but letters and digits stands for itself behind a backslash;
    // control characters by their number. Letters stay plain, so the literal prescan of the
    // matcher sees the text as it is.
    QString pattern;
    pattern.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Example: a tab becomes "\x{9}", "a.b" becomes "a\.b", and "é" stays as it is.
        if (u < 0x20 || u == 0x7F)
            pattern += QStringLiteral("\\x{%1}").arg(unsigned(u), 0, 16);
        else if (u < 0x80 && !((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
            pattern += QLatin1Char('\\') + c;
        else
            pattern += c;
    }
    return pattern;
}

// m_regex is declared before m_matcher, so it is built first and the matcher receives the compiled
// pattern. A regex query uses the term as written, a literal one its escaped form.
TFileMatches::TFileMatches(const TReplaceQuery &query)
    : m_regex(std::make_shared<const TRegex>(query.regex ? query.term : LiteralPattern(query.term),
                                             TRegexOptions{query.caseSensitive, false})),
      m_matcher(m_regex)
{
}

std::vector<TByteRange> TFileMatches::Ranges(QByteArrayView bytes, const TFileForm &form)
{
    std::vector<TByteRange> ranges;
    // Matching runs on the text after the mark, so offsets from the matcher are shifted back by
    // base. For example, a 3-byte mark, a line starting at 10 and a match at 4 of length 2 give
    // the range [17, 19).
    const qsizetype base = form.markLength;
    const QByteArrayView text = bytes.sliced(base);
    std::vector<TMatchRange> inLine;
    m_matcher.ForEachMatchingLine(text, form.decoding, [&](qsizetype lineStart, qsizetype lineEnd) {
        inLine.clear();
        m_matcher.LineMatches(text.sliced(lineStart, lineEnd - lineStart), form.decoding, &inLine);
        for (const TMatchRange &r : inLine) {
            // Empty matches, which a pattern such as "a*" can yield, are dropped because there is
            // nothing in them to replace.
            if (r.length > 0)
                ranges.push_back({base + lineStart + r.start, base + lineStart + r.start + r.length});
        }
        return true;
    });
    return ranges;
}
