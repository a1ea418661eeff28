#include "preview/ui/PreviewView.h"
#include "preview/FoundLines.h"
#include "preview/ShownPieces.h"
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

// Tab characters stand at stops every kTabColumns columns from the start of a line's text,
// as terminals and editors show them, so tables of tab-separated values line up.
constexpr int kTabColumns = 8;

qreal ColumnWidth(const QTextDocument *doc) { return QFontMetricsF(doc->defaultFont()).horizontalAdvance(QLatin1Char(' ')); }

// The number prefix ("%6d: ") is eight columns wide: the document's stops every eight
// columns from the left are the stops of the text too.
void SetTabStops(QTextDocument *doc)
{
    QTextOption option = doc->defaultTextOption();
    option.setTabStopDistance(kTabColumns * ColumnWidth(doc));
    doc->setDefaultTextOption(option);
}

// A prefix of another width (a line number from 1,000,000 on, a PDF's page) moves the text
// off the document's stops: the line gets stops of its own, counted from its text.
QTextBlockFormat TabStopsAfter(const QTextDocument *doc, qsizetype prefixColumns, const QString &text)
{
    QTextBlockFormat format;
    const qreal column = ColumnWidth(doc);
    // The last column a tab of this text can reach: every character one column, every tab
    // at most kTabColumns.
    const qsizetype tabs = text.count(QLatin1Char('\t'));
    const qsizetype stops = (text.size() + tabs * (kTabColumns - 1)) / kTabColumns + 1;
    QList<QTextOption::Tab> positions;
    positions.reserve(stops);
    for (qsizetype k = 1; k <= stops; ++k)
        positions.append(QTextOption::Tab(qreal(prefixColumns + k * kTabColumns) * column, QTextOption::LeftTab));
    format.setTabPositions(positions);
    return format;
}

// A preview line's place, kept in its block (a header's line is 0).
struct TPlaceData : QTextBlockUserData {
    TPlaceData(const QByteArray &path, const TEntryLocation &entry, qint64 line, qint64 column, bool found)
        : place{path, line, column, entry}, found(found)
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
    SetTabStops(m_doc);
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
    SetTabStops(doc);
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
    const QString pagePrefix = page > 0 ? QString::fromLatin1(FoundLinePagePrefix(page)) : QString();
    const QString prefix = QString::fromLatin1(FoundLinePrefix(number));
    const qsizetype prefixColumns = pagePrefix.size() + prefix.size();
    // Every occurrence counts; a line too long to lay out shows the pieces around them.
    m_occurrences += qint64(line.occurrences.size());
    const TShownLine shown = PreviewPieces(line, kMaxShownLineLength);
    const QString &text = shown.text;
    if (prefixColumns % kTabColumns != 0 && text.contains(QLatin1Char('\t')))
        m_cursor.setBlockFormat(TabStopsAfter(m_doc, prefixColumns, text));
    if (page > 0)
        m_cursor.insertText(pagePrefix, m_number);
    // The first seven characters are bold blue: "%6d:" up to six digits, the digits alone
    // from seven on.
    m_cursor.insertText(prefix.first(7), m_number);
    m_cursor.insertText(prefix.sliced(7), m_plain);
    qsizetype at = 0;
    for (const TTextRange &r : shown.occurrences) {
        if (r.begin > at)
            m_cursor.insertText(text.mid(at, r.begin - at), m_plain);
        m_cursor.insertText(text.mid(r.begin, r.end - r.begin), m_found);
        at = r.end;
    }
    if (at < text.size())
        m_cursor.insertText(text.mid(at), m_plain);
    if (shown.shortened)
        m_cursor.insertText(QStringLiteral(" … [Zeile gekürzt: %1 Zeichen]").arg(GroupDigits(line.length)),
                            m_shortened);
}

bool TPreviewWriter::FileStarted(const QByteArray &path) { return EntryStarted(TEntryLocation::OnDisk(path), path); }

bool TPreviewWriter::EntryStarted(const TEntryLocation &entry, const QByteArray &shownPath)
{
    if (m_superseded)
        return false;
    AppendHeader(PathToText(shownPath));
    m_path = shownPath;
    m_entry = entry;
    m_cursor.block().setUserData(new TPlaceData(m_path, m_entry, 0, 0, false));
    return true;
}

bool TPreviewWriter::FoundLine(const TFoundLine &line)
{
    if (m_superseded)
        return false;
    const TShownLine shown = ShownFoundLine(line, m_encodings);
    AppendLine(line.number, shown, line.page);
    const qint64 column = shown.occurrences.empty() ? 1 : shown.occurrences.front().begin + 1;
    m_cursor.block().setUserData(new TPlaceData(m_path, m_entry, line.number, column, !line.context));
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
    return TEditorPlace{data->place.path, 1, 1, data->place.entry};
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
