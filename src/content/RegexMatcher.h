#pragma once
// Regular expressions of the content search: PCRE2 with its JIT compiler, in Unicode mode,
// matched line by line (a match never crosses a line end), in every encoding the literal
// search reads.
//
// A line is read as text the way the preview shows it: "ANSI" takes every valid UTF-8
// sequence as its character and every other byte in the legacy page; OEM, Mac and the other
// 8-bit pages decode each byte; UTF-16 lines are their code units. The pattern runs on that
// text (8-bit PCRE2 on lines that are UTF-8 already, 16-bit PCRE2 on decoded ones) and every
// match is given back as byte offsets of the line.
//
// Lines worth matching are found first: when the pattern holds literal texts that every match
// must contain, the stream search's vector scan finds them and PCRE2 runs only on the lines
// holding one; otherwise PCRE2 runs over a whole block of lines at once and each line it
// points at is matched again on its own.
#include "content/Encodings.h"
#include "content/RegexLiterals.h"
#include "platform/EncodingContext.h"

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TStreamSearch;
class TSearchStream;

struct TRegexOptions {
    bool caseSensitive = false; // ChkCaseSensitiv
    bool wholeWords = false;    // no word character may touch a match (IsWordDelimiter)
};

// The message of a pattern that does not compile: PCRE2's reason in German and the position
// (from 1, in characters of the pattern) at which PCRE2 stopped.
// The pattern is quoted by its start only (PatternExcerpt): a list of thousands of words must
// not fill the screen.
QString InvalidRegexMessage(const QString &pattern, int pcre2Error, qsizetype position);

// A pattern as a message quotes it: up to kPatternExcerptChars characters, then "…".
constexpr qsizetype kPatternExcerptChars = 60;
QString PatternExcerpt(const QString &pattern);

// A compiled pattern. Immutable once made, so the workers of a parallel run share one.
class TRegex {
public:
    // Throws EZolvError with InvalidRegexMessage when the pattern does not compile.
    TRegex(const QString &pattern, const TRegexOptions &options);
    ~TRegex();
    TRegex(const TRegex &) = delete;
    TRegex &operator=(const TRegex &) = delete;

    const QString &Pattern() const { return m_pattern; }
    const TRegexOptions &Options() const { return m_options; }
    const TRegexLiterals &Literals() const { return m_literals; }

    // The compiled code: one, or for a long alternation that PCRE2 cannot hold in one piece,
    // one per part of its alternatives (a line matches where the leftmost of them matches).
    struct TCodes;
    const std::vector<TCodes> &Codes() const { return m_codes; }
    qsizetype PartCount() const;

private:
    QString m_pattern;
    TRegexOptions m_options;
    TRegexLiterals m_literals;
    std::vector<TCodes> m_codes;
};

// Literal texts beyond this many are not scanned for (each is a scan of its own).
constexpr size_t kMaxLiteralScans = 64;

// How the bytes of a line become the text the pattern sees.
struct TLineDecoding {
    enum TKind {
        ldUtf8,       // UTF-8; bytes outside valid sequences in the legacy page (table or page)
        ldSingleByte, // one character per byte, through table
        ldMultiByte,  // a page of several bytes a character, decoded line by line (page)
        ldUtf16LE,
        ldUtf16BE,
    };
    TKind kind = ldUtf8;
    TStreamEncoding encoding = EncodingAnsi; // what the literal scan is asked to search in
    const std::array<char16_t, 256> *table = nullptr;
    int page = 0; // ldMultiByte: the page; ldUtf8: the legacy page, 0 when there is none
    TEncodingContext context; // the pages of the run, for the literal scan

    int CharSize() const { return kind == ldUtf16LE || kind == ldUtf16BE ? 2 : 1; }
};

// The reading of the encoding under the run's "ANSI", OEM and Mac pages.
TLineDecoding LineDecodingOf(TStreamEncoding encoding, const TEncodingContext &context);

// A match in a line: byte offsets from the line's start.
struct TMatchRange {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const TMatchRange &) const = default;
};

// The text of a line as the pattern sees it, and where each of its code units came from.
struct TDecodedLine {
    std::u16string text;
    std::vector<qsizetype> source; // byte offset of each unit, and one more: the line's length
};
void DecodeLine(QByteArrayView line, const TLineDecoding &decoding, TDecodedLine &out);

// Matching on one thread: its match data, JIT stack and literal scans.
class TRegexMatcher {
public:
    explicit TRegexMatcher(std::shared_ptr<const TRegex> regex);
    ~TRegexMatcher();
    TRegexMatcher(const TRegexMatcher &) = delete;
    TRegexMatcher &operator=(const TRegexMatcher &) = delete;

    const TRegex &Regex() const { return *m_regex; }

