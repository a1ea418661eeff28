#include "app/FrmMain.h"

#include "app/Widgets.h"
#include "content/ContentTest.h"
#include "platform/DirListing.h"
#include "platform/Mounts.h"
#include "platform/ui/Dialogs.h"
#include "search/EntryTest.h"
#include "settings/History.h"
#include "support/Errors.h"
#include "support/Globals.h"
#include "support/Version.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QPointer>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QItemSelection>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

// The icons live in the window library; a static library must register them itself.
static void InitResources() { Q_INIT_RESOURCE(resources); }

namespace {
// The maker's web site, target of the status-bar link and of "Homepage".
const char *const kHomepageUrl = "https://www.tarnel-zolvane.de";

void WaitCursorOn() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void WaitCursorOff() { QApplication::restoreOverrideCursor(); }

QIcon Icon(const char *name) { return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name))); }

// A ribbon button whose caption differs from its action's: it follows the action's
// enabled state and triggers it, but keeps its own caption.
QToolButton *CaptionedButton(QAction *action, const QString &caption, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(caption);
    b->setIcon(action->icon());
    b->setToolTip(action->toolTip());
    b->setStatusTip(action->statusTip());
    b->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, b, &QWidget::setEnabled);
    QObject::connect(b, &QToolButton::clicked, action, &QAction::trigger);
    return b;
}
} // namespace

// What the walk asks of the window at its fixed points.
class TFrmMain::TWindowHooks : public TSearchHooks {
public:
    TWindowHooks(TFrmMain &window, bool live) : w(window), liveResults(live) { m_frameClock.start(); }
    ~TWindowHooks() override { Paint(true); }

    void FolderStarted(const QByteArray &folder) override { w.StatusPanel1->setText(QString::fromUtf8(folder)); }
    void ProcessMessages() override
    {
        // Input (the cancel action, closing, scrolling) is handled at every point; the list
        // and the status bar are painted at most once a frame, since painting them at every
        // point would cost more than the walk itself.
        const bool paint = m_frameClock.elapsed() >= kFrameMs;
        Paint(paint);
        QCoreApplication::processEvents();
        if (paint) {
            Paint(false);
            m_frameClock.restart();
        }
    }
    bool Cancelled() override { return w.FCancel; }
    void FolderDone(qsizetype p, qsizetype queueLength) override
    {
        w.Progress->setMaximum(int(qMin<qsizetype>(queueLength, INT_MAX)));
        w.Progress->setValue(int(qMin<qsizetype>(p + 1, INT_MAX)));
    }
    void Hit(TDirListing &entry, const QByteArray &folder, bool isFolder) override
    {
        w.AddResultEntry(entry.Name().toByteArray(), folder, isFolder, entry.MTimeMs(), isFolder ? 0 : entry.Size());
        if (liveResults)
            w.StatusPanel0->setText(LiveCountText(w.m_results->Count()));
    }

private:
    static constexpr qint64 kFrameMs = 40;

    void Paint(bool on)
    {
        if (liveResults)
            w.LVFiles->setUpdatesEnabled(on);
        w.statusBar()->setUpdatesEnabled(on);
    }

    TFrmMain &w;
    bool liveResults;
    QElapsedTimer m_frameClock;
};

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    InitResources();
    SetBusyCursorHandler(WaitCursorOn, WaitCursorOff);
    m_results = new TResultList(this);
    SearchComp = std::make_shared<TStreamSearch>();

    CreateActions();
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateRibbon();
    layout->addWidget(Ribbon);
    CreateSearchPanel();
    layout->addWidget(PnlMain);
    CreateResultPanel();
    CreatePreviewPanel();
    Splitter = new QSplitter(Qt::Vertical, central);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(PnlFileList);
    Splitter->addWidget(PnlPreview);
    layout->addWidget(Splitter, 1);
    setCentralWidget(central);
    CreateStatusBar();

    resize(746, 543);
    setMinimumSize(700, 200);
    ConnectCriteriaHandlers();
    ConnectPreviewHandlers();

    FormCreate();
}

TFrmMain::~TFrmMain() { SetBusyCursorHandler(nullptr, nullptr); }

