#include "app/FrmMain.h"

#include "app/ControlStates.h"
#include "app/PreviewPanel.h"
#include "app/ResultPanel.h"
#include "app/Ribbon.h"
#include "app/SearchPanel.h"
#include "app/SearchRunner.h"
#include "app/StatusBar.h"
#include "app/Widgets.h"
#include "app/WindowProfiles.h"
#include "platform/ui/Dialogs.h"
#include "replace/ReplaceWriter.h"
#include "search/ResultList.h"
#include "settings/SettingsPath.h"
#include "settings/ui/DisplayOptions.h"
#include "settings/ui/FrmInfo.h"
#include "settings/ui/WindowPlacement.h"
#include "support/Globals.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWindow>

// The icons live in the window library; a static library must register them itself.
static void InitResources() { Q_INIT_RESOURCE(resources); }

namespace {
void WaitCursorOn() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void WaitCursorOff() { QApplication::restoreOverrideCursor(); }
} // namespace

TFrmMain::TFrmMain(QWidget *parent, const QList<QByteArray> &arguments)
    : QMainWindow(parent), FArguments(arguments)
{
    setObjectName(QStringLiteral("FrmMain"));
    InitResources();
    ListOpenMenusAsApplicationChildren();
    SetBusyCursorHandler(WaitCursorOn, WaitCursorOff);
    FResults = new TResultList(this);
    CreateActions(this);
    CreateParts();
    resize(kDesignedClientWidth, kDesignedClientHeight);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    FControlTargets.Resolve(*this);
    ConnectHandlers();
    SwallowUnboundAltLetters(this);
    FormCreate();
}

TFrmMain::~TFrmMain() { SetBusyCursorHandler(nullptr, nullptr); }

