#pragma once
// Formatted lines without a widget: what the preview shows (a monospace font, bold runs,
// blue numbers, red occurrences), in a form the Rich Text, HTML and plain-text writers share.
// The window turns its preview document into this; the engine writes it out.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct TStyledRun {
    QString text;
    bool bold = false;
    std::optional<quint32> rgb; // 0xRRGGBB; none is the reader's own text colour
};
using TStyledLine = std::vector<TStyledRun>;

struct TStyledText {
    QString fontFamily;     // empty: the reader's default font
    bool fixedPitch = true; // a hint for readers that lack the family
    double pointSize = 9;
    std::vector<TStyledLine> lines;
};

inline constexpr quint32 kNumberRgb = 0x0000FF;     // line numbers: bold blue
inline constexpr quint32 kOccurrenceRgb = 0xFF0000; // occurrences: bold red
inline constexpr quint32 kNoteRgb = 0x808080;       // the note of a shortened line: grey

// Rich Text Format: one font, a colour table that starts with blue and red, every character
// outside printable ASCII as a \uN escape with "?" (written \'3f) for readers without Unicode,
// characters beyond the first plane as their two UTF-16 halves, one \par per line.
QByteArray RtfFromStyledText(const TStyledText &text);

// HTML for the clipboard: one preformatted block in the font, spans for bold and colour.
QString HtmlFromStyledText(const TStyledText &text);

// The text alone, every line followed by LF.
QString PlainFromStyledText(const TStyledText &text);

// The text alone as the bytes of a text file (UTF-8, LF); characters that stand for bytes
// of a path that were not UTF-8 become those bytes again.
QByteArray TextFileFromStyledText(const TStyledText &text);

// Lines of plain text as unformatted styled lines (the list, for printing).
TStyledText StyledTextFromLines(const QStringList &lines, const QString &fontFamily, double pointSize);