void TFrmMain::CreateActions()
{
    auto make = [this](QAction *&act, const char *name, const QString &caption, const QString &hint,
                       const char *icon, const QKeySequence &key = QKeySequence()) {
        act = new QAction(Icon(icon), caption, this);
        act->setObjectName(QLatin1String(name));
        act->setToolTip(hint);
        act->setStatusTip(hint);
        if (!key.isEmpty())
            act->setShortcut(key);
        addAction(act); // the keys work wherever the focus is in the window
    };
    make(ActStartSearch, "ActStartSearch", QStringLiteral("Suchen"), QStringLiteral("Suche starten"), "search",
         QKeySequence(Qt::CTRL | Qt::Key_B));
    make(ActCancelSearch, "ActCancelSearch", QStringLiteral("Abbrechen"), QStringLiteral("Suche abbrechen"),
         "cancel");
    make(ActNewProfile, "ActNewProfile", QStringLiteral("&Neues Suchprofil"),
         QStringLiteral("Neues Suchprofil erstellen"), "profile-new", QKeySequence(Qt::CTRL | Qt::Key_N));
    make(ActOpenProfile, "ActOpenProfile", QStringLiteral("Öffnen"), QStringLiteral("Suchprofil öffnen"),
         "profile-open", QKeySequence(Qt::CTRL | Qt::Key_O));
    make(ActSaveProfile, "ActSaveProfile", QStringLiteral("Speichern"), QStringLiteral("Suchprofil speichern"),
         "save", QKeySequence(Qt::CTRL | Qt::Key_S));
    make(ActSaveProfileAs, "ActSaveProfileAs", QStringLiteral("Speichern unter"),
         QStringLiteral("Suchprofil speichern unter"), "save-as");
    make(ActOptions, "ActOptions", QStringLiteral("Einstellungen"), QStringLiteral("Einstellungen"), "options");
    make(ActEraseHistory, "ActEraseHistory", QStringLiteral("Auswahllisten &leeren"),
         QStringLiteral("Auswahllisten leeren"), "erase-history");
    make(ActShowHelp, "ActShowHelp", QStringLiteral("Hilfe"), QStringLiteral("Hilfe"), "help",
         QKeySequence(Qt::Key_F1));
    make(ActShowPDF, "ActShowPDF", QStringLiteral("Handbuch"), QStringLiteral("PDF-Handbuch"), "manual");
    make(ActShowHomepage, "ActShowHomepage", QStringLiteral("Homepage"), QStringLiteral("Homepage aufrufen"),
         "homepage");
    make(ActCheckUpdate, "ActCheckUpdate", QStringLiteral("Updateprüfung"),
         QStringLiteral("Auf neue Version prüfen"), "update");
    // Icon-only actions still carry their hint as their text, for screen readers and menus.
    make(ActSelectFolder, "ActSelectFolder", QStringLiteral("Verzeichnis wählen"),
         QStringLiteral("Verzeichnis wählen"), "folder");
    make(ActSelectFolders, "ActSelectFolders", QStringLiteral("Mehrere Verzeichnisse wählen"),
         QStringLiteral("Mehrere Verzeichnisse wählen"), "folders");
    make(ActOpenFileStd, "ActOpenFileStd", QStringLiteral("Datei ö&ffnen"),
         QStringLiteral("Datei mit zugeordneter Anwendung öffnen"), "file-open");
    make(ActOpenFileAlternative, "ActOpenFileAlternative", QStringLiteral("Datei mit alter&nativer Anwendung öffnen"),
         QStringLiteral("Datei mit alternativer Anwendung öffnen"), "file-open-alt");
    make(ActOpenFolder, "ActOpenFolder", QStringLiteral("Verzeichnis im &Dateimanager öffnen"),
         QStringLiteral("Verzeichnis im Dateimanager öffnen"), "folder-open");
    make(ActCopyPath, "ActCopyPath", QStringLiteral("Verzeichnis in in die Zwischenablage &kopieren"),
         QStringLiteral("Verzeichnispfad in in die Zwischenablage kopieren"), "copy-path");
    make(ActSaveSearchResult, "ActSaveSearchResult", QStringLiteral("Als Datei &speichern"),
         QStringLiteral("Suchergebnisliste als Datei speichern"), "save");
    make(ActPrintSearchResult, "ActPrintSearchResult", QStringLiteral("&Drucken"),
         QStringLiteral("Suchergebnisliste drucken"), "print");
    make(ActCopySearchResult, "ActCopySearchResult", QStringLiteral("Dateinamen die Zwischenablage k&opieren"),
         QStringLiteral("Suchergebnisliste (nur Dateinamen) in die Zwischenablage kopieren"), "copy-names");
    make(ActCopySearchResultIncludingPath, "ActCopySearchResultIncludingPath",
         QStringLiteral("Pfade und Dateinamen in Zwischenablage &kopieren"),
         QStringLiteral("Suchergebnisliste (Pfade+Dateinamen) in die Zwischenablage kopieren"), "copy-paths");
    make(ActSelectAllFiles, "ActSelectAllFiles", QStringLiteral("Alle &Dateien selektieren"),
         QStringLiteral("Alle Dateien selektieren (Ctrl+A)"), "select-all");
    make(ActDeleteFiles, "ActDeleteFiles", QStringLiteral("&Löschen"),
         QStringLiteral("Markierte Dateien/Verzeichnisse löschen"), "delete");
    make(ActShowPreview, "ActShowPreview", QStringLiteral("Fundstellen anzeigen"),
         QStringLiteral("Fundstellen in Dateien anzeigen"), "preview");
    ActShowPreview->setCheckable(true);
    ActShowPreview->setChecked(true);
    make(ActSavePreview, "ActSavePreview", QStringLiteral("Als Datei &speichern"),
         QStringLiteral("Fundstellen als Datei speichern"), "save-preview");
    make(ActPrintPreview, "ActPrintPreview", QStringLiteral("&Drucken"), QStringLiteral("Fundstellen drucken"),
         "print-preview");
    make(ActCopyPreview, "ActCopyPreview", QStringLiteral("In die Zwischenablage k&opieren"),
         QStringLiteral("Fundstellen in die Zwischenablage kopieren"), "copy-preview");
    make(ActSearchPreview, "ActSearchPreview", QStringLiteral("Text suchen"), QStringLiteral("Text suchen"),
         "find-text", QKeySequence(Qt::Key_F3));

    connect(ActStartSearch, &QAction::triggered, this, &TFrmMain::ActStartSearchExecute);
    connect(ActCancelSearch, &QAction::triggered, this, &TFrmMain::ActCancelSearchExecute);
    connect(ActEraseHistory, &QAction::triggered, this, &TFrmMain::ActEraseHistoryExecute);
    // The other actions get their work from the parts of the program that own it; until
    // then they exist, follow UpdateControlStates and do nothing.
}

