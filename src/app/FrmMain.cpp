#include "app/FrmMain.h"

#include "app/ControlStates.h"
#include "app/PreviewPanel.h"
#include "app/ResultPanel.h"
#include "app/Ribbon.h"
#include "app/SearchPanel.h"
#include "app/StatusBar.h"
#include "app/Widgets.h"
#include "content/StreamSearch.h"
#include "platform/Mounts.h"
#include "platform/ui/Dialogs.h"
#include "settings/SettingsPath.h"
#include "settings/ui/DisplayOptions.h"
#include "settings/ui/FrmInfo.h"
#include "settings/ui/WindowPlacement.h"
#include "support/Globals.h"
#include "support/Version.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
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
    SetBusyCursorHandler(WaitCursorOn, WaitCursorOff);
    FResults = new TResultList(this);
    FSearchComp = std::make_shared<TStreamSearch>();

    CreateActions(this);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Ribbon = new TRibbon(*this, FSmallIcon, FLargeIcon, central);
    layout->addWidget(Ribbon);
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

    resize(746, 543);
    setMinimumSize(700, 200);
    ResolveControlTargets();
    ConnectHandlers();
    FormCreate();
}

TFrmMain::~TFrmMain() { SetBusyCursorHandler(nullptr, nullptr); }

void TFrmMain::ConnectHandlers()
{
    connect(ActStartSearch, &QAction::triggered, this, &TFrmMain::ActStartSearchExecute);
    connect(ActCancelSearch, &QAction::triggered, this, &TFrmMain::ActCancelSearchExecute);
    connect(ActEraseHistory, &QAction::triggered, this, &TFrmMain::ActEraseHistoryExecute);
    connect(ActShowPreview, &QAction::triggered, this, [this] { ChkIncludeSubdirsPropertiesChange(ActShowPreview); });
    connect(PnlMain, &TSearchPanel::CriteriaChanged, this, &TFrmMain::ChkIncludeSubdirsPropertiesChange);
    connect(PnlFileList, &TResultPanel::RowSelected, this, [this](int, bool selected) { LVFilesSelectItem(selected); });
    connect(PnlPreview, &TPreviewPanel::CountSurroundingLinesChanged, this,
            &TFrmMain::EdtCountSurroundingLinesPropertiesChange);
    ConnectSettingsHandlers();
    ConnectHitActions();
    ConnectHelpHandlers();
    // The other actions get their work from the parts of the program that own it; until
    // then they exist, follow UpdateControlStates and do nothing.
}

void TFrmMain::ResolveControlTargets()
{
    FControlTargets.clear();
    for (int t = 0; t < ctCount; ++t) {
        const QString name = QLatin1String(ControlTargetName(TControlTarget(t)));
        QObject *target = findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
        if (!target)
            target = findChild<QWidget *>(name);
        Q_ASSERT_X(target, "ResolveControlTargets", qPrintable(name));
        FControlTargets << target;
    }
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
    FAutoStart = false;
    FPathFromParameter = false;
    FInProgress = false;
    FInSelecting = false;
    FLastTerm.clear();
    FLastIgnoreCase = true;
    FLastRegex.reset();
    FLastAutoEncoding = false;
    // The settings file, the help file and the options dialog join here with the parts of
    // the program that own them.
    InitSettingsFilePath(QCoreApplication::applicationFilePath());
    FrmInfo = new TFrmInfo(QCoreApplication::applicationDirPath(), QFileInfo(SettingsFilePath()).absolutePath(), this);
    FrmInfo->onHelp = [this](int topic) { ShowHelp(FrmInfo, topic); };
    InitSettings();
    UpdateCaption();
    ApplyDpi(0);
    // The placeholder that becomes the drive entry in ApplyDisplayOptions.
    {
        const QSignalBlocker block(PnlMain->CbxPath);
        PnlMain->CbxPath->addItem(QStringLiteral("/"));
        PnlMain->CbxPath->setCurrentIndex(-1);
        PnlMain->CbxPath->setEditText(QString());
    }
    // The defaults stand where the settings hold nothing; the arrow shows the sort.
    PnlFileList->ShowSortArrow(PnlFileList->SortColumn(), PnlFileList->SortDirection());
    LoadSettings();
    LoadAppOptions();
    ApplyDisplayOptions();
    UpdateControlStates(true);
    PnlMain->CbxEncoding->setCurrentIndex(0);
    SetModified(false);
    // The command line, then the profile it or the settings name: what the window starts
    // with counts as unmodified.
    ProcessCommandLine();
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
    // The stored placement; the result panel takes half the height it shares with the
    // preview.
    LoadWindowPlacement(this, SettingsFilePath(), Splitter);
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
        PnlMain->CbxFileName->setFocus();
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
    FSmallIcon = high ? 24 : 16;
    FLargeIcon = high ? 48 : 32;
    // The window's own buttons only: the options dialog, a child as well, sizes its own.
    for (QToolButton *b : centralWidget()->findChildren<QToolButton *>()) {
        const bool isLarge = DesignedButtonStyle(b) == Qt::ToolButtonTextUnderIcon;
        const int s = isLarge ? FLargeIcon : FSmallIcon;
        b->setIconSize(QSize(s, s));
    }
    for (QToolBar *t : centralWidget()->findChildren<QToolBar *>())
        t->setIconSize(QSize(FSmallIcon, FSmallIcon));
}

