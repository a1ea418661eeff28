#include "preview/ui/PreviewView.h"
#include "preview/FoundLines.h"
#include "support/Globals.h"
#include "support/PathText.h"
#include "support/ui/ThemeColors.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QHash>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {
QTextCharFormat MakeFormat(const QColor &color, bool bold, int ink = 0)
{
    QTextCharFormat f;
    f.setForeground(color);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    if (ink != 0)
        f.setProperty(kPreviewInkProperty, ink);
    return f;
}

// A preview line's place, kept in its block (a header's line is 0).
struct TPlaceData : QTextBlockUserData {
    TPlaceData(const QByteArray &path, qint64 line, qint64 column, bool found)
        : place{path, line, column}, found(found)
    {
    }
    TEditorPlace place;
    bool found;
};

const TPlaceData *PlaceData(const QTextBlock &block) { return dynamic_cast<const TPlaceData *>(block.userData()); }

// Lines written between two looks at the clock.
constexpr int kLinesPerCheck = 256;
// How long the window may wait for its messages while lines are written.
constexpr qint64 kMessagesEveryMs = 50;
// Showing the document lays all of it out again; between two showings lie at least this
// long and four times what the last showing took, so a long preview spends most of its time
// writing.
constexpr qint64 kShowEveryMs = 250;

// The writer that fills a view now. A row selected while the window processes its messages
// starts a new preview over one still being written; the earlier writer then steps aside.
QHash<const QTextEdit *, TPreviewWriter *> &ActiveWriters()
{
    static QHash<const QTextEdit *, TPreviewWriter *> writers;
    return writers;
}
} // namespace

TPreviewWriter::TPreviewWriter(QTextEdit *view, std::function<bool()> processMessages,
                               const TEncodingContext &encodings)
    : m_view(view), m_processMessages(std::move(processMessages)), m_encodings(encodings),
      m_blank(std::make_unique<QTextDocument>())
{
    if (TPreviewWriter *earlier = ActiveWriters().value(m_view)) {
        earlier->Flush();
        earlier->m_superseded = true;
    }
    ActiveWriters().insert(m_view, this);
    m_doc = m_view->document();
    // The view's own document becomes one the writer may replace and delete: the view would
    // delete a document of its own as soon as another one takes its place.
    if (m_doc->parent() != m_view)
        m_doc->setParent(m_view);
    m_doc->setUndoRedoEnabled(false);
    m_blank->setUndoRedoEnabled(false);
    const QColor text = m_view->palette().color(QPalette::Text);
    const TThemeInks inks = ThemeInks(m_view->palette());
    m_plain = MakeFormat(text, false);
    m_header = MakeFormat(text, true);
    m_number = MakeFormat(inks.number, true, piNumber);
    m_found = MakeFormat(inks.occurrence, true, piOccurrence);
    m_shortened = MakeFormat(inks.note, false, piNote);
    m_sinceMessages.start();
    m_sinceShown.start();
}

TPreviewWriter::~TPreviewWriter()
{
    Flush();
    if (ActiveWriters().value(m_view) == this)
        ActiveWriters().remove(m_view);
}

QTextDocument *TPreviewWriter::NewDocument() const
{
    auto *doc = new QTextDocument(m_view);
    doc->setUndoRedoEnabled(false); // undo would keep a copy of everything; the preview is read-only
    doc->setDefaultFont(m_doc->defaultFont());
    doc->setDefaultTextOption(m_doc->defaultTextOption());
    doc->setDocumentMargin(m_doc->documentMargin());
    return doc;
}

void TPreviewWriter::Clear()
{
    if (m_superseded)
        return;
    Flush();
    m_cursor = QTextCursor();
    QTextDocument *old = m_doc;
    m_doc = NewDocument();
    m_view->setDocument(m_doc);
    delete old;
    m_showEveryMs = 0; // the first lines of a new preview show as soon as their file is done
}

// Takes the document from the view to write into it. The view keeps showing what it showed
// (its updates are off) until the document comes back.
void TPreviewWriter::Begin()
{
    if (m_open)
        return;
    if (m_view->document() == m_doc) {
        // Where the user scrolled to, to come back there when the document is shown again.
        m_scrolled = m_view->verticalScrollBar()->value();
        m_view->setUpdatesEnabled(false);
        m_view->setDocument(m_blank.get());
        // A document without a page size is not laid out while it is written.
        m_doc->setPageSize(QSizeF(0, 0));
    }
    m_cursor = QTextCursor(m_doc);
    m_cursor.movePosition(QTextCursor::End);
    m_cursor.beginEditBlock();
    m_open = true;
}

