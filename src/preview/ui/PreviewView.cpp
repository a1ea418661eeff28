#include "preview/ui/PreviewView.h"
#include "preview/FoundLines.h"
#include "support/Globals.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <vector>

namespace {
enum TMark : unsigned char { mkPlain, mkNumber, mkTerm };

QTextCharFormat MakeFormat(const QColor &color, bool bold)
{
    QTextCharFormat f;
    f.setForeground(color);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}
} // namespace

TPreviewWriter::TPreviewWriter(QTextEdit *view) : m_view(view) {}
TPreviewWriter::~TPreviewWriter() = default;

void TPreviewWriter::Clear()
{
    m_view->clear();
}

int TPreviewWriter::AppendFile(const QString &path, const QStringList &lines, const QString &term)
{
    QTextDocument *doc = m_view->document();
    const QColor text = m_view->palette().color(QPalette::Text);
    const QTextCharFormat plain = MakeFormat(text, false);
    const QTextCharFormat header = MakeFormat(text, true);
    const QTextCharFormat number = MakeFormat(QColor(0, 0, 255), true);
    const QTextCharFormat found = MakeFormat(QColor(255, 0, 0), true);
    const QTextCharFormat shortened = MakeFormat(QColor(128, 128, 128), false);

    // Undo history would keep a copy of everything inserted; the preview is read-only.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);

    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    auto newLine = [&] {
        // The first line of an empty preview goes into its empty first block.
        if (!(doc->characterCount() <= 1 && cursor.position() == 0))
            cursor.insertBlock(QTextBlockFormat(), plain);
    };

    newLine();
    cursor.insertText(path + QLatin1Char(':'), header);

    int count = 0;
    std::vector<TMark> marks;
    for (const QString &line : lines) {
        newLine();
        const qsizetype n = std::min(line.size(), kMaxShownLineLength);
        marks.assign(size_t(n), mkPlain);
        for (qsizetype i = 0; i < std::min<qsizetype>(7, n); ++i)
            marks[size_t(i)] = mkNumber;
        ForEachOccurrence(line, term, [&](qsizetype at) {
            ++count;
            if (at < n)
                std::fill(marks.begin() + at, marks.begin() + std::min(n, at + term.size()), mkTerm);
        });
        // Insert runs of equal marks, each with its format.
        qsizetype runStart = 0;
        for (qsizetype i = 1; i <= n; ++i) {
            if (i == n || marks[size_t(i)] != marks[size_t(runStart)]) {
                const TMark m = marks[size_t(runStart)];
                cursor.insertText(line.mid(runStart, i - runStart),
                                  m == mkTerm ? found : m == mkNumber ? number : plain);
                runStart = i;
            }
        }
        if (n < line.size()) {
            // The count is of the line's own text, without the number prefix "%6d: ".
            const qsizetype prefix = line.indexOf(QLatin1String(": ")) + 2;
            cursor.insertText(
                QStringLiteral(" … [Zeile gekürzt: %1 Zeichen]").arg(GroupDigits(qint64(line.size() - prefix))),
                shortened);
        }
    }
    cursor.setCharFormat(plain);
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    return count;
}

void TPreviewWriter::Finish()
{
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
