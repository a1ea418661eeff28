#pragma once
// Writing the found lines into the preview view and searching inside it.
#include "preview/RunPreview.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>

#include <functional>

class QTextEdit;

// The preview view as a sink of the preview loop: each file's header line (the path and
// ":") bold, the number prefix "%6d: " of every line bold blue and the occurrences the scan
// found bold red. It only styles what it is handed: the number, the text and the ranges of
// the occurrences come with each line. Lines are inserted in edit blocks of many lines, and
// the window gets to process its messages between them.
class TPreviewWriter : public TPreviewSink {
public:
    // processMessages (may be empty) is called about every 50 ms while lines come in, with
    // what was written so far shown; false from it stops the preview loop. The lines' bytes
    // are read in the pages of encodings, those of the run that found them.
    explicit TPreviewWriter(QTextEdit *view, std::function<bool()> processMessages = {},
                            const TEncodingContext &encodings = TEncodingContext::FromLocale());
    ~TPreviewWriter() override;
    TPreviewWriter(const TPreviewWriter &) = delete;
    TPreviewWriter &operator=(const TPreviewWriter &) = delete;

    // Empties the preview.
    void Clear();

    bool FileStarted(const QByteArray &path) override;
    bool FoundLine(const TFoundLine &line) override;
    // A file's part of the preview shows when the file is done.
    void FileDone(const QByteArray &path, bool readable) override;
    bool ProcessMessages() override;

    // The header line of a file: the shown path followed by ":".
    void AppendHeader(const QString &path);
    // One line: the number prefix, then the text with its occurrences marked. A line longer
    // than kMaxShownLineLength characters (or one the scan shortened) is shown up to there,
    // followed by the grey mark " … [Zeile gekürzt: N Zeichen]" with the line's length: the
    // text view lays out a line as one piece, and one line of megabytes would freeze it.
    // Occurrences in the shown part are marked as usual, and every occurrence counts.
    // page: a PDF's page, shown before the number; 0 for other files.
    void AppendLine(qint64 number, const TShownLine &line, int page = 0);

    static constexpr qsizetype kMaxShownLineLength = 4000;

    // The occurrences of the lines appended so far.
    qint64 Occurrences() const { return m_occurrences; }

    // Ends the writing: collapses the selection to the start of the preview.
    void Finish();

private:
    void Begin();
    void Flush();
    void NewLine();

    QTextEdit *m_view;
    std::function<bool()> m_processMessages;
    TEncodingContext m_encodings;
    QTextCursor m_cursor;
    bool m_open = false;
    int m_pending = 0;
    QElapsedTimer m_sinceMessages;
    qint64 m_occurrences = 0;
    bool m_undo = false;
    QTextCharFormat m_plain, m_header, m_number, m_found, m_shortened;
};

// One step of the text search in the preview: a new text starts from the top; otherwise the
// search starts one character after the start of the current selection (or at the caret),
// runs forward ignoring case, does not wrap, and selects what it finds. lastSearch is the
// text of the previous step and is updated. Returns whether an occurrence was selected.
bool SearchPreviewStep(QTextEdit *view, const QString &text, QString &lastSearch);
