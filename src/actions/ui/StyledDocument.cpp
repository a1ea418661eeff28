/*
 * Turns a rich-text document such as the preview into widget-free styled lines, and turns such
 * lines back into a document for printing. StyledTextFromDocument walks every block and fragment,
 * splits at line separators and merges neighbouring runs of equal style.
 * PrintDocumentFromStyledText rebuilds one indented paragraph per line. Font family, fixed pitch
 * and point size are carried across, so the printout keeps the source's font.
 */
#include "actions/ui/StyledDocument.h"
#include "preview/ui/PreviewView.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A font sized in pixels is converted with the primary screen's vertical logical DPI, or 96
// without a screen; for example, 12 px at 96 dpi gives 9 pt. A font with neither size set gets 9.
double PointSizeOf(const QFont &font)
{
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
    return font.pixelSize() > 0 ? font.pixelSize() * 72.0 / dpi : 9.0;
}

// Runs that differ only in format properties other than weight and colour end up as one run. Empty
// text adds nothing.
void AddRun(TStyledLine &line, QStringView text, bool bold, std::optional<quint32> rgb)
{
    if (text.isEmpty())
        return;
    if (!line.empty() && line.back().bold == bold && line.back().rgb == rgb)
        line.back().text += text;
    else
        line.push_back(TStyledRun{text.toString(), bold, rgb});
}

} // namespace

TStyledText StyledTextFromDocument(const QTextDocument &document, const QColor &plainColor)
{
    TStyledText result;
    const QFont font = document.defaultFont();
    result.fontFamily = QFontInfo(font).family();
    result.fixedPitch = QFontInfo(font).fixedPitch();
    result.pointSize = PointSizeOf(font);
    result.lines.reserve(size_t(document.blockCount()));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        result.lines.emplace_back();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const bool bold = format.fontWeight() >= QFont::Bold;
            std::optional<quint32> rgb;
            // Any nonzero ink value maps to one of three fixed colours; a value other than
            // piNumber or piOccurrence gets the note colour.
            if (const int ink = format.intProperty(kPreviewInkProperty); ink != 0) {
                // The preview's marks in the colours of paper, whatever the screen theme.
                rgb = ink == piNumber ? kNumberRgb : ink == piOccurrence ? kOccurrenceRgb : kNoteRgb;
            } else if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
                const QColor c = format.foreground().color();
                // A foreground equal to plainColor counts as uncoloured. Otherwise only the 24 RGB
                // bits are kept and alpha is dropped.
                if (c.rgb() != plainColor.rgb())
                    rgb = quint32(c.rgb()) & 0xFFFFFF;
            }
            // A line break inside a block is a line of its own as well.
            const QString text = fragment.text();
            qsizetype from = 0;
            // The loop runs up to i equal to size so the text after the last separator is still
            // added. For example, "ab", a separator and "c" give two lines holding "ab" and "c".
            for (qsizetype i = 0; i <= text.size(); ++i) {
                if (i < text.size() && text[i] != QChar::LineSeparator)
                    continue;
                AddRun(result.lines.back(), QStringView(text).mid(from, i - from), bold, rgb);
                if (i < text.size())
                    result.lines.emplace_back();
                from = i + 1;
            }
        }
    }
    // An empty document still has one empty block; it holds no line.
    if (result.lines.size() == 1 && result.lines.front().empty())
        result.lines.clear();
    return result;
}

std::unique_ptr<QTextDocument> PrintDocumentFromStyledText(const TStyledText &text, qreal indentPx)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    QFont font = document->defaultFont();
    if (!text.fontFamily.isEmpty())
        font.setFamily(text.fontFamily);
    if (text.fixedPitch)
        font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(text.pointSize);
    document->setDefaultFont(font);

    QTextBlockFormat paragraph;
    paragraph.setLeftMargin(indentPx);
    paragraph.setTextIndent(0);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    bool first = true;
    for (const TStyledLine &line : text.lines) {
        // A new document already holds one empty block, so the first line reuses it; inserting a
        // block here would start the printout with an empty paragraph.
        if (first)
            cursor.setBlockFormat(paragraph);
        else
            cursor.insertBlock(paragraph);
        first = false;
        for (const TStyledRun &run : line) {
            QTextCharFormat format;
            format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
            if (run.rgb)
                format.setForeground(QColor::fromRgb(QRgb(*run.rgb | 0xFF000000u)));
            cursor.insertText(run.text, format);
        }
    }
    cursor.endEditBlock();
    return document;
}