void TFrmMain::CreateRibbon()
{
    Ribbon = new QTabWidget(this);
    Ribbon->setObjectName(QStringLiteral("Ribbon"));
    Ribbon->tabBar()->hide(); // one page, no tab header
    auto *page = new QWidget(Ribbon);
    page->setObjectName(QStringLiteral("TabStart"));
    Ribbon->addTab(page, QStringLiteral("Start"));
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);

    auto group = [&](const char *name, const QString &caption) {
        auto *box = new QWidget(page);
        box->setObjectName(QLatin1String(name));
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(0);
        v->addLayout(buttons, 1);
        auto *label = new QLabel(caption, box);
        label->setAlignment(Qt::AlignHCenter);
        label->setEnabled(false);
        v->addWidget(label);
        row->addWidget(box);
        auto *line = new QFrame(page);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        row->addWidget(line);
        return buttons;
    };
    auto large = [&](QHBoxLayout *into, QAction *act, QToolButton *b = nullptr) {
        if (!b) {
            b = new QToolButton(page);
            b->setDefaultAction(act);
        }
        b->setObjectName(QStringLiteral("Btn") + act->objectName().mid(3));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(m_largeIcon, m_largeIcon));
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        into->addWidget(b);
        return b;
    };
    auto smallColumn = [&](QHBoxLayout *into, std::initializer_list<QToolButton *> buttons) {
        auto *col = new QVBoxLayout;
        col->setSpacing(0);
        for (QToolButton *b : buttons) {
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setIconSize(QSize(m_smallIcon, m_smallIcon));
            b->setAutoRaise(true);
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            col->addWidget(b, 0, Qt::AlignLeft);
        }
        col->addStretch(1);
        into->addLayout(col);
    };
    auto small = [&](QAction *act) {
        auto *b = new QToolButton(page);
        b->setDefaultAction(act);
        b->setObjectName(QStringLiteral("Btn") + act->objectName().mid(3));
        return b;
    };

    QHBoxLayout *profile = group("GrpProfile", QStringLiteral("Profil"));
    MnuRecentProfiles = new QMenu(this);
    MnuRecentProfiles->setObjectName(QStringLiteral("MnuRecentProfiles"));
    QToolButton *open = large(profile, ActOpenProfile);
    open->setMenu(MnuRecentProfiles);
    open->setPopupMode(QToolButton::MenuButtonPopup);
    large(profile, ActSaveProfile);
    QToolButton *newProfile = CaptionedButton(ActNewProfile, QStringLiteral("Neu"), page);
    newProfile->setObjectName(QStringLiteral("BtnNewProfile"));
    smallColumn(profile, {small(ActSaveProfileAs), newProfile});

    QHBoxLayout *search = group("GrpSearch", QStringLiteral("Suchen"));
    large(search, ActStartSearch);
    smallColumn(search, {small(ActCancelSearch), small(ActEraseHistory)});

    QHBoxLayout *help = group("GrpHelp", QStringLiteral("Hilfe/Information"));
    large(help, ActShowHelp);
    smallColumn(help, {small(ActOptions), small(ActCheckUpdate), small(ActShowPDF)});
    large(help, ActShowHomepage);
    row->addStretch(1);
    Ribbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void TFrmMain::CreateSearchPanel()
{
    PnlMain = new QWidget(this);
    PnlMain->setObjectName(QStringLiteral("PnlMain"));
    auto *grid = new QGridLayout(PnlMain);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    auto combo = [this](const char *name) {
        auto *c = new QComboBox(PnlMain);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert); // the history decides what enters the list
        c->setCompleter(nullptr);                // no completion from the list while typing
        c->setMaxVisibleItems(12);
        c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        c->setMinimumContentsLength(10);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return c;
    };
    auto check = [this](const char *name, const QString &caption, bool checked) {
        auto *c = new QCheckBox(caption, PnlMain);
        c->setObjectName(QLatin1String(name));
        c->setChecked(checked);
        return c;
    };
    auto label = [this](const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, PnlMain);
        l->setBuddy(buddy);
        return l;
    };

    CbxPath = combo("CbxPath");
    CbxFileName = combo("CbxFileName");
    CbxTerm = combo("CbxTerm");
    CbxEncoding = new QComboBox(PnlMain);
    CbxEncoding->setObjectName(QStringLiteral("CbxEncoding"));
    CbxEncoding->addItems({QStringLiteral("ANSI"), QStringLiteral("OEM"), QStringLiteral("Mac"),
                           QStringLiteral("Unicode (UTF-16 LE)"), QStringLiteral("Unicode (UTF-16 BE)")});
    BtnSelectFolder = new QToolButton(PnlMain);
    BtnSelectFolder->setObjectName(QStringLiteral("BtnSelectFolder"));
    BtnSelectFolder->setDefaultAction(ActSelectFolder);
    BtnSelectFolders = new QToolButton(PnlMain);
    BtnSelectFolders->setObjectName(QStringLiteral("BtnSelectFolders"));
    BtnSelectFolders->setDefaultAction(ActSelectFolders);
    for (QToolButton *b : {BtnSelectFolder, BtnSelectFolders})
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);

    ChkIncludeSubdirs = check("ChkIncludeSubdirs", QStringLiteral("Unterverzeichnisse einschließen"), true);
    ChkSearchFolders = check("ChkSearchFolders", QStringLiteral("Auch Dateiordner suchen"), true);
    ChkCaseSensitiv = check("ChkCaseSensitiv", QStringLiteral("Groß-/Kleinschreibung beachten"), false);
    ChkDateFrom = check("ChkDateFrom", QStringLiteral("Datum von"), false);
    ChkDateTo = check("ChkDateTo", QStringLiteral("Datum bis"), false);
    ChkSizeFrom = check("ChkSizeFrom", QStringLiteral("Größe von"), false);
    ChkSizeTo = check("ChkSizeTo", QStringLiteral("Größe bis"), false);
    CbxDateFrom = new TDateEdit(PnlMain);
    CbxDateFrom->setObjectName(QStringLiteral("CbxDateFrom"));
    CbxDateTo = new TDateEdit(PnlMain);
    CbxDateTo->setObjectName(QStringLiteral("CbxDateTo"));
    EdtSizeFrom = new QLineEdit(PnlMain);
    EdtSizeFrom->setObjectName(QStringLiteral("EdtSizeFrom"));
    EdtSizeTo = new QLineEdit(PnlMain);
    EdtSizeTo->setObjectName(QStringLiteral("EdtSizeTo"));
    for (QLineEdit *e : {static_cast<QLineEdit *>(CbxDateFrom), static_cast<QLineEdit *>(CbxDateTo), EdtSizeFrom,
                         EdtSizeTo})
        e->setMaximumWidth(150);
    for (QLineEdit *e : {EdtSizeFrom, EdtSizeTo}) {
        e->setValidator(new TDigitsValidator(e));
        e->installEventFilter(this);
    }
    for (QComboBox *c : {CbxPath, CbxFileName, CbxTerm})
        c->installEventFilter(this);

    // Left: labels and the text fields; middle: buttons, encoding, size limits; right:
    // the switches.
    grid->addWidget(label(QStringLiteral("&Verzeichnis"), CbxPath), 0, 0);
    grid->addWidget(CbxPath, 0, 1, 1, 2);
    auto *folderButtons = new QHBoxLayout;
    folderButtons->setSpacing(2);
    folderButtons->addWidget(BtnSelectFolder);
    folderButtons->addWidget(BtnSelectFolders);
    folderButtons->addStretch(1);
    grid->addLayout(folderButtons, 0, 3, 1, 3);
    grid->addWidget(ChkIncludeSubdirs, 0, 6);

    grid->addWidget(label(QStringLiteral("&Name"), CbxFileName), 1, 0);
    grid->addWidget(CbxFileName, 1, 1, 1, 5);
    grid->addWidget(ChkSearchFolders, 1, 6);

    grid->addWidget(label(QStringLiteral("&Inhalt"), CbxTerm), 2, 0);
    grid->addWidget(CbxTerm, 2, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("Codierung"), CbxEncoding), 2, 3);
    grid->addWidget(CbxEncoding, 2, 4, 1, 2);
    grid->addWidget(ChkCaseSensitiv, 2, 6);

    grid->addWidget(ChkDateFrom, 3, 0);
    grid->addWidget(CbxDateFrom, 3, 1);
    grid->addWidget(ChkSizeFrom, 3, 3);
    grid->addWidget(EdtSizeFrom, 3, 4);
    grid->addWidget(new QLabel(QStringLiteral("Bytes"), PnlMain), 3, 5);
    grid->addWidget(ChkDateTo, 4, 0);
    grid->addWidget(CbxDateTo, 4, 1);
    grid->addWidget(ChkSizeTo, 4, 3);
    grid->addWidget(EdtSizeTo, 4, 4);
    grid->addWidget(new QLabel(QStringLiteral("Bytes"), PnlMain), 4, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    const QList<QWidget *> order = {CbxPath,     CbxFileName,      CbxTerm,          CbxEncoding, BtnSelectFolder,
                                    BtnSelectFolders, ChkDateFrom, CbxDateFrom,      ChkDateTo,   CbxDateTo,
                                    ChkSizeFrom, EdtSizeFrom,      ChkSizeTo,        EdtSizeTo,   ChkIncludeSubdirs,
                                    ChkSearchFolders, ChkCaseSensitiv};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TFrmMain::SetUpPanel(QWidget *panel, const QString &name, const QString &barName, QVBoxLayout *&layout,
                          QToolBar *&bar)
{
    // The two lower panels share their frame: a tool row of small icons above the content.
    panel->setObjectName(name);
    panel->setMinimumHeight(50);
    layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar = new QToolBar(panel);
    bar->setObjectName(barName);
    bar->setIconSize(QSize(m_smallIcon, m_smallIcon));
}

void TFrmMain::CreateResultPanel()
{
    PnlFileList = new QWidget(this);
    QVBoxLayout *v = nullptr;
    QToolBar *bar = nullptr;
    SetUpPanel(PnlFileList, QStringLiteral("PnlFileList"), QStringLiteral("TbFileList"), v, bar);
    bar->addActions({ActOpenFileStd, ActOpenFileAlternative});
    bar->addSeparator();
    bar->addActions({ActOpenFolder, ActCopyPath});
    bar->addSeparator();
    bar->addActions({ActSaveSearchResult, ActPrintSearchResult, ActCopySearchResult, ActCopySearchResultIncludingPath});
    bar->addSeparator();
    bar->addActions({ActSelectAllFiles, ActDeleteFiles});
    v->addWidget(bar);

    // A table view keeps no per-row layout, so rows appended during a run cost the same
    // however long the list has grown; fixed row heights keep a million rows smooth.
    LVFiles = new QTableView(PnlFileList);
    LVFiles->setObjectName(QStringLiteral("LVFiles"));
    LVFiles->setModel(m_results);
    LVFiles->setShowGrid(false);
    LVFiles->setWordWrap(false);
    LVFiles->verticalHeader()->hide();
    LVFiles->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    LVFiles->verticalHeader()->setDefaultSectionSize(LVFiles->fontMetrics().height() + 4);
    LVFiles->horizontalHeader()->setHighlightSections(false);
    LVFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LVFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVFiles->setSortingEnabled(false); // the window sorts, by LVFilesCompare's rules
    QHeaderView *header = LVFiles->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(false);
    const int widths[] = {150, 250, 80, 120, 120};
    for (int c = 0; c < TResultList::colCount; ++c)
        header->resizeSection(c, widths[c]);
    connect(header, &QHeaderView::sectionClicked, this, &TFrmMain::LVFilesColumnClick);
    connect(LVFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFrmMain::LVFilesSelectionChanged);
    v->addWidget(LVFiles, 1);
}

void TFrmMain::CreatePreviewPanel()
{
    PnlPreview = new QWidget(this);
    QVBoxLayout *v = nullptr;
    QToolBar *bar = nullptr;
    SetUpPanel(PnlPreview, QStringLiteral("PnlPreview"), QStringLiteral("TbPreview"), v, bar);

    ChkPreview = new QCheckBox(ActShowPreview->text(), bar);
    ChkPreview->setObjectName(QStringLiteral("ChkPreview"));
    ChkPreview->setToolTip(ActShowPreview->toolTip());
    ChkPreview->setChecked(ActShowPreview->isChecked());
    // The check box is the action's face: clicking it toggles the action, and the action's
    // state and enabled state show on it.
    connect(ChkPreview, &QCheckBox::clicked, ActShowPreview, &QAction::trigger);
    connect(ActShowPreview, &QAction::toggled, ChkPreview, &QCheckBox::setChecked);
    connect(ActShowPreview, &QAction::enabledChanged, ChkPreview, &QWidget::setEnabled);
    bar->addWidget(ChkPreview);

    EdtCountSurroundingLines = new QSpinBox(bar);
    EdtCountSurroundingLines->setObjectName(QStringLiteral("EdtCountSurroundingLines"));
    EdtCountSurroundingLines->setRange(0, 10);
    EdtCountSurroundingLines->setValue(0);
    bar->addWidget(EdtCountSurroundingLines);
    LblCountSurroundingLines = new QLabel(QStringLiteral(" Zeilen vor/nach Fundort anzeigen "), bar);
    LblCountSurroundingLines->setObjectName(QStringLiteral("LblCountSurroundingLines"));
    LblCountSurroundingLines->setBuddy(EdtCountSurroundingLines);
    bar->addWidget(LblCountSurroundingLines);
    bar->addSeparator();
    bar->addActions({ActSavePreview, ActPrintPreview, ActCopyPreview});
    bar->addSeparator();

    CbxSearchPreview = new QComboBox(bar);
    CbxSearchPreview->setObjectName(QStringLiteral("CbxSearchPreview"));
    CbxSearchPreview->setEditable(true);
    CbxSearchPreview->setInsertPolicy(QComboBox::NoInsert);
    CbxSearchPreview->setMaxVisibleItems(12);
    CbxSearchPreview->setMinimumContentsLength(15);
    // This field alone completes typed text from its list.
    CbxSearchPreview->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    CbxSearchPreview->installEventFilter(this);
    bar->addWidget(CbxSearchPreview);
    bar->addAction(ActSearchPreview);
    v->addWidget(bar);

    RichEdit = new QTextEdit(PnlPreview);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setReadOnly(true);
    RichEdit->setUndoRedoEnabled(false);
    RichEdit->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit->setAcceptRichText(true);
    RichEdit->setFrameShape(QFrame::NoFrame);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont previewFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    previewFont.setPointSize(9);
    RichEdit->document()->setDefaultFont(previewFont);
    v->addWidget(RichEdit, 1);
}

void TFrmMain::CreateStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    StatusPanel0 = new TStatusPanel(Qt::ElideRight, bar);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(200);
    StatusPanel1 = new TStatusPanel(Qt::ElideMiddle, bar);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setMinimumWidth(100);
    bar->addWidget(StatusPanel0);
    bar->addWidget(StatusPanel1, 1);
    // The progress bar and the link stay visible while a hint borrows the message area.
    Progress = new QProgressBar(bar);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setFixedWidth(150);
    Progress->setTextVisible(false);
    Progress->setRange(0, 1);
    Progress->setValue(0);
    Progress->setVisible(false);
    bar->addPermanentWidget(Progress);
    LblHomepage = new QLabel(bar);
    LblHomepage->setObjectName(QStringLiteral("LblHomepage"));
    const QString url = QString::fromLatin1(kHomepageUrl);
    LblHomepage->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url, QString(url).remove(QStringLiteral("https://"))));
    LblHomepage->setTextFormat(Qt::RichText);
    LblHomepage->setOpenExternalLinks(false); // the shell launch comes through the platform layer
    LblHomepage->setMinimumWidth(95);
    LblHomepage->setAlignment(Qt::AlignCenter);
    bar->addPermanentWidget(LblHomepage);
}

