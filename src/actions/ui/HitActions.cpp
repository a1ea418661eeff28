/*
 * Carries out the actions on hits of the result list and on the preview text: opening a hit with
 * the desktop's program or a chosen one, showing its folder, and copying, saving and printing the
 * list and the preview. THitActions holds references to the list, its selection model and the
 * preview widget, so it works on whatever these show at the moment of the call; the current hit is
 * the topmost selected row. Saving and printing run inside Guarded, which turns a thrown error
 * into a log entry and an error dialog. A member inside an archive goes through OpenablePath to an
 * extracted copy before any program gets it.
 */
#include "actions/ui/HitActions.h"

#include "actions/ui/DeleteFiles.h"
#include "actions/ui/ResultListInteraction.h"
#include "actions/ui/StyledDocument.h"
#include "documents/MemberAccess.h"
#include "platform/Programs.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Launcher.h"
#include "platform/ui/Printer.h"
#include "search/ResultList.h"
#include "support/AtomicFile.h"
#include "support/Busy.h"
#include "support/Errors.h"
#include "support/Globals.h"
#include "support/Log.h"
#include "support/PathText.h"

#include <QItemSelectionModel>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Filters are given as pairs of a label and a pattern, joined by "|".
const TFileDialogRequest kSaveListDialog{QStringLiteral("Suchergebnisliste als Datei speichern"),
                                         QStringLiteral("Textdatei (*.txt)|*.txt|CSV-Datei (*.csv)|*.csv|"
                                                        "Alle Dateien (*.*)|*.*"),
                                         QStringLiteral("txt"), QByteArray()};
// The RTF filter comes first, but SavePreview picks the writer from the chosen name alone.
const TFileDialogRequest kSavePreviewDialog{
    QStringLiteral("Fundstellen als Datei speichern"),
    QStringLiteral("Rich-Text Format (*.rtf)|*.rtf|Textdatei (*.txt)|*.txt|Alle Dateien (*.*)|*.*"),
    QStringLiteral("rtf"), QByteArray()};

} // namespace

THitActions::THitActions(QWidget *owner, const TResultList &list, const QItemSelectionModel &selection,
                         QTextEdit &preview)
    : m_owner(owner), m_list(list), m_selection(selection), m_preview(preview)
{
}

// Only EZolvError and std::exception are caught; both are logged as errors and shown in a dialog
// on the owner. Any other thrown type passes on to the caller.
template <class F> void THitActions::Guarded(F &&action)
{
    QString message;
    try {
        action();
        return;
    } catch (const EZolvError &e) {
        message = e.Message();
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    }
    WriteLog(llError, message);
    Dialogs().ShowError(m_owner, message);
}

int THitActions::CurrentRow() const
{
    // The ranges are not ordered; the smallest top row is the first in the present order.
    int first = -1;
    for (const QItemSelectionRange &range : m_selection.selection())
        if (range.isValid() && (first < 0 || range.top() < first))
            first = range.top();
    // A row at or beyond Count counts as none. With nothing selected, first stays -1, which is
    // below any count and so is returned as it is.
    return first < m_list.Count() ? first : -1;
}

const ResultEntry *THitActions::CurrentEntry() const
{
    const int row = CurrentRow();
    // Callers treat nullptr as nothing to do.
    return row < 0 ? nullptr : &m_list.Entry(row);
}

// Answers an empty path when the member could not be extracted, after telling the user; each
// caller checks for empty before launching anything.
QByteArray THitActions::OpenablePath(const ResultEntry &entry) const
{
    const QByteArray path = OpenableEntryPath(entry.Location(), m_limits);
    if (path.isEmpty())
        Dialogs().MessageBox(m_owner, mkError, QStringLiteral("Entpacken nicht möglich"),
                             QStringLiteral("\"%1\" konnte nicht aus dem Archiv entpackt werden. Der Grund steht im "
                                            "Protokoll.")
                                 .arg(PathToText(entry.NativePath())),
                             mbOK);
    return path;
}

void THitActions::OpenFileStd()
{
    if (const ResultEntry *e = CurrentEntry()) {
        const QByteArray path = OpenablePath(*e);
        if (!path.isEmpty())
            Launcher().OpenDocument(path);
    }
}

// The checks run in this order: a defined setting, a program that resolves, a current hit, an
// openable path. So a missing program is reported before any archive member is extracted.
void THitActions::OpenFileAlternative(const QString &alternativeProgram)
{
    if (alternativeProgram.isEmpty()) {
        Dialogs().MessageBox(m_owner, mkError, QStringLiteral("Keine alternative Anwendung definiert"),
                             QStringLiteral("Um die Datei mit einer alternativen Anwendung zu öffnen, müssen Sie "
                                            "diese zuvor einmalig in den Einstellungen definieren."),
                             mbOK);
        return;
    }
    // A folder, a missing file and a file without execute permission alike cannot be started.
    const QByteArray program = ResolveProgram(TextToPath(alternativeProgram));
    if (program.isEmpty()) {
        Dialogs().MessageBox(m_owner, mkError, QStringLiteral("Anwendung nicht gefunden"),
                             QStringLiteral("Die in den Einstellungen definierte alternative Anwendung \"%1\" "
                                            "konnte nicht gefunden werden!")
                                 .arg(alternativeProgram),
                             mbOK);
        return;
    }
    const ResultEntry *e = CurrentEntry();
    if (!e)
        return;
    const QByteArray path = OpenablePath(*e);
    if (path.isEmpty())
        return;
    // The full path is one argument, whatever it holds.
    // A program that exists but cannot be started (not a program at all, say) is told, not
    // passed over in silence.
    const int error = Launcher().StartProgram(program, path);
    // StartProgram answers 0 on success; any other value is passed to SystemErrorText for the
    // message.
    if (error != 0) {
        const QString message = QStringLiteral("Die alternative Anwendung \"%1\" konnte nicht gestartet werden: %2")
                                    .arg(alternativeProgram, SystemErrorText(error));
        WriteLog(llError, message);
        Dialogs().ShowError(m_owner, message);
    }
}

