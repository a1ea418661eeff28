#pragma once
// The search text in the Unicode lines of a document, with the criteria's rules: letter case
// folded by the one folding of the program (FoldCase in content/Encodings.h), and, for whole
// words, no word character touching an occurrence; or, for a run whose text is a regular
// expression, the matches of the compiled pattern. The encoding chosen for plain files plays no
// part: a document's text is already Unicode.
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <utility>
#include <vector>

class TRegex;
class TRegexMatcher;

class TTextMatcher {
public:
    TTextMatcher(const QString &term, bool caseSensitive, bool wholeWords = false);
    // The matches of a pattern. The matcher keeps the pattern's match state: one thread uses
    // it (and its copies) at a time.
    explicit TTextMatcher(std::shared_ptr<const TRegex> regex);

    bool IsEmpty() const { return !m_regex && m_term.isEmpty(); }
    // The first occurrence at or after from, or -1.
    qsizetype IndexIn(QStringView line, qsizetype from = 0) const;
    // Whether the line holds an occurrence (for a pattern also an empty match, as "^" is).
    bool Matches(QStringView line) const;
    // Matches, with every non-empty occurrence appended to ranges as start and length.
    bool Collect(QStringView line, QList<std::pair<qsizetype, qsizetype>> &ranges) const;

    // Calls found(start, length) for each occurrence, left to right, without overlap.
    template <class F>
    void ForEachMatch(QStringView line, F &&found) const
    {
        if (m_regex) {
            for (const auto &[start, length] : PatternMatches(line))
                found(start, length);
            return;
        }
        for (qsizetype at = IndexIn(line); at >= 0; at = IndexIn(line, at + m_term.size()))
            found(at, m_term.size());
    }

private:
    // Every non-empty match of the pattern in the line, as start and length in UTF-16 units.
    std::vector<std::pair<qsizetype, qsizetype>> PatternMatches(QStringView line) const;

    QString m_term; // folded when case is ignored
    bool m_caseSensitive = false;
    bool m_wholeWords = false;
    std::shared_ptr<TRegexMatcher> m_regex;
};