void TFrmMain::FormCreate()
{
    // 1. Run state.
    FAutoStart = false;
    FPathFromParameter = false;
    FInProgress = false;
    FInSelecting = false;
    FLastTerm.clear();
    FLastSearchPreview.clear();
    FProfileName.clear();
    FLastIgnoreCase = true;
    // 2.-4. Settings file location, help file and the options dialog: added with the
    //       settings, help and options parts of the program.
    // 5.
    UpdateCaption();
    // 6.
    ApplyDpi(0);
    // 7.
    FSortColumn = 0;
    FSortDirection = sdAscending;
    // 8. The placeholder that becomes the drive entry in ApplyDisplayOptions.
    {
        const QSignalBlocker block(CbxPath);
        CbxPath->addItem(QStringLiteral("/"));
        CbxPath->setCurrentIndex(-1);
        CbxPath->setEditText(QString());
    }
    // 9. LoadSettings: recent profiles, history lists, sort column and direction, column
    //    widths, last profile, working folder, time of the last update check. Until the
    //    settings part exists the defaults stand; the arrow shows the default sort.
    ShowSortArrow(0, FSortColumn, FSortDirection);
    // 10. LoadAppOptions: into the options dialog, once it exists.
    // 11.
    ApplyDisplayOptions();
    // 12.
    UpdateControlStates(true);
    // 13.
    CbxEncoding->setCurrentIndex(0);
    // 14.
    SetModified(false);
    // 15. ProcessCommandLine: added with the command-line part.
    // 16. Open FProfileName when it names an existing file: added with the profiles part.
    // 17.
    SetModified(false);
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Moved to a screen with another DPI: choose the icon sizes anew.
        if (QWindow *handle = windowHandle())
            connect(handle, &QWindow::screenChanged, this, [this] { ApplyDpi(0); });
        FormShow();
    }
}