void THitActions::OpenFolder()
{
    const ResultEntry *e = CurrentEntry();
    if (!e)
        return;
    // A file inside an archive: the archive is shown in its folder.
    const TEntryLocation where = e->Location();
    Launcher().ShowInFolder(where.DiskPath(), where.folder);
}

void THitActions::LVFilesDblClick(const QModelIndex &index, bool alternativeChosen, const QString &alternativeProgram)
{
    if (!index.isValid())
        return;
    // An alternative chosen without a program set falls back to the standard program, instead of
    // the error that OpenFileAlternative would show.
    if (alternativeChosen && !alternativeProgram.isEmpty())
        OpenFileAlternative(alternativeProgram);
    else
        OpenFileStd();
}

void THitActions::CopySearchResult()
{
    const TBusy busy;
    // An empty list leaves the clipboard as it was.
    if (m_list.Count() > 0)
        Clipboard().SetText(ListClipboardText(m_list.Entries(), ltNames));
}

void THitActions::CopySearchResultIncludingPath()
{
    const TBusy busy;
    if (m_list.Count() > 0)
        Clipboard().SetText(ListClipboardText(m_list.Entries(), ltPaths));
}

void THitActions::CopyPath()
{
    // Copies the folder text the list shows, not the full path.
    if (const ResultEntry *e = CurrentEntry())
        Clipboard().SetText(e->folder);
}

void THitActions::CopyFiles()
{
    const TBusy busy;
    // Unlike the single-hit actions, this takes every selected row. Empty formats mean nothing
    // could be copied, and the clipboard is then left untouched.
    const TClipboardFormats formats = CopiedFilesFormats(m_list, SelectedRows(&m_selection));
    if (!formats.isEmpty())
        Clipboard().SetFormats(formats);
}

void THitActions::SaveSearchResult()
{
    if (m_list.Count() == 0)
        return;
    const QByteArray fileName = FileDialogs().SaveFileName(m_owner, kSaveListDialog);
    // An empty name ends here without writing anything.
    if (fileName.isEmpty())
        return;
    Guarded([&] {
        const TBusy busy;
        // A name ending with ".csv" (the CSV filter adds it to a bare name) gets the columns
        // for a spreadsheet, any other the plain list of paths.
        SaveFileAtomically(fileName, IsCsvFileName(fileName) ? ListCsv(m_list.Entries())
                                                             : ListText(m_list.Entries(), ltPaths));
    });
}

std::unique_ptr<QTextDocument> THitActions::ListPrintDocument() const
{
    QStringList lines;
    lines.reserve(m_list.Count());
    for (const ResultEntry &e : m_list.Entries())
        lines << e.FullPath();
    // The face stays the reader's default; only the size is the list's own.
    return PrintDocumentFromStyledText(StyledTextFromLines(lines, QString(), kListPrintPointSize), kPrintIndentPx);
}

void THitActions::PrintSearchResult()
{
    if (m_list.Count() == 0)
        return; // no empty page
    Guarded([&] {
        const TBusy busy;
        // ListPrintDocument builds a fresh document; the temporary unique_ptr keeps it alive until
        // this Print call returns.
        Printer().Print(*ListPrintDocument());
    });
}

TStyledText THitActions::PreviewText() const
{
    // Rebuilt from the widget's document at each call, so copying, saving and printing always take
    // what the preview shows at that moment. The palette's text colour goes along to
    // StyledTextFromDocument.
    return StyledTextFromDocument(*m_preview.document(), m_preview.palette().color(QPalette::Text));
}

std::unique_ptr<QTextDocument> THitActions::PreviewPrintDocument() const
{
    return PrintDocumentFromStyledText(PreviewText(), kPrintIndentPx);
}

void THitActions::CopyPreview()
{
    // Taken from the document, not through a selection: the user's selection is never moved.
    const TBusy busy;
    const TStyledText text = PreviewText();
    // All three formats go on the clipboard together, so the receiving program can take the
    // richest one it reads.
    Clipboard().SetFormatted(RtfFromStyledText(text), HtmlFromStyledText(text), PlainFromStyledText(text));
}

void THitActions::SavePreview()
{
    const QByteArray fileName = FileDialogs().SaveFileName(m_owner, kSavePreviewDialog);
    if (fileName.isEmpty())
        return;
    Guarded([&] {
        const TBusy busy;
        const TStyledText text = PreviewText();
        // A name holding ".rtf" gets Rich Text; any other gets the plain lines as bytes, where
        // characters that stood for non-UTF-8 path bytes become those bytes again.
        SaveFileAtomically(fileName, IsRtfFileName(fileName) ? RtfFromStyledText(text) : TextFileFromStyledText(text));
    });
}

void THitActions::PrintPreview()
{
    // A copy with the indents is printed; the preview itself keeps its selection and layout.
    Guarded([&] {
        const TBusy busy;
        // Printed inside Guarded, so a printer error becomes a dialog instead of an exception
        // leaving the action.
        Printer().Print(*PreviewPrintDocument());
    });
}
