#pragma once
// The found lines of one file: every line that holds the search text, numbered, with up to
// N lines before and after it, as the preview shows them ("%6d: %s", 8-bit text).
//
// The file is read in blocks of at most 120480 bytes and split into lines at CR, LF and
// CR LF; NUL bytes are dropped; a line that crosses a block boundary becomes two lines with
// one number. The scan works on the bytes of each block in place: lines are views into the
// block, the search runs over the block, and only lines that are listed are copied.
#include "platform/EncodingContext.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>

// Upper-cases text of the text page (length and byte positions kept).
using TAnsiUpperFn = QByteArray (*)(QByteArrayView text);

// Receives the formatted output lines of a scan, in order. The view is valid only during
// the call.
class TFoundLineSink {
public:
    virtual ~TFoundLineSink() = default;
    virtual void FoundLine(QByteArrayView formatted) = 0;
};

struct TFoundLinesScan {
    QByteArray term;          // the search text in the ANSI code page (ToAnsi of FLastTerm)
    bool ignoreCase = false;  // FLastIgnoreCase: term and lines are upper-cased with upper
    int context = 0;          // N: lines before and after each found line, 0 to 10
    const bool *cancel = nullptr; // FCancel, tested before each line and between blocks
    TAnsiUpperFn upper = nullptr; // the upper-casing; none means the text page's (UpperCaseAnsi)
    TEncodingContext encodings;   // the pages "ANSI" stands for
    // The search text in the legacy "ANSI" page (empty: none; see platform/EncodingContext.h): a
    // line that holds it is found too. Upper-cased, when case is ignored, by the page's own
    // byte folding (legacyPage; a page of several bytes a character is not folded).
    QByteArray legacyTerm;
    int legacyPage = 0;
    // Asked between blocks (it may let the window process messages); true ends the scan.
    std::function<bool()> cancelled;
};

// The scan for the preview of the last run: FLastTerm converted with ToAnsi (and into the
// legacy "ANSI" page when one is active and the text is not plain ASCII), the run's case
// choice and N.
TFoundLinesScan FoundLinesScanFor(const QString &lastTerm, bool lastIgnoreCase, int context,
                                  const TEncodingContext &encodings, const bool *cancel = nullptr);

// An output line as the preview shows it. With a UTF-8 text page every valid UTF-8 sequence
// is its character and every other byte is read in the legacy "ANSI" page, so a line of an
// old Windows-1252 file reads as written; a byte that neither page defines becomes a
// replacement character. With another text page the line is decoded from that page.
QString FoundLineText(QByteArrayView line, const TEncodingContext &encodings);

// Whether the UTF-8 form of the shown text is the line's own bytes (plain ASCII, or valid
// UTF-8 when the text page is UTF-8), so that it can be written out unchanged.
bool ShownAsIsInUtf8(QByteArrayView line, const TEncodingContext &encodings);

// The occurrences the preview marks in a shown line: the term found ignoring case, from the
// start of the line (so digits of the number prefix count too) and without overlap. Calls
// found(position) for each, in order.
template <class F>
void ForEachOccurrence(QStringView line, QStringView term, F &&found)
{
    if (term.isEmpty())
        return;
    for (qsizetype at = line.indexOf(term, 0, Qt::CaseInsensitive); at >= 0;
         at = line.indexOf(term, at + term.size(), Qt::CaseInsensitive))
        found(at);
}

// Their number.
qsizetype CountOccurrences(QStringView line, QStringView term);

constexpr qsizetype maxFoundLinesBlock = 120480;

// The block size for a file of the size and a term of the length: the file size up to
// 120480 bytes, else the largest multiple of the term length not above 120480; a term
// longer than that gets blocks of its own length (and the pieces of a line then overlap,
// see CollectFoundLines).
qsizetype FoundLinesBlockSize(qint64 fileSize, qsizetype termLength);

// One output line: the number right-aligned in six columns, ": " and the text.
QByteArray FormatFoundLine(qint64 number, QByteArrayView text);

// Scans the file (path bytes) and hands each output line to the sink. Only regular files
// are read. A byte-order mark at the start of the file is no text of line 1. A line that
// is listed already (found, or as context) is not listed again for its further pieces, so
// a long line costs one listed piece however many blocks it spans. With a term longer
// than the largest block, a piece of a line that crosses a block boundary begins with the
// last (length - 1) bytes of the piece before it, so the term is found wherever it stands. An error (cannot open, not a regular file, read error) is written to the log
// at llError and ends the scan; the lines already handed on stay. Returns false on such an
// error.
bool CollectFoundLines(const QByteArray &path, const TFoundLinesScan &scan, TFoundLineSink &sink);

// The same, collecting the output lines.
QByteArrayList CollectFoundLines(const QByteArray &path, const TFoundLinesScan &scan);