void TFrmMain::FormShow()
{
    // 1. LoadWindowPlacement: added with the settings file; the result panel takes half the
    //    height it shares with the preview.
    const int half = qMax(100, Splitter->height() / 2);
    Splitter->setSizes({half, half});
    // 2. The weekly update check (WM_CHECKUPDATE): added with the update check.
    // 3. The auto start (WM_AUTOSTART), posted so it runs once the window is shown.
    if (FAutoStart)
        QMetaObject::invokeMethod(
            this, [this] {
                if (ActStartSearch->isEnabled())
                    ActStartSearch->trigger();
            },
            Qt::QueuedConnection);
    // 4.
    if (FPathFromParameter)
        CbxFileName->setFocus();
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // A running search or analysis stops at its next test of the flag. Asking to save a
    // modified profile, then SaveSettings and SaveWindowPlacement, come with those parts.
    FCancel = true;
    event->accept();
}

void TFrmMain::UpdateCaption()
{
    QString caption = ReadVersionValue(QStringLiteral("ProductName")) + QLatin1Char(' ') +
                      ReadVersionValue(QStringLiteral("ProductVersion"));
    if (!FProfileName.isEmpty())
        caption += QStringLiteral(" - ") + QFileInfo(FProfileName).fileName();
    setWindowTitle(caption);
}

