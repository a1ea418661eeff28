#include "documents/TextMatcher.h"

#include "content/Encodings.h"

TTextMatcher::TTextMatcher(const QString &term, bool caseSensitive, bool wholeWords)
    : m_term(caseSensitive ? term : LowerCaseUtf16(term)), m_caseSensitive(caseSensitive), m_wholeWords(wholeWords)
{
}

qsizetype TTextMatcher::IndexIn(QStringView line, qsizetype from) const
{
    if (m_term.isEmpty())
        return -1;
    // The folding keeps every unit where it was, so positions in the folded line are
    // positions in the line.
    QString folded;
    QStringView hay = line;
    if (!m_caseSensitive) {
        folded = LowerCaseUtf16(line);
        hay = folded;
    }
    for (qsizetype at = hay.indexOf(m_term, from); at >= 0; at = hay.indexOf(m_term, at + 1)) {
        if (!m_wholeWords)
            return at;
        const qsizetype end = at + m_term.size();
        if ((at == 0 || IsWordDelimiter(hay[at - 1].unicode())) &&
            (end == hay.size() || IsWordDelimiter(hay[end].unicode())))
            return at;
    }
    return -1;
}
