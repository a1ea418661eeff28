/*
 * Writes styled text out as Rich Text bytes, as HTML or as plain text, and builds unformatted
 * styled text from a list of lines. Each writer walks the lines and their runs in order and
 * escapes text for its format through AppendRtfText or HtmlEscaped. Both escapers keep a valid
 * UTF-16 surrogate pair together and replace a lone half with U+FFFD. The RTF writer builds its
 * body first, collecting colours as runs name them, and only then writes the header with the font
 * and colour table, since the table must come before the text that refers to it.
 */
#include "actions/StyledText.h"

#include "support/PathText.h"

#include <QStringList>
#include <cmath>

namespace {

// A lone surrogate (a path byte that was not UTF-8) has no character to show; readers of
// RTF and HTML get the replacement character instead of a broken half.
constexpr char16_t kReplacement = 0xFFFD;
constexpr char kFallback[] = "\\'3f";

void AppendRtfText(QByteArray &out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out.append('\\').append(char(c));
        } else if (c == '\t') {
            out.append("\\tab ");
        } else if (c >= 0x20 && c < 0x7F) {
            out.append(char(c));
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
                // Both halves, each its own escape: that is how RTF carries such characters.
                out.append("\\u").append(QByteArray::number(qint16(c))).append(kFallback);
                // Once the high half is written, c becomes the low half, which the shared append
                // below writes as the second escape.
                c = text[++i].unicode();
            } else if (QChar::isSurrogate(c)) {
                c = kReplacement;
            }
            // \uN takes a signed 16-bit number; the "?" after it is what readers without
            // Unicode show. Written as a hex escape, as word processors write it, so a reader
            // that skips a whole word after \uN does not lose the letters that follow.
            out.append("\\u").append(QByteArray::number(qint16(c))).append(kFallback);
        }
    }
}

// Only the low 24 bits count, written as six hex digits with leading zeros: 0x0000FF gives
// "#0000ff".
QString ColorName(quint32 rgb) { return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

QString HtmlEscaped(QStringView text)
{
    QString out;
    // Reserved for the unescaped size; each entity grows the string past that.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'"')
            out += QLatin1String("&quot;");
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            out.append(c).append(text[++i]);
        else if (c.isSurrogate())
            out += QChar(kReplacement);
        else
            out += c;
    }
    return out;
}

} // namespace

QByteArray RtfFromStyledText(const TStyledText &text)
{
    // Colour 0 is "auto"; blue and red always stand at 1 and 2, further colours follow.
    std::vector<quint32> colors{kNumberRgb, kOccurrenceRgb};
    // The index in the RTF colour table is the position in colors plus one, since entry 0 is the
    // empty auto entry. A new colour is appended, so kNoteRgb seen first gets 3, and the same
    // colour seen again finds 3 once more.
    auto colorIndex = [&](quint32 rgb) {
        for (size_t i = 0; i < colors.size(); ++i)
            if (colors[i] == rgb)
                return int(i) + 1;
        colors.push_back(rgb);
        return int(colors.size());
    };
    QByteArray body;
    for (const TStyledLine &line : text.lines) {
        for (const TStyledRun &run : line) {
            // Empty runs write nothing, not even an empty group.
            if (run.text.isEmpty())
                continue;
            // Bold or any colour, 0 (black) included, opens a group, so the formatting ends at its
            // closing brace; the space ends the last control word so the text does not run into
            // it.
            const bool group = run.bold || run.rgb;
            if (group) {
                body.append('{');
                if (run.bold)
                    body.append("\\b");
                if (run.rgb)
                    body.append("\\cf").append(QByteArray::number(colorIndex(*run.rgb)));
                body.append(' ');
            }
            AppendRtfText(body, run.text);
            if (group)
                body.append('}');
        }
        body.append("\\par\n");
    }

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0";
    rtf.append(text.fixedPitch ? "\\fmodern\\fprq1" : "\\fnil");
    rtf.append("\\fcharset0 ");
    // The family goes through the same escaping, so a brace or backslash in a font name stays
    // text.
    AppendRtfText(rtf, text.fontFamily);
    // The lone ";" is colour 0, the reader's own text colour.
    rtf.append(";}}\n{\\colortbl ;");
    // Each 0xRRGGBB splits into its three bytes: 0x808080 gives \red128\green128\blue128;.
    for (quint32 c : colors)
        rtf.append(QStringLiteral("\\red%1\\green%2\\blue%3;")
                       .arg((c >> 16) & 0xFF)
                       .arg((c >> 8) & 0xFF)
                       .arg(c & 0xFF)
                       .toLatin1());
    rtf.append("}\n\\pard\\plain\\f0\\fs");
    // \fs counts half-points: 9 points give 18, and 10.5 give 21.
    rtf.append(QByteArray::number(int(std::lround(text.pointSize * 2))));
    rtf.append('\n');
    rtf.append(body);
    rtf.append("}\n");
    return rtf;
}

QString HtmlFromStyledText(const TStyledText &text)
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><pre style=\"font-family:");
    if (!text.fontFamily.isEmpty())
        html += QLatin1Char('\'') + HtmlEscaped(text.fontFamily) + QLatin1String("',");
    // QString::arg prints the size as a short number: 9 gives "9pt" and 10.5 gives "10.5pt".
    // Monospace stays behind the chosen family as the fallback.
    html += QStringLiteral("monospace;font-size:%1pt\">").arg(text.pointSize);
    for (const TStyledLine &line : text.lines) {
        for (const TStyledRun &run : line) {
            // Runs with neither bold nor a colour are written without a span.
            if (!run.bold && !run.rgb) {
                html += HtmlEscaped(run.text);
                continue;
            }
            html += QLatin1String("<span style=\"");
            if (run.bold)
                html += QLatin1String("font-weight:bold;");
            if (run.rgb)
                html += QLatin1String("color:") + ColorName(*run.rgb) + QLatin1Char(';');
            html += QLatin1String("\">") + HtmlEscaped(run.text) + QLatin1String("</span>");
        }
        // Inside <pre>, the LF itself breaks the line.
        html += QLatin1Char('\n');
    }
    html += QLatin1String("</pre></body></html>");
    return html;
}

QString PlainFromStyledText(const TStyledText &text)
{
    QString plain;
    for (const TStyledLine &line : text.lines) {
        for (const TStyledRun &run : line)
            plain += run.text;
        // Every line, the last one too, ends with LF; text without lines gives an empty string.
        plain += QLatin1Char('\n');
    }
    return plain;
}

QByteArray TextFileFromStyledText(const TStyledText &text)
{
    QByteArray bytes;
    QString line;
    for (const TStyledLine &runs : text.lines) {
        // One buffer is reused for every line, and each line is turned into bytes on its own
        // before its LF.
        line.clear();
        for (const TStyledRun &run : runs)
            line += run.text;
        bytes.append(TextToPath(line));
        bytes.append('\n');
    }
    return bytes;
}

TStyledText StyledTextFromLines(const QStringList &lines, const QString &fontFamily, double pointSize)
{
    TStyledText text;
    text.fontFamily = fontFamily;
    // Set to false, so the RTF font table names no fixed-pitch family and writes \fnil instead.
    text.fixedPitch = false;
    text.pointSize = pointSize;
    text.lines.reserve(size_t(lines.size()));
    for (const QString &l : lines)
        text.lines.push_back(TStyledLine{TStyledRun{l, false, std::nullopt}});
    return text;
}