void TFrmMain::SetProfileName(const QString &fileName)
{
    FProfileName = fileName;
    UpdateCaption();
}

void TFrmMain::ApplyDisplayOptions()
{
    // Touch mode and the icon-only ribbon are options of the options dialog; until it
    // exists both stand at their defaults (normal spacing, text and icons).
    UpdateDriveEntry();
}

void TFrmMain::ApplyDpi(int dpi)
{
    // Icon sizes are in the window system's logical pixels: where it scales the whole
    // screen (a device pixel ratio above 1) the vector icons are drawn sharp at that scale
    // already, and only a screen that reports a higher logical DPI takes the larger sets.
    if (dpi <= 0)
        dpi = screen() ? qRound(screen()->logicalDotsPerInch()) : 96;
    const bool high = dpi >= 144;
    m_smallIcon = high ? 24 : 16;
    m_largeIcon = high ? 48 : 32;
    for (QToolButton *b : findChildren<QToolButton *>()) {
        const bool isLarge = b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
        const int s = isLarge ? m_largeIcon : m_smallIcon;
        b->setIconSize(QSize(s, s));
    }
    for (QToolBar *t : findChildren<QToolBar *>())
        t->setIconSize(QSize(m_smallIcon, m_smallIcon));
}

QSet<int> TFrmMain::DriveTypes() const
{
    // The options dialog's default: local drives only.
    return {dtFixed};
}

bool TFrmMain::LiveUpdate() const
{
    // "Suchergebnisse in Echtzeit anzeigen" is on by default; the options dialog adds the
    // switch.
    return true;
}

void TFrmMain::UpdateDriveEntry()
{
    const QString drives = DriveListOfTypes(DriveTypes());
    // Rebuilding the list leaves the text in the field as it is.
    const QSignalBlocker block(CbxPath);
    const QString text = CbxPath->currentText();
    if (CbxPath->count() > 0)
        CbxPath->removeItem(0);
    CbxPath->insertItem(0, drives);
    CbxPath->setCurrentIndex(-1);
    CbxPath->setEditText(text);
}

bool TFrmMain::HasSelection() const { return LVFiles->selectionModel()->hasSelection(); }

bool TFrmMain::HasPreview() const { return !RichEdit->document()->isEmpty(); }

void TFrmMain::UpdateControlStates(bool idle)
{
    const bool sel = HasSelection();
    const bool rows = m_results->Count() > 0;
    const bool preview = HasPreview();
    ActStartSearch->setEnabled(idle);
    ActCancelSearch->setEnabled(!idle);
    ActShowPreview->setEnabled(idle && sel && !FLastTerm.isEmpty());
    ActSelectAllFiles->setEnabled(idle && rows);
    for (QAction *a : {ActOpenFileStd, ActOpenFileAlternative, ActOpenFolder, ActCopyPath})
        a->setEnabled(idle && sel);
    for (QAction *a : {ActPrintSearchResult, ActSaveSearchResult, ActCopySearchResultIncludingPath, ActCopySearchResult})
        a->setEnabled(idle && rows);
    ActDeleteFiles->setEnabled(idle && sel);
    EdtCountSurroundingLines->setEnabled(idle && sel);
    LblCountSurroundingLines->setEnabled(idle && sel);
    for (QAction *a : {ActPrintPreview, ActSavePreview, ActCopyPreview})
        a->setEnabled(idle && rows && preview);
    CbxSearchPreview->setEnabled(idle && rows && preview);
    ActSearchPreview->setEnabled(idle && rows && preview);
    PnlMain->setEnabled(idle);
    for (QWidget *w : std::initializer_list<QWidget *>{CbxPath, CbxFileName, CbxTerm, CbxEncoding})
        w->setEnabled(idle);
    ActSelectFolder->setEnabled(idle);
    ActSelectFolders->setEnabled(idle);
    for (QWidget *w : std::initializer_list<QWidget *>{ChkIncludeSubdirs, ChkSearchFolders, ChkCaseSensitiv,
                                                       ChkDateFrom, CbxDateFrom, ChkDateTo, CbxDateTo, ChkSizeFrom,
                                                       EdtSizeFrom, ChkSizeTo, EdtSizeTo})
        w->setEnabled(idle);
    ActNewProfile->setEnabled(idle);
    ActOpenProfile->setEnabled(idle);
    ActSaveProfile->setEnabled(idle && FModified);
    ActSaveProfileAs->setEnabled(idle);
    ActOptions->setEnabled(idle);
    ActEraseHistory->setEnabled(idle);
    MnuRecentProfiles->setEnabled(idle);
}

