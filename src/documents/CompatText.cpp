#include "documents/CompatText.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace {

// The blocks whose characters are compatibility forms of others: alphabetic presentation forms
// (the Latin ligatures ﬀ ﬁ ﬂ ﬃ ﬄ ﬅ ﬆ among them), Arabic presentation forms, half- and
// full-width forms.
bool IsCompatForm(char32_t c)
{
    return (c >= 0xFB00 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

} // namespace

bool FoldCompat(QStringView line, TCompatLine &folded)
{
    qsizetype i = 0;
    while (i < line.size() && !IsCompatForm(line[i].unicode()))
        ++i;
    if (i == line.size())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status))
        return false;
    folded.text.clear();
    folded.origin.clear();
    folded.text.reserve(line.size() + 8);
    folded.origin.reserve(size_t(line.size()) + 9);
    for (qsizetype at = 0; at < line.size(); ++at) {
        const QChar c = line[at];
        if (!IsCompatForm(c.unicode())) {
            folded.text += c;
            folded.origin.push_back(at);
            continue;
        }
        // Each form alone: its NFKC form is what it stands for, whatever stands beside it.
        icu::UnicodeString one(UChar(c.unicode()));
        status = U_ZERO_ERROR;
        const icu::UnicodeString plain = nfkc->normalize(one, status);
        if (U_FAILURE(status) || plain.isEmpty()) {
            folded.text += c;
            folded.origin.push_back(at);
            continue;
        }
        for (int32_t k = 0; k < plain.length(); ++k) {
            folded.text += QChar(plain.charAt(k));
            folded.origin.push_back(at);
        }
    }
    folded.origin.push_back(line.size());
    return true;
}

bool CompatMatches(const TTextMatcher &matcher, QStringView line)
{
    if (matcher.Matches(line))
        return true;
    TCompatLine folded;
    return FoldCompat(line, folded) && matcher.Matches(folded.text);
}

bool CompatCollect(const TTextMatcher &matcher, QStringView line, QList<std::pair<qsizetype, qsizetype>> &ranges)
{
    TCompatLine folded;
    if (!FoldCompat(line, folded))
        return matcher.Collect(line, ranges);
    QList<std::pair<qsizetype, qsizetype>> inFolded;
    if (!matcher.Collect(folded.text, inFolded))
        return false;
    for (const auto &[start, length] : inFolded) {
        // From the unit the match starts in to the end of the unit its last character came from.
        const qsizetype from = folded.origin[size_t(start)];
        const qsizetype last = folded.origin[size_t(start + std::max<qsizetype>(length, 1) - 1)];
        ranges.append({from, length > 0 ? last + 1 - from : 0});
    }
    return true;
}
