#pragma once
// The found lines of one file: every line that holds the search text, numbered, with up to
// N lines before and after it, each with the places where the text occurs in it.
//
// The file is read in blocks of at most 120480 bytes and split into lines at CR, LF and
// CR LF; a line is tested as it stands (NUL bytes and all), and the text of a listed line
// leaves its NUL bytes out. A file in UTF-16 or in a single-byte page other than "ANSI" is
// turned into UTF-8 first (TFoundLinesScan::encoding). A line is one line wherever the block
// edges fall: the unfinished end of a block is carried into the next one, and the text is
// searched over the whole line. A line longer than maxFoundLineBytes keeps only its beginning
// as text (it is still searched to its end; a pattern is matched on it whole up to
// kMaxRegexLine, content/RegexMatcher.h). The scan works on the bytes of each block in place: the text is
// searched in the whole block first, lines are split and copied only around an occurrence
// (the found line, its context), and the lines between are only counted.
#include "content/Encodings.h"
#include "platform/EncodingContext.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// A piece of a line: [begin, end). In a TFoundLine the positions count bytes of the line's
// text; in a TShownLine they count UTF-16 units of the shown text.
struct TTextRange {
    qsizetype begin = 0;
    qsizetype end = 0;
    friend bool operator==(const TTextRange &, const TTextRange &) = default;
};

// One listed line of a file as the scan hands it on. Views are valid only during the call.
struct TFoundLine {
    QByteArrayView path;  // the file, its exact bytes
    qint64 number = 0;    // from 1: the number of line ends before the line, plus 1
    // The line's bytes as read (text page or legacy page, or UTF-8 turned from the file's
    // encoding), without its line end and without NUL bytes; only the first maxFoundLineBytes of a longer line (see shortened).
    QByteArrayView text;
    // Every occurrence of the search text in text, as byte ranges in rising order and
    // without overlap: found from the start of the line, the next search beginning after
    // the previous occurrence, in any capitalisation and in either form of the text (text
    // page and legacy page). A matcher of patterns fills the same ranges with its matches.
    std::span<const TTextRange> occurrences;
    bool context = false;   // listed as a line before or after a found line, not for a hit of its own
    bool shortened = false; // text is only the beginning of the line
    qint64 length = 0;      // the byte length of the whole line (text.size() unless shortened)
    int page = 0;           // the page of a PDF's line, from 1; 0 for every other file
};

// Receives the listed lines of a scan, in order.
class TFoundLineSink {
public:
    virtual ~TFoundLineSink() = default;
    virtual void FoundLine(const TFoundLine &line) = 0;
};

// The most bytes of one line that are kept as its text: a line of megabytes (minified code,
// a log without line ends) costs no more memory than this, with up to ten lines of context.
constexpr qsizetype maxFoundLineBytes = 1 << 20;

struct TFoundLinesScan {
    // The search text (FLastTerm), found in the lines as "ANSI" finds it (content/LiteralScan.h):
    // in the text page and, with a legacy page besides UTF-8, in that page too.
    QString text;
    bool ignoreCase = false;  // FLastIgnoreCase: case folded by the program's one folding
    int context = 0;          // N: lines before and after each found line, 0 to 10
    const bool *cancel = nullptr; // FCancel, tested before each line and between blocks
    TEncodingContext encodings;   // the pages "ANSI" stands for
    // Asked between blocks (it may let the window process messages); true ends the scan.
    std::function<bool()> cancelled;
    // The read size and the most bytes a line keeps (0: FoundLinesBlockSize and
    // maxFoundLineBytes); tests make them small so that block edges and long lines come
    // up everywhere in small files.
    qsizetype readSize = 0;
    qsizetype lineBytes = 0;
    // A matcher of patterns in place of the term: a line is found when it answers true, and
    // the ranges it gives (bytes of the line, rising, without overlap) are its occurrences.
    // The line is its bytes as read (after a UTF-16 file was turned into UTF-8, see below).
    std::function<bool(QByteArrayView line, std::vector<TTextRange> *occurrences)> lineMatcher;
    // With lineMatcher, where to look first: the offset of the first line in a block of whole
    // lines (ending with a line end) that lineMatcher finds, or -1. Lines before it are then
    // only counted. Without it every line is given to lineMatcher.
    std::function<qsizetype(QByteArrayView block)> firstMatchingLine;
    // The encoding the run searched in. With a UTF-8 text page, a file in UTF-16 or in a
    // single-byte page other than "ANSI" is turned into UTF-8 as it is read, so that its lines
    // are counted, matched and shown in its own encoding.
    TStreamEncoding encoding = EncodingAnsi;
    // "Automatisch": each file is read as its first bytes tell (EncodingDetection.h); a UTF-16
    // file is turned into UTF-8 as it is read, so its lines show and match as written.
    bool autoEncoding = false;
    // "Binärdateien überspringen": a file whose first bytes are binary (LooksBinary) has no
    // lines, as it is no hit; so too under "Automatisch".
    bool skipBinary = false;
};