void TFrmMain::SetModified(bool modified)
{
    FModified = modified;
    ActSaveProfile->setEnabled(modified && !FInProgress);
}

TEntryCriteria TFrmMain::CriteriaFromControls() const
{
    TEntryCriteria c;
    c.fileNames = CbxFileName->currentText();
    c.sizeFromOn = ChkSizeFrom->isChecked();
    c.sizeFromText = EdtSizeFrom->text();
    c.sizeToOn = ChkSizeTo->isChecked();
    c.sizeToText = EdtSizeTo->text();
    c.dateFromOn = ChkDateFrom->isChecked();
    c.dateFrom = CbxDateFrom->date();
    c.dateToOn = ChkDateTo->isChecked();
    c.dateTo = CbxDateTo->date();
    return c;
}

void TFrmMain::BuildStartDirectories(TDirectoryQueue &queue) const
{
    TSearchWalk::BuildStartDirectories(CbxPath->currentText(), queue);
}

void TFrmMain::ClearResults()
{
    RichEdit->clear();
    m_results->Clear(); // one reset: the list repaints once
}

void TFrmMain::AddResultEntry(const QByteArray &name, const QByteArray &folder, bool isFolder, qint64 mtimeMs,
                              qint64 size)
{
    m_results->AddResultEntry(name, folder, isFolder, mtimeMs, size);
}

void TFrmMain::ActStartSearchExecute()
{
    if (FInProgress)
        return;
    // Disabling the criteria takes the focus from the field the user was in; it comes back
    // there when the run ends.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    // 1.
    FInProgress = true;
    FCancel = false;
    FLastTerm = CbxTerm->currentText();
    FLastIgnoreCase = !ChkCaseSensitiv->isChecked();
    TDirectoryQueue queue;
    // 2. From here on the idle state is restored whatever happens.
    BusyCursorOn();
    UpdateControlStates(false);
    bool updateMode = false;
    QString error;
    try {
        // 3.
        ClearResults();
        // 4.
        StatusPanel0->setText(QStringLiteral("Verzeichnisse werden ermittelt..."));
        StatusPanel1->setText(QString());
        Progress->setVisible(true);
        QCoreApplication::processEvents();
        // 5.
        QElapsedTimer timer;
        timer.start();
        // 6.
        BuildStartDirectories(queue);
        // 7.
        const bool live = LiveUpdate();
        if (!live) {
            StatusPanel0->setText(QStringLiteral("Dateien werden gesucht..."));
            LVFiles->setUpdatesEnabled(false);
            updateMode = true;
        }
        // 8.
        Progress->setMaximum(int(qMin<size_t>(queue.size(), INT_MAX)));
        // 9. The walk.
        TEntryTest test(CriteriaFromControls());
        if (!FLastTerm.isEmpty())
            test.contentTest = MakeContentTest(FLastTerm, CbxEncoding->currentIndex(), FLastIgnoreCase, SearchComp);
        TWindowHooks hooks(*this, live);
        TSearchWalk walk(test, hooks);
        walk.includeSubdirs = ChkIncludeSubdirs->isChecked();
        walk.searchFolders = ChkSearchFolders->isChecked();
        walk.lastTerm = FLastTerm;
        walk.Walk(queue);
        // 10.
        const double seconds = double(timer.elapsed()) / 1000.0;
        m_results->Sort(FSortColumn, FSortDirection);
        if (updateMode) {
            LVFiles->setUpdatesEnabled(true);
            updateMode = false;
        }
        // 11., 12.
        StatusPanel1->setText(QString());
        StatusPanel0->setText(FinalStatusText(m_results->Count(), seconds));
        Progress->setValue(0);
        Progress->setVisible(false);
    } catch (const EZolvError &e) {
        error = e.Message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // 13.
    if (updateMode)
        LVFiles->setUpdatesEnabled(true);
    UpdateControlStates(true);
    BusyCursorOff();
    FInProgress = false;
    TDirectoryQueue().swap(queue);
    if (focused && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
    if (!error.isNull())
        Dialogs().ShowError(this, error);
}

void TFrmMain::ActCancelSearchExecute() { FCancel = true; }

void TFrmMain::LVFilesColumnClick(int column)
{
    if (column == FSortColumn)
        FSortDirection = FSortDirection == sdAscending ? sdDescending : sdAscending;
    else
        FSortDirection = sdAscending;
    const int oldColumn = FSortColumn;
    FSortColumn = column;
    m_results->Sort(FSortColumn, FSortDirection);
    ShowSortArrow(oldColumn, column, FSortDirection);
}

void TFrmMain::ShowSortArrow(int oldColumn, int newColumn, TSortDirection direction)
{
    // The header shows one arrow at a time, so moving it to the new column removes it from
    // the old one.
    (void)oldColumn;
    LVFiles->horizontalHeader()->setSortIndicator(newColumn, direction == sdAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TFrmMain::LVFilesSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!selected.isEmpty())
        LVFilesSelectItem(LVFiles, selected.indexes().first().row(), true);
    else if (!deselected.isEmpty())
        LVFilesSelectItem(LVFiles, deselected.indexes().first().row(), false);
}

void TFrmMain::ConnectCriteriaHandlers()
{
    auto changed = [this](QObject *sender) { return [this, sender] { ChkIncludeSubdirsPropertiesChange(sender); }; };
    for (QComboBox *c : {CbxPath, CbxFileName, CbxTerm})
        connect(c, &QComboBox::editTextChanged, this, changed(c));
    connect(CbxEncoding, &QComboBox::currentIndexChanged, this, changed(CbxEncoding));
    for (QCheckBox *c : {ChkIncludeSubdirs, ChkSearchFolders, ChkCaseSensitiv, ChkDateFrom, ChkDateTo, ChkSizeFrom,
                         ChkSizeTo})
        connect(c, &QCheckBox::toggled, this, changed(c));
    for (QLineEdit *e : {static_cast<QLineEdit *>(CbxDateFrom), static_cast<QLineEdit *>(CbxDateTo), EdtSizeFrom,
                         EdtSizeTo})
        connect(e, &QLineEdit::textChanged, this, changed(e));
    connect(ActShowPreview, &QAction::triggered, this, changed(ActShowPreview));
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == EdtSizeFrom || watched == EdtSizeTo)
            return EdtSizeFromKeyPress(static_cast<QLineEdit *>(watched), key);
        if (watched == CbxPath || watched == CbxFileName || watched == CbxTerm)
            return CbxPathKeyDown(key);
        if (watched == CbxSearchPreview)
            return CbxSearchPreviewKeyDown(key);
    } else if (event->type() == QEvent::FocusOut) {
        // Opening the field's own drop-down list or switching to another program does not
        // leave the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            if (watched == CbxPath || watched == CbxFileName || watched == CbxTerm)
                CbxPathExit(static_cast<QComboBox *>(watched));
            else if (watched == CbxSearchPreview)
                CbxSearchPreviewExit();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TFrmMain::EdtSizeFromKeyPress(QLineEdit *sender, QKeyEvent *event)
{
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const QString text = event->text();
    const QChar c = text.isEmpty() ? QChar() : text.at(0);
    const bool clipboardKey = (ctrl && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X)) ||
                              c == QChar(3) || c == QChar(22) || c == QChar(24);
    // Only keys that type a character count; moving, deleting and Tab are the field's own
    // (some window systems give Delete the character 127, yet it types nothing).
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete || (text.isEmpty() && !clipboardKey))
        return false;
    const bool accepted = (c >= QLatin1Char('0') && c <= QLatin1Char('9') && !ctrl) || key == Qt::Key_Backspace ||
                          c == QChar(8) || clipboardKey;
    if (!sender->text().isEmpty())
        (sender == EdtSizeFrom ? ChkSizeFrom : ChkSizeTo)->setChecked(true);
    SetModified(true);
    return !accepted;
}