    // Whether the line (without its line end) holds a match; every match, non-empty ones as
    // ranges and in order without overlap, goes to ranges when given. A line on which PCRE2
    // hits its limits holds no match, and LimitHit() turns true.
    bool LineMatches(QByteArrayView line, const TLineDecoding &decoding, std::vector<TMatchRange> *ranges = nullptr);

    // Calls found(lineStart, lineEnd) for each line of block that holds a match, in order,
    // until found returns false; lineEnd is where the line's end characters begin. The block
    // holds whole lines, separated by CR, LF or CR LF (for UTF-16 the units U+000D and U+000A);
    // a line end at the block's end closes its last line. Returns false when found stopped.
    // With literalScan false, PCRE2 looks at every line itself (the plain way, for tests).
    bool ForEachMatchingLine(QByteArrayView block, const TLineDecoding &decoding,
                             const std::function<bool(qsizetype lineStart, qsizetype lineEnd)> &found,
                             bool literalScan = true);

    // PCRE2 gave up on a line (its match or depth limit) since ResetLimitHit: that line was
    // counted as holding no match, which may be wrong.
    bool LimitHit() const { return m_limitHit; }
    void ResetLimitHit()
    {
        m_limitHit = false;
        m_limitLine = nullptr;
        m_limitLineOffset = -1;
    }
    // Where the first such line begins in the block of the ForEachMatchingLine call that met it
    // (-1 when none did).
    qsizetype LimitLineOffset() const { return m_limitLineOffset; }

private:
    struct TState;
    bool LineMatchesAsRead(QByteArrayView line, const TLineDecoding &decoding, std::vector<TMatchRange> *ranges);
    bool ScanBlock(QByteArrayView block, const TLineDecoding &decoding,
                   const std::function<bool(qsizetype, qsizetype)> &found, bool literalScan);
    bool MatchWith(const char *subject, qsizetype length, qsizetype start, bool wide, uint32_t options,
                   qsizetype &matchStart, qsizetype &matchEnd, bool &limit);
    bool MatchesIn(const char *subject, qsizetype length, bool wide, const std::function<qsizetype(qsizetype)> &toSource,
                   std::vector<TMatchRange> *ranges);
    bool ScanRegion(QByteArrayView block, qsizetype from, qsizetype to, const char16_t *wide, const TLineDecoding &decoding,
                    const std::function<bool(qsizetype, qsizetype)> &found);
    bool VisitLineAt(QByteArrayView block, qsizetype floor, qsizetype at, const TLineDecoding &decoding,
                     const std::function<bool(qsizetype, qsizetype)> &found, qsizetype &next, bool &stop);
    bool ScanWithLiterals(QByteArrayView block, const TLineDecoding &decoding,
                          const std::function<bool(qsizetype, qsizetype)> &found);
    bool ScanWholeBlock(QByteArrayView block, const TLineDecoding &decoding,
                        const std::function<bool(qsizetype, qsizetype)> &found);
    bool ScanEachLine(QByteArrayView block, qsizetype from, qsizetype to, const TLineDecoding &decoding,
                      const std::function<bool(qsizetype, qsizetype)> &found);

    std::shared_ptr<const TRegex> m_regex;
    std::unique_ptr<TState> m_state;
    bool m_limitHit = false;
    const char *m_limitLine = nullptr; // the first line given up on, as LineMatches saw it
    qsizetype m_limitLineOffset = -1;
};

// The longest line a pattern is matched on whole (the content test and the found lines hold
// it in memory for that). A longer line is matched in pieces of about this size, and the log
// says so (LongLineText): a file without line ends must not take all memory.
constexpr qsizetype kMaxRegexLine = qsizetype(64) << 20;

// The log line of such a line: "Zeile länger als 64 MB, in Stücken durchsucht: PATH, Zeile N".
QString LongLineText(const QString &path, qint64 lineNumber);

// The log line of a line PCRE2 gave up on: "Regulärer Ausdruck zu aufwendig: PATH, Zeile N
// (gilt als ohne Treffer)".
QString GaveUpText(const QString &path, qint64 lineNumber);

// The line ends of a block: the next line's start after the line that begins at lineStart,
// with lineEnd set to where its end characters begin (the block's size when it has none).
qsizetype NextLineStart(QByteArrayView block, qsizetype lineStart, int charSize, qsizetype &lineEnd);

// Whether a stream holds a line with a match, read from its start in blocks of whole lines. A byte-order mark at the start is no text of
// the first line. Every line is matched whole (up to kMaxRegexLine). With autoDetect the decoding is the one the first bytes tell
// (DetectEncoding); else decoding. cancelled, when given, is asked between blocks; true ends
// the search without a match. A line on which PCRE2 hits its limits is written to the log at
// error level once for the stream, with its line number (GaveUpText; name is the file's name). Throws EZolvError when the
// stream cannot be read.
bool StreamHoldsMatch(TSearchStream &stream, TRegexMatcher &matcher, const TLineDecoding &decoding, bool autoDetect,
                      const QString &name, const std::function<bool()> &cancelled = {});
