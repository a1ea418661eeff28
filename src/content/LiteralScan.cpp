/*
 * Finds a prepared pattern in bytes held in memory. FindForm walks the start positions: it asks
 * NextCandidate where to look when the pattern is anchored, and tries each position otherwise.
 * MatchAt tests one position by the pattern's kind. Find searches the text page's form, then the
 * legacy form, cut so that the legacy form can only win by starting earlier.
 */
#include "content/LiteralScan.h"

#include "content/SearchPattern.h"
#include "content/VectorScan.h"

#include <QByteArrayView>
#include <cstring>

using namespace StreamSearchDetail;

namespace {

// The length of the form's occurrence at p, or -1.
qsizetype MatchAt(const TPattern &pat, const unsigned char *buf, qsizetype n, qsizetype p)
{
    // Every kind but kUtf8Fold answers either lenBytes or -1; the length of the folded UTF-8 form
    // comes from MatchFolded.
    switch (pat.kind) {
    case kRaw:
        return p + pat.lenBytes <= n && std::memcmp(buf + p, pat.term.constData(), size_t(pat.lenBytes)) == 0
                   ? qsizetype(pat.lenBytes)
                   : -1;
    case kUtf8Fold: return MatchFolded(pat, buf + p, n - p);
    case kByteSets:
        if (p + pat.lenBytes > n)
            return -1;
        for (qint64 k = 0; k < pat.lenBytes; ++k)
            if (!InSet(pat.sets[size_t(k)], buf[p + k]))
                return -1;
        return qsizetype(pat.lenBytes);
    case kPlain: {
        // A text page of several bytes a character: the folded bytes from p compared with
        // the folded text (the folding keeps the length of these pages' letters).
        if (p + pat.lenBytes > n)
            return -1;
        const QByteArrayView here(reinterpret_cast<const char *>(buf + p), qsizetype(pat.lenBytes));
        // With case sensitivity the raw bytes are compared as they stand; otherwise they are
        // folded under the pattern's context first.
        const QByteArray folded = pat.caseSens ? here.toByteArray() : FoldCaseAnsi(here, pat.context);
        return folded == pat.term ? qsizetype(pat.lenBytes) : -1;
    }
    case kUtf16: return -1; // lines are never UTF-16 here
    }
    return -1;
}

qsizetype FindForm(const TPattern &pat, const unsigned char *buf, qsizetype n, qsizetype from, qsizetype &length)
{
    // A pattern without a positive minimum length finds nothing, rather than matching at every
    // position.
    if (pat.minLenBytes <= 0)
        return -1;
    // The last start at which minLenBytes still fit: n = 10 and minLenBytes = 3 give 7, and a
    // negative value means no start fits.
    const qsizetype lastPos = n - qsizetype(pat.minLenBytes);
    if (pat.anchored) {
        // The loop ends as soon as NextCandidate gives a negative position; after a rejected
        // candidate, ++p makes the next call look past it.
        for (qsizetype p = from; p <= lastPos && (p = NextCandidate(pat, buf, p, lastPos)) >= 0; ++p) {
            if ((length = MatchAt(pat, buf, n, p)) >= 0)
                return p;
        }
        return -1;
    }
    for (qsizetype p = from; p <= lastPos; ++p)
        if ((length = MatchAt(pat, buf, n, p)) >= 0)
            return p;
    return -1;
}

} // namespace

TLiteralScan::TLiteralScan() = default;
TLiteralScan::~TLiteralScan() = default;
TLiteralScan::TLiteralScan(TLiteralScan &&) noexcept = default;
TLiteralScan &TLiteralScan::operator=(TLiteralScan &&) noexcept = default;

TLiteralScan::TLiteralScan(const QString &text, bool caseSensitive, const TEncodingContext &context)
{
    // An empty text leaves m_pattern null, so IsEmpty holds and Find returns -1.
    if (!text.isEmpty())
        m_pattern = PreparePattern(text, EncodingAnsi, caseSensitive, context);
}

bool TLiteralScan::IsEmpty() const { return !m_pattern || m_pattern->minLenBytes <= 0; }

qsizetype TLiteralScan::MaxLength() const { return m_pattern ? qsizetype(m_pattern->OverlapBytes()) : 0; }

qsizetype TLiteralScan::Find(const char *data, qsizetype n, qsizetype from, qsizetype &length) const
{
    if (IsEmpty())
        return -1;
    const unsigned char *buf = reinterpret_cast<const unsigned char *>(data);
    qsizetype firstLength = 0;
    const qsizetype first = FindForm(*m_pattern, buf, n, from, firstLength);
    if (m_pattern->legacy) {
        // The legacy form only where it begins before the text page's form.
        qsizetype secondLength = 0;
        // The legacy search sees bytes only up to first plus its length minus one (or n), so any
        // legacy occurrence it finds starts before first: first = 20 and a length of 4 cut the
        // buffer at 23, which leaves 19 as the latest start.
        const qsizetype limit = first >= 0 ? first : n;
        const qsizetype second = FindForm(*m_pattern->legacy, buf, limit + qsizetype(m_pattern->legacy->lenBytes) - 1 < n
                                                                      ? limit + qsizetype(m_pattern->legacy->lenBytes) - 1
                                                                      : n,
                                          from, secondLength);
        // Strictly earlier: on a tie the text page's form is kept.
        if (second >= 0 && (first < 0 || second < first)) {
            length = secondLength;
            return second;
        }
    }
    if (first >= 0)
        length = firstLength;
    return first;
}