void TPreviewWriter::Flush()
{
    if (m_superseded)
        return;
    if (m_open) {
        m_cursor.setCharFormat(m_plain);
        m_cursor.endEditBlock();
        m_open = false;
    }
    m_pending = 0;
    if (m_view->document() == m_doc)
        return;
    QElapsedTimer cost;
    cost.start();
    m_view->setDocument(m_doc);
    if (m_scrolled > 0) {
        // Laid out at least down to where the user scrolled (a line is never less than half
        // the font's line spacing high), so that the scroll bar reaches that place again.
        const int line = std::max(1, QFontMetrics(m_doc->defaultFont()).lineSpacing() / 2);
        const int block = std::min(m_doc->blockCount() - 1, (m_scrolled + m_view->viewport()->height()) / line);
        m_doc->documentLayout()->blockBoundingRect(m_doc->findBlockByNumber(block));
        m_view->verticalScrollBar()->setValue(m_scrolled);
        m_scrolled = 0;
    }
    m_view->setUpdatesEnabled(true);
    m_showEveryMs = std::max(kShowEveryMs, 4 * cost.elapsed());
    m_sinceShown.restart();
}

void TPreviewWriter::ShowWhenDue()
{
    if (m_sinceShown.elapsed() >= m_showEveryMs)
        Flush();
}

void TPreviewWriter::NewLine()
{
    Begin();
    // The first line of an empty preview goes into its empty first block.
    if (!(m_doc->characterCount() <= 1 && m_cursor.position() == 0))
        m_cursor.insertBlock(QTextBlockFormat(), m_plain);
}

void TPreviewWriter::AppendHeader(const QString &path)
{
    if (m_superseded)
        return;
    NewLine();
    m_cursor.insertText(path + QLatin1Char(':'), m_header);
}

void TPreviewWriter::AppendLine(qint64 number, const TShownLine &line, int page)
{
    if (m_superseded)
        return;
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
    if (m_superseded)
        return false;
    AppendHeader(PathToText(path));
    m_path = path;
    m_cursor.block().setUserData(new TPlaceData(m_path, 0, 0, false));
    return true;
}

bool TPreviewWriter::FoundLine(const TFoundLine &line)
{
    if (m_superseded)
        return false;
    const TShownLine shown = ShownFoundLine(line, m_encodings);
    AppendLine(line.number, shown, line.page);
    const qint64 column = shown.occurrences.empty() ? 1 : shown.occurrences.front().begin + 1;
    m_cursor.block().setUserData(new TPlaceData(m_path, line.number, column, !line.context));
    if (++m_pending % kLinesPerCheck != 0 || !m_processMessages || m_sinceMessages.elapsed() < kMessagesEveryMs)
        return true;
    return ProcessMessages();
}

void TPreviewWriter::FileDone(const QByteArray &, bool) { ShowWhenDue(); }

bool TPreviewWriter::ProcessMessages()
{
    if (m_superseded)
        return false;
    // Between files too only when it is time: many small files must not cost a look each.
    if (m_sinceMessages.elapsed() < kMessagesEveryMs)
        return true;
    ShowWhenDue();
    m_sinceMessages.restart();
    return !m_processMessages || m_processMessages();
}

void TPreviewWriter::Finish()
{
    Flush();
    if (m_superseded)
        return;
    QTextCursor c(m_doc);
    c.movePosition(QTextCursor::Start);
    m_view->setTextCursor(c);
}

std::optional<TEditorPlace> PreviewPlaceAt(const QTextCursor &cursor)
{
    const QTextBlock block = cursor.block();
    const TPlaceData *data = PlaceData(block);
    if (!data)
        return std::nullopt;
    if (data->place.line > 0)
        return data->place;
    for (QTextBlock next = block.next(); next.isValid(); next = next.next()) {
        const TPlaceData *line = PlaceData(next);
        if (!line || line->place.line == 0)
            break;
        if (line->found)
            return line->place;
    }
    return TEditorPlace{data->place.path, 1, 1};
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
