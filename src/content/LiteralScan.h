#pragma once
// The occurrences of a literal text in bytes held in memory, for the found lines and their
// marks: the pattern the stream search prepares for "ANSI" (SearchPattern.h), found by the
// same candidate scan and compared by the same rules, so that a file the content test calls
// a hit has lines that hold the text, and the other way round.
#include "content/Encodings.h"

#include <QString>
#include <memory>

namespace StreamSearchDetail {
struct TPattern;
}

class TLiteralScan {
public:
    TLiteralScan();
    // The text as "ANSI" under the context reads it: in the text page and, when the context
    // reads a legacy page besides UTF-8 and the text is not plain ASCII, in that page too.
    TLiteralScan(const QString &text, bool caseSensitive, const TEncodingContext &context);
    ~TLiteralScan();
    TLiteralScan(TLiteralScan &&) noexcept;
    TLiteralScan &operator=(TLiteralScan &&) noexcept;

    bool IsEmpty() const;
    // The most bytes an occurrence takes (of either form).
    qsizetype MaxLength() const;
    // The leftmost occurrence of either form that begins at or after from and lies whole in
    // data[0, n): its start, with its length in length; -1 when there is none. Where both
    // forms begin at one place, the text page's form wins.
    qsizetype Find(const char *data, qsizetype n, qsizetype from, qsizetype &length) const;

private:
    std::unique_ptr<StreamSearchDetail::TPattern> m_pattern;
};
