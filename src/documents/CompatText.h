#pragma once
// Document text is matched in its compatibility form: a PDF writes "LibreOﬀice" with the
// ligature U+FB00, a text set for East Asian columns uses full-width letters, Arabic text its
// presentation forms. Such characters are matched as the letters they stand for (their NFKC
// form); the line keeps its own characters, and a match found in the folded text is marked on
// the characters of the line it came from.
#include "documents/TextMatcher.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

// The line with its compatibility characters folded, and for each unit of the folded text the
// unit of the line it came from (one entry more, for the end). False, with folded untouched,
// when the line holds no such character: it is matched as it is.
struct TCompatLine {
    QString text;
    std::vector<qsizetype> origin;
};
bool FoldCompat(QStringView line, TCompatLine &folded);

// Whether the line holds the matcher's term, in its own characters or in their folded form.
bool CompatMatches(const TTextMatcher &matcher, QStringView line);
// The same, with the occurrences appended to ranges as start and length in the line's own units.
bool CompatCollect(const TTextMatcher &matcher, QStringView line, QList<std::pair<qsizetype, qsizetype>> &ranges);
