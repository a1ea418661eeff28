#include "preview/ui/PreviewView.h"
#include "preview/FoundLines.h"
#include "support/Globals.h"
#include "support/PathText.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {
QTextCharFormat MakeFormat(const QColor &color, bool bold)
{
    QTextCharFormat f;
    f.setForeground(color);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

// Lines written between two looks at the clock.
constexpr int kLinesPerCheck = 256;
// How long the window may wait for its messages while lines are written.
constexpr qint64 kMessagesEveryMs = 50;
} // namespace

TPreviewWriter::TPreviewWriter(QTextEdit *view, std::function<bool()> processMessages,
                               const TEncodingContext &encodings)
    : m_view(view), m_processMessages(std::move(processMessages)), m_encodings(encodings)
{
    const QColor text = m_view->palette().color(QPalette::Text);
    m_plain = MakeFormat(text, false);
    m_header = MakeFormat(text, true);
    m_number = MakeFormat(QColor(0, 0, 255), true);
    m_found = MakeFormat(QColor(255, 0, 0), true);
    m_shortened = MakeFormat(QColor(128, 128, 128), false);
    m_sinceMessages.start();
}

TPreviewWriter::~TPreviewWriter() { Flush(); }

void TPreviewWriter::Clear()
{
    Flush();
    m_view->clear();
}

void TPreviewWriter::Begin()
{
    if (m_open)
        return;
    QTextDocument *doc = m_view->document();
    // Undo history would keep a copy of everything inserted; the preview is read-only.
    m_undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    m_cursor = QTextCursor(doc);
    m_cursor.beginEditBlock();
    m_cursor.movePosition(QTextCursor::End);
    m_open = true;
}

// Ends the edit block: the view lays out and shows what was inserted.
void TPreviewWriter::Flush()
{
    if (!m_open)
        return;
    m_cursor.setCharFormat(m_plain);
    m_cursor.endEditBlock();
    m_view->document()->setUndoRedoEnabled(m_undo);
    m_open = false;
    m_pending = 0;
}

void TPreviewWriter::NewLine()
{
    Begin();
    // The first line of an empty preview goes into its empty first block.
    const QTextDocument *doc = m_view->document();
    if (!(doc->characterCount() <= 1 && m_cursor.position() == 0))
        m_cursor.insertBlock(QTextBlockFormat(), m_plain);
}

void TPreviewWriter::AppendHeader(const QString &path)
{
    NewLine();
    m_cursor.insertText(path + QLatin1Char(':'), m_header);
}

void TPreviewWriter::AppendLine(qint64 number, const TShownLine &line, int page)
{
    NewLine();
    if (page > 0)
        m_cursor.insertText(QString::fromLatin1(FoundLinePagePrefix(page)), m_number);
    // The first seven characters are bold blue: "%6d:" up to six digits, the digits alone
    // from seven on.
    const QString prefix = QString::fromLatin1(FoundLinePrefix(number));
    m_cursor.insertText(prefix.first(7), m_number);
    m_cursor.insertText(prefix.sliced(7), m_plain);
    const QString &text = line.text;
    const qsizetype shown = std::min(text.size(), kMaxShownLineLength);
    qsizetype at = 0;
    for (const TTextRange &r : line.occurrences) {
        ++m_occurrences;
        if (r.begin >= shown)
            continue;
        if (r.begin > at)
            m_cursor.insertText(text.mid(at, r.begin - at), m_plain);
        const qsizetype end = std::min(r.end, shown);
        m_cursor.insertText(text.mid(r.begin, end - r.begin), m_found);
        at = end;
    }
    if (at < shown)
        m_cursor.insertText(text.mid(at, shown - at), m_plain);
    if (shown < text.size() || line.shortened)
        m_cursor.insertText(QStringLiteral(" … [Zeile gekürzt: %1 Zeichen]").arg(GroupDigits(line.length)),
                            m_shortened);
}

bool TPreviewWriter::FileStarted(const QByteArray &path)
{
    AppendHeader(PathToText(path));
    return true;
}

bool TPreviewWriter::FoundLine(const TFoundLine &line)
{
    AppendLine(line.number, ShownFoundLine(line, m_encodings), line.page);
    if (++m_pending % kLinesPerCheck != 0 || !m_processMessages || m_sinceMessages.elapsed() < kMessagesEveryMs)
        return true;
    return ProcessMessages();
}

void TPreviewWriter::FileDone(const QByteArray &, bool) { Flush(); }

bool TPreviewWriter::ProcessMessages()
{
    // Between files too only when it is time: many small files must not cost a layout each.
    if (m_sinceMessages.elapsed() < kMessagesEveryMs)
        return true;
    Flush();
    m_sinceMessages.restart();
    return !m_processMessages || m_processMessages();
}

void TPreviewWriter::Finish()
{
    Flush();
    QTextCursor c(m_view->document());
    c.movePosition(QTextCursor::Start);
    m_view->setTextCursor(c);
}

bool SearchPreviewStep(QTextEdit *view, const QString &text, QString &lastSearch)
{
    if (text != lastSearch) {
        QTextCursor c = view->textCursor();
        c.movePosition(QTextCursor::Start);
        view->setTextCursor(c);
    }
    lastSearch = text;
    const QTextCursor current = view->textCursor();
    const int start = current.hasSelection() ? current.selectionStart() + 1 : current.position();
    if (text.isEmpty())
        return false;
    // Without FindCaseSensitively the document's find ignores case.
    const QTextCursor hit = view->document()->find(text, start);
    if (hit.isNull())
        return false;
    view->setTextCursor(hit);
    return true;
}