// The scan for the preview of the last run: FLastTerm, the run's case choice and N.
TFoundLinesScan FoundLinesScanFor(const QString &lastTerm, bool lastIgnoreCase, int context,
                                  const TEncodingContext &encodings, const bool *cancel = nullptr);

// A line's text as the preview shows it. With a UTF-8 text page every valid UTF-8 sequence
// is its character and every other byte is read in the legacy "ANSI" page, so a line of an
// old Windows-1252 file reads as written; a byte that neither page defines becomes a
// replacement character. With another text page the line is decoded from that page.
QString FoundLineText(QByteArrayView line, const TEncodingContext &encodings);

// Whether the UTF-8 form of the shown text is the line's own bytes (plain ASCII, or valid
// UTF-8 when the text page is UTF-8), so that it can be written out unchanged.
bool ShownAsIsInUtf8(QByteArrayView line, const TEncodingContext &encodings);

// A found line as the preview shows it: its text decoded as FoundLineText does, and its
// occurrences as ranges of UTF-16 units of that text. An occurrence whose edges fall inside
// a shown character (bytes of the legacy form that belong to a UTF-8 sequence) is none.
struct TShownLine {
    QString text;
    std::vector<TTextRange> occurrences;
    bool shortened = false;
    // The length of the whole line in UTF-16 units: text.size(), or for a shortened line
    // that plus the bytes that were not kept (each taken as one character).
    qint64 length = 0;
};
TShownLine ShownFoundLine(const TFoundLine &line, const TEncodingContext &encodings);

constexpr qsizetype maxFoundLinesBlock = 120480;

// The read size for a file of the size and a term of the length: the file size up to
// 120480 bytes, else the largest multiple of the term length not above 120480; a term
// longer than that gets blocks of its own length.
qsizetype FoundLinesBlockSize(qint64 fileSize, qsizetype termLength);

// One output line: the number right-aligned in six columns, ": " and the text.
QByteArray FormatFoundLine(qint64 number, QByteArrayView text);
// The number prefix alone ("%6d: ").
QByteArray FoundLinePrefix(qint64 number);
// What goes before the number prefix of a PDF's line: "Seite 3, "; empty for page 0.
QByteArray FoundLinePagePrefix(int page);

// Scans the file (path bytes) and hands each listed line to the sink. Only regular files
// are read. A byte-order mark at the start of the file is no text of line 1. A line that
// holds the text is found wherever the block edges fall; a line longer than
// maxFoundLineBytes is searched to its end and listed with its beginning. An error (cannot
// open, not a regular file, read error) is written to the log at llError and ends the
// scan; the lines already handed on stay (with the line read up to the error). Returns
// false on such an error.
bool CollectFoundLines(const QByteArray &path, const TFoundLinesScan &scan, TFoundLineSink &sink);

// Reads up to count bytes of the data being scanned: the number read, 0 at its end, -1 on an
// error (which the reader has logged).
using TFoundLinesRead = std::function<qint64(char *buffer, qint64 count)>;

// A scan made ready once and used for file after file on one thread: the text prepared, the
// read buffer kept. CollectAt is CollectFoundLinesAt with the reader's scan.
class TFoundLinesReader {
public:
    explicit TFoundLinesReader(TFoundLinesScan scan);
    ~TFoundLinesReader();
    TFoundLinesReader(const TFoundLinesReader &) = delete;
    TFoundLinesReader &operator=(const TFoundLinesReader &) = delete;

    const TFoundLinesScan &Scan() const;
    bool CollectAt(int dirFd, const char *name, const QByteArray &path, TFoundLineSink &sink);
    // CollectFoundLines over data that comes from read, with the reader's scan.
    bool Collect(const QByteArray &path, qint64 size, const TFoundLinesRead &read, TFoundLineSink &sink);

private:
    struct TState;
    std::unique_ptr<TState> m;
};

// The same for a file named relative to an open folder (dirFd, as a listing gives it); path
// is its full path, for the lines and the log.
bool CollectFoundLinesAt(int dirFd, const char *name, const QByteArray &path, const TFoundLinesScan &scan,
                         TFoundLineSink &sink);
// The same scan over data that comes from read (a file opened elsewhere, a member of an
// archive), forwards and once; path names it in the found lines, size is its size when known
// (else -1, and it is read to its end). False when a read failed.
bool CollectFoundLines(const QByteArray &path, qint64 size, const TFoundLinesRead &read, const TFoundLinesScan &scan,
                       TFoundLineSink &sink);

// The same, collecting the output lines formatted as FormatFoundLine does.
QByteArrayList CollectFoundLines(const QByteArray &path, const TFoundLinesScan &scan);