void TFrmMain::CreateParts()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The parts meet edge to edge in touch mode too; the room a finger needs is within them.
    SetTouchSpacing(layout, 0);
    Ribbon = new TRibbon(*this, FSmallIcon, FLargeIcon, central);
    layout->addWidget(Ribbon);
    TRunState &run = *this;
    FProfiles = std::make_unique<TWindowProfiles>(*this, *Ribbon, run);
    const auto inProgress = [this] { return FInProgress; };
    PnlMain = new TSearchPanel(*this, inProgress, central);
    layout->addWidget(PnlMain);
    PnlFileList = new TResultPanel(FResults, *this, FSmallIcon, central);
    PnlPreview = new TPreviewPanel(*this, inProgress, FSmallIcon, central);
    Splitter = new QSplitter(Qt::Vertical, central);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setAccessibleName(QStringLiteral("Trenner zwischen Ergebnisliste und Fundstellen"));
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(PnlFileList);
    Splitter->addWidget(PnlPreview);
    // A taller window gives the list twice what it gives the preview.
    Splitter->setStretchFactor(0, 2);
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter, 1);
    // Below the space its parts need (the minimum window size is smaller than that) the
    // window scrolls instead of drawing its controls over each other.
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("ScrMain"));
    scroller->setAccessibleName(QStringLiteral("Hauptbereich"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(central);
    setCentralWidget(scroller);
    StatusBar = new TStatusBar(this);
    setStatusBar(StatusBar);

    const auto setIdle = [this](bool idle) { UpdateControlStates(idle); };
    PnlFileList->ConnectHitActions(PnlPreview->View(), run, FOptions, setIdle);
    PnlPreview->ConnectAnalysis(*FResults, *PnlFileList->Selection(), run, *StatusBar, setIdle);
    FSearchRunner = std::make_unique<TSearchRunner>(
        TSearchRunner::TParts{*this, *PnlMain, *FResults, *PnlFileList, *StatusBar, *ActCancelSearch}, run, FOptions,
        [this] { return CriteriaFromControls(); }, [this] { ClearResults(); }, setIdle);
}

void TFrmMain::ConnectHandlers()
{
    // The actions whose handlers take no argument, each to its handler here.
    const std::pair<QAction *, void (TFrmMain::*)()> handlers[] = {
        {ActStartSearch, &TFrmMain::ActStartSearchExecute},
        {ActCancelSearch, &TFrmMain::ActCancelSearchExecute},
        {ActEraseHistory, &TFrmMain::ActEraseHistoryExecute},
        {ActOptions, &TFrmMain::ActOptionsExecute},
        {ActNewProfile, &TFrmMain::ActNewProfileExecute},
        {ActOpenFileStd, &TFrmMain::ActOpenFileStdExecute},
        {ActOpenFileAlternative, &TFrmMain::ActOpenFileAlternativeExecute},
        {ActOpenFolder, &TFrmMain::ActOpenFolderExecute},
        {ActCopyPath, &TFrmMain::ActCopyPathExecute},
        {ActCopyFiles, &TFrmMain::ActCopyFilesExecute},
        {ActSaveSearchResult, &TFrmMain::ActSaveSearchResultExecute},
        {ActPrintSearchResult, &TFrmMain::ActPrintSearchResultExecute},
        {ActCopySearchResult, &TFrmMain::ActCopySearchResultExecute},
        {ActCopySearchResultIncludingPath, &TFrmMain::ActCopySearchResultIncludingPathExecute},
        {ActSelectAllFiles, &TFrmMain::ActSelectAllFilesExecute},
        {ActDeleteFiles, &TFrmMain::ActDeleteFilesExecute},
        {ActReplace, &TFrmMain::ActReplaceExecute},
        {ActUndoReplace, &TFrmMain::ActUndoReplaceExecute},
        {ActSavePreview, &TFrmMain::ActSavePreviewExecute},
        {ActPrintPreview, &TFrmMain::ActPrintPreviewExecute},
        {ActCopyPreview, &TFrmMain::ActCopyPreviewExecute},
        {ActOpenInEditor, &TFrmMain::ActOpenInEditorExecute},
        {ActSelectFolder, &TFrmMain::ActSelectFolderExecute},
        {ActSelectFolders, &TFrmMain::ActSelectFoldersExecute},
        {ActCheckUpdate, &TFrmMain::ActCheckUpdateExecute},
        {ActShowHelp, &TFrmMain::ActShowHelpExecute},
        {ActShowPDF, &TFrmMain::ActShowPDFExecute},
        {ActShowHomepage, &TFrmMain::ActShowHomepageExecute},
    };
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
    connect(ActShowPreview, &QAction::triggered, this, [this] { ChkIncludeSubdirsPropertiesChange(ActShowPreview); });
    connect(ActOpenProfile, &QAction::triggered, this, [this] { ActOpenProfileExecute(ActOpenProfile); });
    connect(ActSaveProfile, &QAction::triggered, this, [this] { ActSaveProfileExecute(ActSaveProfile); });
    connect(ActSaveProfileAs, &QAction::triggered, this, [this] { ActSaveProfileExecute(ActSaveProfileAs); });
    connect(PnlMain, &TSearchPanel::CriteriaChanged, this, &TFrmMain::ChkIncludeSubdirsPropertiesChange);
    connect(PnlMain, &TSearchPanel::ReplacementChanged, this, [this] { UpdateControlStates(FIdle); });
    connect(PnlFileList, &TResultPanel::RowSelected, this, [this](int, bool selected) { LVFilesSelectItem(selected); });
    connect(PnlFileList, &TResultPanel::RowDoubleClicked, this, &TFrmMain::LVFilesDblClick);
    connect(PnlFileList, &TResultPanel::OpenInEditorRequested, this, &TFrmMain::OpenRowInEditor);
    connect(PnlPreview, &TPreviewPanel::OpenInEditorRequested, this, &TFrmMain::OpenPlaceInEditor);
    connect(PnlPreview, &TPreviewPanel::CountSurroundingLinesChanged, this,
            &TFrmMain::EdtCountSurroundingLinesPropertiesChange);
    ConnectHelpHandlers();
}

bool TFrmMain::event(QEvent *event)
{
    // Hints are shown as tooltips; as temporary status messages they would hide the count
    // and the folder in the status bar whenever the mouse rests on a button.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void TFrmMain::FormCreate()
{
    // The settings file, the help file and the options dialog join here with the parts of
    // the program that own them.
    InitSettingsFilePath(QCoreApplication::applicationFilePath());
    FrmInfo = new TFrmInfo(QCoreApplication::applicationDirPath(), QFileInfo(SettingsFilePath()).absolutePath(), this);
    FrmInfo->onHelp = [this](int topic) { ShowHelp(FrmInfo, topic); };
    ConnectToDesktop(*FrmInfo);
    UpdateCaption();
    ApplyDpi(0);
    // The defaults stand where the settings hold nothing; the arrow shows the sort.
    PnlFileList->ShowSortArrow(PnlFileList->SortColumn(), PnlFileList->SortDirection());
    LoadSettings();
    LoadAppOptions();
    ApplyDisplayOptions();
    // A replace of an earlier start can still be undone from its backups.
    FUndoReplace = !LastReplaceFolder().isEmpty();
    UpdateControlStates(true);
    SetModified(false);
    // The command line, then the profile it or the settings name: what the window starts
    // with counts as unmodified.
    const TCommandLineResult commandLine = FProfiles->ApplyCommandLine(FArguments);
    FAutoStart = commandLine.autoStart;
    FPathFromParameter = commandLine.pathFromParameter;
    ActOpenProfileExecute(nullptr);
    SetModified(false);
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FShownOnce) {
        FShownOnce = true;
        // Moved to a screen with another DPI: choose the icon sizes anew.
        if (QWindow *handle = windowHandle())
            connect(handle, &QWindow::screenChanged, this, [this] { ApplyDpi(0); });
        FormShow();
    }
}

void TFrmMain::FormShow()
{
    // The stored placement (a first start fills a good part of the screen, never less than
    // the window's minimum); the result panel takes its stored share of the height it shares
    // with the preview. The parts have their final sizes only now that they are shown.
    UpdateMinimumSize();
    LoadWindowPlacement(this, SettingsFilePath(), Splitter,
                        QSize(kDesignedClientWidth, kDesignedClientHeight).expandedTo(minimumSize()), PaneNeeds());
    PostUpdateCheckIfDue();
    // The auto start is posted, so it runs once the window is shown.
    if (FAutoStart)
        QMetaObject::invokeMethod(
            this, [this] {
                if (ActStartSearch->isEnabled())
                    ActStartSearch->trigger();
            },
            Qt::QueuedConnection);
    if (FPathFromParameter)
        PnlMain->FocusFileName();
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // A running search or analysis stops at its next test of the flag, also when the
    // window stays open.
    FCancel = true;
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TFrmMain::ApplyDpi(int dpi)
{
    // Icon sizes are in the window system's logical pixels: where it scales the whole
    // screen (a device pixel ratio above 1) the vector icons are drawn sharp at that scale
    // already, and only a screen that reports a higher logical DPI takes the larger sets.
    if (dpi <= 0)
        dpi = screen() ? qRound(screen()->logicalDotsPerInch()) : 96;
    const bool high = dpi >= 144;
    const int dpiSmallIcon = high ? 24 : 16;
    // Touch mode takes the larger small icons for the small buttons a finger aims at: the
    // tool rows and the ribbon's columns.
    FSmallIcon = FOptions.touchMode == 1 ? 24 : dpiSmallIcon;
    FLargeIcon = high ? 48 : 32;
    // The window's own buttons only: the options dialog, a child as well, sizes its own.
    ApplyIconSizes(centralWidget(), FSmallIcon, FLargeIcon);
    // The folder buttons stand as high as the folder field beside them.
    ApplyIconSizes(PnlMain, dpiSmallIcon, FLargeIcon);
}

TPaneNeeds TFrmMain::PaneNeeds() const
{
    // Touch mode's taller rows leave less height: the list's rows come first there, the
    // preview keeps its tool row and a few lines.
    const int lines = FOptions.touchMode == 1 ? kTouchPreviewLinesInView : kPreviewLinesInView;
    return {PnlFileList->HeightForRows(kListRowsInView), PnlPreview->HeightForLines(lines)};
}

void TFrmMain::UpdateMinimumSize()
{
    QSize minimum(kMinimumWidth, kMinimumHeight);
    if (FOptions.touchMode == 1) {
        // The parts' sizes as their new spacing and padding make them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The taller controls of touch mode must not squeeze the list: the smallest window
        // still shows the ribbon, the fields and the status bar in full, the list with a few
        // rows and the preview with its tool row and a few lines.
        const TPaneNeeds panes = PaneNeeds();
        const int height = Ribbon->sizeHint().height() + PnlMain->sizeHint().height() +
                           panes.first + Splitter->handleWidth() + panes.second + StatusBar->sizeHint().height();
        const int width = qMax(Ribbon->minimumSizeHint().width(), PnlMain->minimumSizeHint().width());
        minimum = minimum.expandedTo(QSize(width, height));
        // Never more than the screen holds: below that the window scrolls.
        if (const QScreen *s = screen())
            minimum = minimum.boundedTo(LargestClientSize(s->availableGeometry()));
    }
    setMinimumSize(minimum);
}

void TFrmMain::UpdateControlStates(bool idle)
{
    FIdle = idle;
    TControlState state;
    state.idle = idle;
    state.selection = PnlFileList->HasSelection();
    state.fileSelection = state.selection && PnlFileList->HasFileSelection();
    state.rows = FResults->Count() > 0;
    state.preview = PnlPreview->HasPreview();
    state.modified = FProfiles->Actions().Modified();
    state.lastTerm = !FLastTerm.isEmpty();
    state.replacement = !PnlMain->ReplacementText().isEmpty();
    state.undoReplace = FUndoReplace;
    FControlTargets.Apply(state);
}

TSearchCriteria TFrmMain::CriteriaFromControls() const
{
    TSearchCriteria c = PnlMain->CriteriaFromControls();
    c.showPreview = ActShowPreview->isChecked();
    c.countSurroundingLines = PnlPreview->CountSurroundingLines();
    return c;
}

void TFrmMain::CriteriaToControls(const TSearchCriteria &criteria)
{
    PnlMain->CriteriaToControls(criteria);
    ActShowPreview->setChecked(criteria.showPreview);
    PnlPreview->SetCountSurroundingLines(criteria.countSurroundingLines);
}

void TFrmMain::ChkIncludeSubdirsPropertiesChange(QObject *sender)
{
    // Switching the preview off empties it, switching it on fills it again.
    if (sender == ActShowPreview)
        LVFilesSelectItem(true);
    SetModified(true);
}

void TFrmMain::ClearResults()
{
    PnlPreview->Clear();
    FResults->Clear(); // one reset: the list repaints once
    // A new list starts at its first column, not where the last one was scrolled to.
    PnlFileList->ScrollToStart();
}

void TFrmMain::ActStartSearchExecute() { FSearchRunner->Start(); }

void TFrmMain::ActCancelSearchExecute() { FCancel = true; }

void TFrmMain::LVFilesColumnClick(int column) { PnlFileList->LVFilesColumnClick(column); }

void TFrmMain::LVFilesSelectItem(bool selected)
{
    // While select-all selects row after row nothing happens; it analyses once at its end.
    // Deselecting leaves the preview as it is, but what the actions apply to may be gone:
    // the last selected row, or the last file on disk beside members of archives.
    if (FInSelecting)
        return;
    if (selected)
        AnalyzeSelectedFiles();
    else if (FIdle)
        UpdateControlStates(true);
}

void TFrmMain::EdtCountSurroundingLinesPropertiesChange()
{
    SetModified(true);
    AnalyzeSelectedFiles();
}

void TFrmMain::AnalyzeSelectedFiles() { PnlPreview->AnalyzeSelectedFiles(); }

void TFrmMain::ActSearchPreviewExecute() { PnlPreview->ActSearchPreviewExecute(); }

void TFrmMain::ActEraseHistoryExecute()
{
    if (Dialogs().MessageBox(this, mkConfirmation, QStringLiteral("Auswahllisten leeren?"),
                             QStringLiteral("Sollen wirklich alle Auswahllisten geleert werden?"), mbYes | mbNo) != mbYes)
        return;
    PnlMain->EraseHistory();
    PnlPreview->EraseHistory();
}

// The hit actions are the result panel's.
void TFrmMain::ActOpenFileStdExecute() { PnlFileList->ActOpenFileStdExecute(); }
void TFrmMain::ActOpenFileAlternativeExecute() { PnlFileList->ActOpenFileAlternativeExecute(); }
void TFrmMain::ActOpenFolderExecute() { PnlFileList->ActOpenFolderExecute(); }
void TFrmMain::LVFilesDblClick(const QModelIndex &index) { PnlFileList->LVFilesDblClick(index); }
void TFrmMain::ActCopyPathExecute() { PnlFileList->ActCopyPathExecute(); }
void TFrmMain::ActCopyFilesExecute() { PnlFileList->ActCopyFilesExecute(); }
void TFrmMain::ActSaveSearchResultExecute() { PnlFileList->ActSaveSearchResultExecute(); }
void TFrmMain::ActPrintSearchResultExecute() { PnlFileList->ActPrintSearchResultExecute(); }
void TFrmMain::ActCopySearchResultExecute() { PnlFileList->ActCopySearchResultExecute(); }
void TFrmMain::ActCopySearchResultIncludingPathExecute() { PnlFileList->ActCopySearchResultIncludingPathExecute(); }
void TFrmMain::ActSelectAllFilesExecute() { PnlFileList->ActSelectAllFilesExecute([this] { LVFilesSelectItem(true); }); }
void TFrmMain::ActDeleteFilesExecute() { PnlFileList->ActDeleteFilesExecute(); }
void TFrmMain::ActSavePreviewExecute() { PnlFileList->ActSavePreviewExecute(); }
void TFrmMain::ActPrintPreviewExecute() { PnlFileList->ActPrintPreviewExecute(); }
void TFrmMain::ActCopyPreviewExecute() { PnlFileList->ActCopyPreviewExecute(); }

// The profile actions are the profile part's.
void TFrmMain::UpdateCaption() { FProfiles->Actions().UpdateCaption(); }
const QString &TFrmMain::ProfileName() const { return FProfiles->Actions().ProfileName(); }
void TFrmMain::SetProfileName(const QString &fileName) { FProfiles->Actions().SetProfileName(fileName); }
QStringList TFrmMain::RecentProfiles() const { return FProfiles->Actions().RecentProfiles().Items(); }
void TFrmMain::SetModified(bool modified) { FProfiles->Actions().SetModified(modified); }
void TFrmMain::ActNewProfileExecute() { FProfiles->Actions().ActNewProfileExecute(); }
void TFrmMain::MnuMRUClick(const QString &entry) { FProfiles->Actions().MnuMRUClick(entry); }

void TFrmMain::ActOpenProfileExecute(QObject *sender)
{
    if (sender == ActOpenProfile)
        FProfiles->Actions().ActOpenProfileExecute(psOpenAction);
    else
        // The start-up: the profile the command line or the settings named, if it is there.
        FProfiles->Actions().OpenStartupProfile();
}

void TFrmMain::ActSaveProfileExecute(QObject *sender)
{
    FProfiles->Actions().ActSaveProfileExecute(sender == ActSaveProfileAs ? psSaveAsAction : psOther);
}
