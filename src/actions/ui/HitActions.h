#pragma once
// What the list and preview actions of the main window do with the hits: open them, copy,
// save and print the list and the found lines. The window creates one THitActions and calls
// it from its action handlers; everything that reaches the system goes through the platform
// objects (Dialogs, FileDialogs, Clipboard, Launcher, Printer), so tests drive it with fakes.
#include "actions/ListText.h"
#include "actions/StyledText.h"
#include "documents/DocumentLimits.h"

#include <QString>
#include <memory>

class QItemSelectionModel;
class QTextDocument;
class QModelIndex;
class QTextEdit;
class QWidget;
class TResultList;

class THitActions {
public:
    // owner parents the dialogs; selection must be the list's selection model (rows of list).
    THitActions(QWidget *owner, const TResultList &list, const QItemSelectionModel &selection,
                QTextEdit &preview);

    // The limits of the run whose rows these are: a member is extracted under them.
    void SetDocumentLimits(const TDocumentLimits &limits) { m_limits = limits; }

    // The current row: the first selected row in the list's present order; -1 without one.
    int CurrentRow() const;

    // Opening. The alternative program is the options' text (a path, or a bare name looked up
    // in PATH); it is checked before the row is taken, as the messages tell.
    void OpenFileStd();
    void OpenFileAlternative(const QString &alternativeProgram);
    void OpenFolder();
    // The list's double click: nothing off the rows; the alternative program when it is chosen
    // and named, the associated application otherwise.
    void LVFilesDblClick(const QModelIndex &index, bool alternativeChosen, const QString &alternativeProgram);

    // The list: every row in its present order. Nothing happens for an empty list.
    void CopySearchResult();
    void CopySearchResultIncludingPath();
    void CopyPath();
    // The selected rows as files a file manager pastes (CopiedFilesFormats); nothing happens
    // when none of them is on disk.
    void CopyFiles();
    void SaveSearchResult();
    void PrintSearchResult();

    // The whole preview, whatever the user selected in it; the selection stays as it was.
    void CopyPreview();
    void SavePreview();
    void PrintPreview();

    // The preview as widget-free styled lines (what copy, save and print write out).
    TStyledText PreviewText() const;
    // The list as the document that is printed.
    std::unique_ptr<QTextDocument> ListPrintDocument() const;
    std::unique_ptr<QTextDocument> PreviewPrintDocument() const;

private:
    const ResultEntry *CurrentEntry() const;
    // The path a program is given for the entry: its own, or for a file inside an archive the
    // copy extracted into the private folder (empty, after a message, when that failed).
    QByteArray OpenablePath(const ResultEntry &entry) const;
    // Runs an action that may fail: its error goes into the standard error box.
    template <class F> void Guarded(F &&action);

    QWidget *m_owner;
    const TResultList &m_list;
    const QItemSelectionModel &m_selection;
    QTextEdit &m_preview;
    TDocumentLimits m_limits;
};

// Indent of every printed line, in screen pixels.
inline constexpr int kPrintIndentPx = 10;
// Font size of the printed list.
inline constexpr double kListPrintPointSize = 10;
