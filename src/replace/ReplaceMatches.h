#pragma once
// Where a file's matches lie, as byte ranges of the file itself, and in which form the file
// holds its text. This is the one place a replace asks the content matcher: everything after
// it (the new bytes, the diff, the writing) works on these ranges alone, so the matcher
// behind it can change without the rest noticing.
#include "content/RegexMatcher.h"
#include "platform/EncodingContext.h"

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

struct TSearchCriteria;

// What a replace looks for: the content text of the run, read as the run read it.
struct TReplaceQuery {
    QString term;
    bool regex = false;
    bool caseSensitive = false;
    int encodingIndex = 0; // CbxEncoding item; kAutomaticEncodingIndex reads each file as it tells
    TEncodingContext encodings;

    static TReplaceQuery FromCriteria(const TSearchCriteria &criteria, const TEncodingContext &encodings);
};

// How one file holds its text: how its lines are decoded, the byte-order mark at its start
// (never part of a match, always kept) and the form new text is written in.
struct TFileForm {
    enum TWriteKind { fwUtf8, fwPage, fwUtf16LE, fwUtf16BE };
    TLineDecoding decoding;
    qsizetype markLength = 0;
    TWriteKind write = fwUtf8;
    int page = 0; // fwPage: the code page new text is encoded in
};

// The form of a file with these bytes under the query's encoding. With "ANSI" and a UTF-8
// text page, a file that is not valid UTF-8 is a file of the legacy page, and new text goes
// into it in that page; every other such file takes UTF-8.
TFileForm FileFormOf(QByteArrayView bytes, const TReplaceQuery &query);

struct TByteRange {
    qsizetype begin = 0;
    qsizetype end = 0;
    friend bool operator==(const TByteRange &, const TByteRange &) = default;
};

// The matches of the query in whole files. One per thread.
class TFileMatches {
public:
    // Throws EZolvError when the pattern does not compile.
    explicit TFileMatches(const TReplaceQuery &query);

    // Every non-empty match in the file's bytes, rising and without overlap; a match never
    // crosses a line end.
    std::vector<TByteRange> Ranges(QByteArrayView bytes, const TFileForm &form);

    const std::shared_ptr<const TRegex> &Regex() const { return m_regex; }

private:
    std::shared_ptr<const TRegex> m_regex;
    TRegexMatcher m_matcher;
};

// A literal text as a pattern that matches exactly it (and nothing of the pattern syntax).
QString LiteralPattern(const QString &text);
