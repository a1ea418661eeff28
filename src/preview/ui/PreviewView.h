#pragma once
// Writing the found lines into the preview view and searching inside it.
#include "actions/EditorLaunch.h"
#include "preview/RunPreview.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextFormat>

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;
class QTextEdit;

// What a run of the preview stands for, kept in its character format (property
// kPreviewInkProperty) so that copies for paper or a word processor can use colours of their
// own instead of the screen theme's.
enum TPreviewInk : int { piNumber = 1, piOccurrence = 2, piNote = 3 };
inline constexpr int kPreviewInkProperty = QTextFormat::UserProperty + 1;

// The preview view as a sink of the preview loop: each file's header line (the path and
// ":") bold, the number prefix "%6d: " of every line bold in the theme's link colour and the
// occurrences the scan found bold red (both made readable on the view's background). It only
// styles what it is handed: the number, the text and the ranges of the occurrences come with
// each line.
//
// Lines are written into the preview's document while the view does not show it (the view
// keeps its last picture meanwhile, the window stays responsive): text inserted into a shown
// document is laid out piece by piece, many times slower than a document the view takes
// whole. The view gets the document back when a file is done or the window processes its
// messages, at most every 250 ms and never more often than four times what laying it out
// took, and at the end.
class TPreviewWriter : public TPreviewSink {
public:
    // processMessages (may be empty) is called about every 50 ms while lines come in; false
    // from it stops the preview loop. A writer made for a view that another one still fills
    // takes over: the earlier one shows what it wrote and then writes nothing more. The
    // lines' bytes are read in the pages of encodings, those of the run that found them.
    explicit TPreviewWriter(QTextEdit *view, std::function<bool()> processMessages = {},
                            const TEncodingContext &encodings = TEncodingContext::FromLocale());
    ~TPreviewWriter() override;
    TPreviewWriter(const TPreviewWriter &) = delete;
    TPreviewWriter &operator=(const TPreviewWriter &) = delete;

    // Empties the preview.
    void Clear();

    bool FileStarted(const QByteArray &path) override;
    bool EntryStarted(const TEntryLocation &entry, const QByteArray &shownPath) override;
    bool FoundLine(const TFoundLine &line) override;
    // A file's part of the preview shows when the file is done (when it is time to show).
    void FileDone(const QByteArray &path, bool readable) override;
    bool ProcessMessages() override;

    // The header line of a file: the shown path followed by ":".
    void AppendHeader(const QString &path);
    // One line: the number prefix, then the text with its occurrences marked. A line longer
    // than kMaxShownLineLength characters (or one the scan shortened) is shown in part, as
    // PreviewPieces cuts it (its start, or the pieces around its occurrences joined by "…"),
    // followed by the grey mark " … [Zeile gekürzt: N Zeichen]" with the line's length: the
    // text view lays out a line as one piece, and one line of megabytes would freeze it.
    // Every occurrence counts.
    // page: a PDF's page, shown before the number; 0 for other files.
    void AppendLine(qint64 number, const TShownLine &line, int page = 0);

    static constexpr qsizetype kMaxShownLineLength = 4000;

    // The occurrences of the lines appended so far.
    qint64 Occurrences() const { return m_occurrences; }

    // Shows what was written so far.
    void Flush();
    // Ends the writing: shows everything and collapses the selection to the start.
    void Finish();

private:
    void Begin();
    void ShowWhenDue();
    void NewLine();
    QTextDocument *NewDocument() const;

    QTextEdit *m_view;
    std::function<bool()> m_processMessages;
    TEncodingContext m_encodings;
    // The preview's document, written while the view shows m_blank in its place.
    QTextDocument *m_doc;
    std::unique_ptr<QTextDocument> m_blank;
    QTextCursor m_cursor;
    int m_scrolled = 0;
    bool m_open = false;
    int m_pending = 0;
    QElapsedTimer m_sinceMessages, m_sinceShown;
    qint64 m_showEveryMs = 0;
    // A later writer took over the view; this one no longer touches it.
    bool m_superseded = false;
    qint64 m_occurrences = 0;
    // The file whose lines come in; each line's block keeps its place for the editor.
    QByteArray m_path;
    TEntryLocation m_entry;
    QTextCharFormat m_plain, m_header, m_number, m_found, m_shortened;
};

// The place a line of the preview stands for, for "Im Editor öffnen": its file, its number
// and the first character of its first occurrence (1 for a line of context). A header line
// stands for its file's first found line. Nothing for a place no file's line holds.
std::optional<TEditorPlace> PreviewPlaceAt(const QTextCursor &cursor);

// One step of the text search in the preview: a new text starts from the top; otherwise the
// search starts one character after the start of the current selection (or at the caret),
// runs forward ignoring case, does not wrap, and selects what it finds. lastSearch is the
// text of the previous step and is updated. Returns whether an occurrence was selected.
bool SearchPreviewStep(QTextEdit *view, const QString &text, QString &lastSearch);
