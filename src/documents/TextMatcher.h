#pragma once
// The search text in the Unicode lines of a document, with the criteria's rules: letter case
// folded by the one-to-one mapping the stream engine uses (content/Encodings.h), and, for whole
// words, no word character touching an occurrence. The encoding chosen for plain files plays no
// part: a document's text is already Unicode.
#include <QString>
#include <QStringView>

class TTextMatcher {
public:
    TTextMatcher(const QString &term, bool caseSensitive, bool wholeWords = false);

    bool IsEmpty() const { return m_term.isEmpty(); }
    // The first occurrence at or after from, or -1; length is the term's length.
    qsizetype IndexIn(QStringView line, qsizetype from = 0) const;
    bool Matches(QStringView line) const { return IndexIn(line) >= 0; }
    qsizetype Length() const { return m_term.size(); }

    // Calls found(start, length) for each occurrence, left to right, without overlap.
    template <class F>
    void ForEachMatch(QStringView line, F &&found) const
    {
        for (qsizetype at = IndexIn(line); at >= 0; at = IndexIn(line, at + m_term.size()))
            found(at, m_term.size());
    }

private:
    QString m_term; // folded when case is ignored
    bool m_caseSensitive;
    bool m_wholeWords;
};