void TFrmMain::UpdateDriveEntry() { PnlMain->UpdateDriveEntry(DriveListOfTypes(DriveTypes())); }

void TFrmMain::UpdateControlStates(bool idle)
{
    FIdle = idle;
    TControlState state;
    state.idle = idle;
    state.selection = PnlFileList->HasSelection();
    state.rows = FResults->Count() > 0;
    state.preview = PnlPreview->HasPreview();
    state.modified = FModified;
    state.lastTerm = !FLastTerm.isEmpty();
    const TEnabledSet enabled = EnabledTargets(state);
    for (int t = 0; t < ctCount; ++t) {
        QObject *target = FControlTargets[t];
        if (auto *action = qobject_cast<QAction *>(target))
            action->setEnabled(enabled[size_t(t)]);
        else
            static_cast<QWidget *>(target)->setEnabled(enabled[size_t(t)]);
    }
}

TSearchCriteria TFrmMain::CriteriaFromControls() const
{
    TSearchCriteria c = PnlMain->CriteriaFromControls();
    c.showPreview = ActShowPreview->isChecked();
    c.countSurroundingLines = PnlPreview->EdtCountSurroundingLines->value();
    return c;
}

void TFrmMain::CriteriaToControls(const TSearchCriteria &criteria)
{
    PnlMain->CriteriaToControls(criteria);
    ActShowPreview->setChecked(criteria.showPreview);
    PnlPreview->EdtCountSurroundingLines->setValue(criteria.countSurroundingLines);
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
    PnlPreview->RichEdit->clear();
    FResults->Clear(); // one reset: the list repaints once
}

void TFrmMain::AddResultEntry(const QByteArray &name, const QByteArray &folder, bool isFolder, qint64 mtimeMs,
                              qint64 size)
{
    FResults->AddResultEntry(name, folder, isFolder, mtimeMs, size);
}

void TFrmMain::ActCancelSearchExecute() { FCancel = true; }

void TFrmMain::LVFilesColumnClick(int column) { PnlFileList->LVFilesColumnClick(column); }

int TFrmMain::SortColumn() const { return PnlFileList->SortColumn(); }

TSortDirection TFrmMain::SortDirection() const { return PnlFileList->SortDirection(); }

void TFrmMain::ActSearchPreviewExecute() { PnlPreview->ActSearchPreviewExecute(); }

void TFrmMain::ActEraseHistoryExecute()
{
    if (Dialogs().MessageBox(this, mkConfirmation, QStringLiteral("Auswahllisten leeren?"),
                             QStringLiteral("Sollen wirklich alle Auswahllisten geleert werden?"), mbYes | mbNo) != mbYes)
        return;
    PnlMain->EraseHistory();
    PnlPreview->EraseHistory();
}
