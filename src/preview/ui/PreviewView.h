#pragma once
// Writing the found lines into the preview view and searching inside it.
#include <QString>
#include <QStringList>

class QTextEdit;

// Appends files' found lines to the preview in one pass each: the header line bold, the
// number prefix (first seven characters) of every line bold blue and each occurrence of the
// search text bold red. Formats are applied where the text is inserted, never by searching
// the document again, so a preview of many lines builds in linear time.
class TPreviewWriter {
public:
    explicit TPreviewWriter(QTextEdit *view);
    ~TPreviewWriter();
    TPreviewWriter(const TPreviewWriter &) = delete;
    TPreviewWriter &operator=(const TPreviewWriter &) = delete;

    // Empties the preview.
    void Clear();

    // Appends the header "path:" and the file's output lines (already formatted "%6d: %s"
    // and decoded). Occurrences of term are found ignoring case, from the start of each line
    // and without overlap, so digits of the number prefix count as well. Returns the count,
    // taken over the whole lines.
    // A line longer than kMaxShownLineLength characters is shown up to there, followed by
    // the grey mark " … [Zeile gekürzt: N Zeichen]": the text view lays out a line as one
    // piece, and one line of megabytes would freeze it. Occurrences in the shown part are
    // marked as usual.
    int AppendFile(const QString &path, const QStringList &lines, const QString &term);

    static constexpr qsizetype kMaxShownLineLength = 4000;

    // Collapses the selection to the start of the preview.
    void Finish();

private:
    QTextEdit *m_view;
};

// One step of the text search in the preview: a new text starts from the top; otherwise the
// search starts one character after the start of the current selection (or at the caret),
// runs forward ignoring case, does not wrap, and selects what it finds. lastSearch is the
// text of the previous step and is updated. Returns whether an occurrence was selected.
bool SearchPreviewStep(QTextEdit *view, const QString &text, QString &lastSearch);