void TFrmMain::ChkIncludeSubdirsPropertiesChange(QObject *sender)
{
    // 1. Switching the preview off empties it, switching it on fills it again.
    if (sender == ActShowPreview) {
        const QModelIndex current = LVFiles->selectionModel()->hasSelection()
                                        ? LVFiles->selectionModel()->selectedRows().value(0)
                                        : QModelIndex();
        LVFilesSelectItem(sender, current.isValid() ? current.row() : -1, true);
    }
    // 2.
    if (sender == CbxDateFrom && !CbxDateFrom->text().isEmpty())
        ChkDateFrom->setChecked(true);
    if (sender == CbxDateTo && !CbxDateTo->text().isEmpty())
        ChkDateTo->setChecked(true);
    // 3.
    SetModified(true);
}

bool TFrmMain::CbxPathKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    for (QComboBox *c : {CbxPath, CbxFileName, CbxTerm})
        if (c->view()->isVisible())
            return false; // the key belongs to the open list
    if (!ActStartSearch->isEnabled())
        return false;
    ActStartSearch->trigger();
    return true;
}

void TFrmMain::CbxPathExit(QComboBox *sender)
{
    // A run disables the fields and so takes the focus; that is no leaving by the user.
    if (FInProgress)
        return;
    AddToHistory(sender);
}

void TFrmMain::CbxSearchPreviewExit()
{
    if (FInProgress)
        return;
    AddToHistory(CbxSearchPreview);
}

void TFrmMain::AddToHistory(QComboBox *field)
{
    QStringList items;
    for (int i = 0; i < field->count(); ++i)
        items << field->itemText(i);
    const QStringList before = items;
    ::AddToHistory(items, field->currentText(), field == CbxPath ? 1 : 0);
    if (items == before)
        return;
    // The list changes under the text; the text and the change handler stay untouched.
    const QSignalBlocker block(field);
    const QString text = field->currentText();
    field->clear();
    field->addItems(items);
    field->setCurrentIndex(-1);
    field->setEditText(text);
}

void TFrmMain::ActEraseHistoryExecute()
{
    if (Dialogs().MessageBox(this, mkConfirmation, QStringLiteral("Auswahllisten leeren?"),
                             QStringLiteral("Sollen wirklich alle Auswahllisten geleert werden?"), mbYes | mbNo) != mbYes)
        return;
    auto keepText = [](QComboBox *field, int keep) {
        const QSignalBlocker block(field);
        const QString text = field->currentText();
        for (int i = field->count() - 1; i >= keep; --i)
            field->removeItem(i);
        field->setCurrentIndex(-1);
        field->setEditText(text);
    };
    keepText(CbxPath, 1); // the drive entry stays
    for (QComboBox *c : {CbxFileName, CbxTerm, CbxSearchPreview})
        keepText(c, 0);
}
