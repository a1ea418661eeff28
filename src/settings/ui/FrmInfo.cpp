/*
 * Builds the "Info/Einstellungen" dialog from its three tabs, along with the small widgets it
 * uses: a radio group read as one index, a two-column grid of drive-kind boxes, and a folder link
 * shortened at its front. TFrmInfo keeps the options it was handed in m_options. SetOptions
 * spreads them into the controls, and Options lays the controls back over that copy, so fields
 * without a control pass through unchanged. Everything that leaves the dialog (links, help,
 * choosing a file) goes through std::function hooks that may stay unset, and ConnectToDesktop
 * fills them with launcher and file-dialog calls. RunOptionsDialog runs the dialog modally and
 * then either saves the edited copy or reloads from the settings file; in both cases it updates
 * the file-manager entry.
 */
#include "settings/ui/FrmInfo.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Launcher.h"
#include "settings/ExplorerMenu.h"
#include "settings/IniFile.h"
#include "support/Constants.h"
#include "support/Version.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtGlobal>

// --- TRadioGroup ---

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *group = new QButtonGroup(this);
    for (const QString &text : items) {
        auto *b = new QRadioButton(text, this);
        // The button's id in the group is its position in m_items, so group ids and the indices
        // ItemIndex reports are the same numbers.
        group->addButton(b, int(m_items.size()));
        layout->addWidget(b);
        m_items.append(b);
    }
}

// Returns the first checked button in list order, scanned linearly; with no buttons or none
// checked the result is -1.
int TRadioGroup::ItemIndex() const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i]->isChecked())
            return int(i);
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    // Item goes through QList::value, so an index out of range (-1, or 2 for a group of two)
    // yields nullptr and falls through to clearing every button.
    if (QRadioButton *b = Item(index)) {
        b->setChecked(true);
        return;
    }
    // No choice: the exclusive group would refuse to clear its last button.
    for (QRadioButton *b : std::as_const(m_items)) {
        // Every button belongs to the one QButtonGroup made in the constructor; exclusivity is
        // switched off only around the setChecked(false) and restored each time.
        b->group()->setExclusive(false);
        b->setChecked(false);
        b->group()->setExclusive(true);
    }
}

// --- TDriveKindGroup ---

TDriveKindGroup::TDriveKindGroup(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent)
{
    auto *grid = new QGridLayout(this);
    // The captions with their access keys, which the other tabs do not use.
    static const char *const keyed[] = {"&Lokale Laufwerke", "&Wechsellaufwerke", "&Netzwerklaufwerke", "CD-&ROM"};
    for (int k = 0; k < 4; ++k) {
        // Checked only in debug builds: with the access-key ampersand removed, each caption here
        // must equal DriveKindCaption(k), so this grid and the plain captions elsewhere name the
        // kinds alike.
        Q_ASSERT(QString::fromUtf8(keyed[k]).remove(QLatin1Char('&')) == DriveKindCaption(k));
        auto *box = new QCheckBox(QString::fromUtf8(keyed[k]), this);
        box->setObjectName(QStringLiteral("ChkDriveType%1").arg(k));
        box->setProperty("tag", DriveKindType(k));
        // Kind k goes to row k/2 and column k%2: 0 at (0,0), 1 at (0,1), 2 at (1,0), 3 at (1,1).
        grid->addWidget(box, k / 2, k % 2);
        m_items.append(box);
    }
}

TDriveKinds TDriveKindGroup::Kinds() const
{
    // Value-initialised, so every kind starts unticked before the loop copies the four boxes in.
    TDriveKinds kinds{};
    for (int k = 0; k < 4; ++k)
        kinds[size_t(k)] = m_items[k]->isChecked();
    return kinds;
}

void TDriveKindGroup::SetKinds(const TDriveKinds &kinds)
{
    for (int k = 0; k < 4; ++k)
        m_items[k]->setChecked(kinds[size_t(k)]);
}

// A set, so two ticked kinds that carry the same drive type give a single tag.
QSet<int> TDriveKindGroup::Tags() const
{
    QSet<int> tags;
    for (QCheckBox *box : m_items)
        if (box->isChecked())
            tags.insert(box->property("tag").toInt());
    return tags;
}

// --- TFolderLinkLbl ---

QString ShortenPathFront(const QString &path, const std::function<bool(const QString &)> &fits)
{
    // A path that fits already is returned as it stands, with no ellipsis.
    if (fits(path))
        return path;
    const QString ellipsis = QStringLiteral("...");
    // Cut points: after each "/" that still leaves a folder name behind it.
    const bool trailing = path.endsWith(QLatin1Char('/'));
    // With a trailing slash, the search starts before it, so "/usr/share/" has its last name at
    // the slash before "share" and shortens to ".../share/".
    const qsizetype lastName = path.lastIndexOf(QLatin1Char('/'), trailing ? path.size() - 2 : -1);
    // The search for a cut starts at from + 1, so a leading "/" is never a cut point; that would
    // only put "..." before the whole path.
    qsizetype from = 0;
    for (;;) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'), from + 1);
        if (slash < 0 || slash > lastName)
            break;
        const QString candidate = ellipsis + path.mid(slash);
        // Trace for "/usr/share/doc/zolv": the cuts give ".../share/doc/zolv", then
        // ".../doc/zolv", and then ".../zolv". The last one comes back at the last name even if it
        // does not fit either.
        if (fits(candidate) || slash == lastName)
            return candidate;
        from = slash;
    }
    // A path with no slash after its first character, such as "zolv" or "/zolv", comes back whole
    // even when it is too wide.
    return lastName > 0 ? ellipsis + path.mid(lastName) : path;
}

TFolderLinkLbl::TFolderLinkLbl(QWidget *parent)
    : TUrlLbl(parent)
{
    // Strong focus lets the link be reached with Tab as well as the mouse.
    setFocusPolicy(Qt::StrongFocus);
    // The signal carries the full stored path, never the shortened text on screen.
    connect(this, &TUrlLbl::Clicked, this, [this] { emit FolderClicked(m_path); });
}

void TFolderLinkLbl::SetPath(const QString &path)
{
    m_path = path;
    setToolTip(path);
    // The text is cut again here and in resizeEvent, because both the path and the width it must
    // fit can change.
    Shorten();
}

// The small minimum width lets the layout squeeze the label; Shorten then cuts the path to
// whatever width remains.
QSize TFolderLinkLbl::minimumSizeHint() const { return QSize(40, QLabel::minimumSizeHint().height()); }

QSize TFolderLinkLbl::sizeHint() const { return QSize(200, QLabel::sizeHint().height()); }

void TFolderLinkLbl::Shorten()
{
    const QFontMetrics metrics(font());
    // The contents rectangle leaves out the frame and margins, so the text is measured against the
    // width really available for it.
    const int available = contentsRect().width();
    setText(ShortenPathFront(m_path, [&](const QString &t) { return metrics.horizontalAdvance(t) <= available; }));
    // A shortened path is announced whole; one shown whole is announced by its text.
    setAccessibleName(text() == m_path ? QString() : m_path);
}

void TFolderLinkLbl::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, so contentsRect already has the new size when the text is cut
    // again.
    QLabel::resizeEvent(event);
    Shorten();
}

QString ToolChainText()
{
#if defined(__clang__)
    // Clang is tested first because it also defines the GCC macros.
    const QString compiler = QStringLiteral("Clang %1.%2.%3").arg(__clang_major__).arg(__clang_minor__).arg(__clang_patchlevel__);
#elif defined(__GNUC__)
    const QString compiler = QStringLiteral("GCC %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__);
#else
    // With neither compiler known, only the value of __cplusplus is shown, e.g. "C++ 201703".
    const QString compiler = QStringLiteral("C++ %1").arg(__cplusplus);
#endif
    // qVersion gives the Qt version loaded at run time, which can differ from the headers the
    // program was built with.
    return compiler + QStringLiteral(", Qt ") + QString::fromLatin1(qVersion());
}

// --- TFrmInfo ---

namespace {

// A control with visible text is announced by that text; only controls without one (an
// icon, a field, the page control) get an accessible name of their own.
template <class T> T *Named(T *w, const char *name, const QString &accessible = QString())
{
    // The object name is always set; an accessible name only when one is given.
    w->setObjectName(QLatin1String(name));
    if (!accessible.isEmpty())
        w->setAccessibleName(accessible);
    return w;
}

QCheckBox *Check(QWidget *parent, const char *name, const QString &caption)
{
    // The caption is the box's visible text, so no accessible name of its own is set.
    return Named(new QCheckBox(caption, parent), name);
}

} // namespace

TFrmInfo::TFrmInfo(const QString &programFolder, const QString &dataFolder, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmInfo"));
    setWindowTitle(QStringLiteral("Info/Einstellungen"));
    setAccessibleName(windowTitle());

    auto *layout = new QVBoxLayout(this);
    // A tab control has no visible text of its own, hence its own accessible name.
    PageControl = Named(new QTabWidget(this), "PageControl", QStringLiteral("Seiten"));
    // The order of the tabs gives them indices 0, 1 and 2, which keyPressEvent uses to look up
    // kTabHelpTopics.
    PageControl->addTab(CreateInfoTab(programFolder, dataFolder), QStringLiteral("&Info"));
    PageControl->addTab(CreateGeneralTab(), QStringLiteral("&Allgemein"));
    PageControl->addTab(CreateSettingsTab(), QStringLiteral("&Einstellungen"));
    layout->addWidget(PageControl);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = Named(new QPushButton(QStringLiteral("OK"), this), "BtnOK");
    BtnCancel = Named(new QPushButton(QStringLiteral("Abbrechen"), this), "BtnCancel");
    BtnHelp = Named(new QPushButton(QStringLiteral("Hilfe"), this), "BtnHelp");
    // As the default button, OK is pressed by Enter wherever a control does not take that key
    // itself.
    BtnOK->setDefault(true);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, &TFrmInfo::BtnHelpClick);

    // Default-constructed options give every control, the radio groups included, a defined state
    // before the caller's first SetOptions.
    SetOptions(TAppOptions());
    // Only the constructor sets the tab, so later runs of the same dialog open on whichever tab
    // was current when it last closed.
    PageControl->setCurrentIndex(0);
    // A fixed-size dialog, centred over its parent (on the screen without one).
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *TFrmInfo::CreateInfoTab(const QString &programFolder, const QString &dataFolder)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabInfo"));
    auto *grid = new QGridLayout(page);

    auto *icon = Named(new QLabel(page), "ImgIcon", QStringLiteral("Programmsymbol"));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/app.svg")).pixmap(64, 64));
    // The icon sits in column 0 across rows 0 to 2; text takes columns 1 and 2.
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);

    const QString product = ReadVersionValue(QStringLiteral("ProductName"));
    auto *name = Named(new QLabel(product, page), "LblProductName");
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);
    grid->addWidget(name, 0, 1, 1, 2);

    LblVersion = Named(new QLabel(page), "LblVersion");
    LblVersion->setText(QStringLiteral("Version %1").arg(ReadVersionValue(QStringLiteral("ProductVersion"))));
    grid->addWidget(LblVersion, 1, 1, 1, 2);

    auto *notice = Named(new QLabel(page), "LblNotice");
    notice->setText(ReadVersionValue(QStringLiteral("LegalCopyright")) +
                    QStringLiteral(". Dieses Programm wird ohne Gewähr für Fehlerfreiheit bereitgestellt."));
    notice->setWordWrap(true);
    grid->addWidget(notice, 2, 1, 1, 2);

    LblEMail = Named(new QLabel(page), "LblEMail");
    // The href "mailto" only marks the link; LblEMailLinkClick builds the real address, and the
    // address is HTML-escaped because the label shows rich text.
    LblEMail->setText(QStringLiteral("<a href=\"mailto\">%1</a>").arg(QStringLiteral(ZOLV_SUPPORT_EMAIL).toHtmlEscaped()));
    LblEMail->setTextFormat(Qt::RichText);
    LblEMail->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(LblEMail, &QLabel::linkActivated, this, [this] { LblEMailLinkClick(); });
    grid->addWidget(LblEMail, 3, 1, 1, 2);

    auto *more = Named(new QLabel(QStringLiteral("Aktuelle Version und weitere Infos bei"), page), "LblMoreInfo");
    grid->addWidget(more, 4, 1, 1, 2);
    BtnLogo = Named(new QToolButton(page), "BtnLogo");
    BtnLogo->setIcon(QIcon(QStringLiteral(":/icons/homepage.svg")));
    BtnLogo->setIconSize(QSize(32, 32));
    BtnLogo->setText(QStringLiteral(ZOLV_HOMEPAGE_URL).remove(QStringLiteral("https://")));
    BtnLogo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnLogo->setAutoRaise(true);
    BtnLogo->setCursor(Qt::PointingHandCursor);
    BtnLogo->setToolTip(QStringLiteral(ZOLV_HOMEPAGE_URL));
    connect(BtnLogo, &QToolButton::clicked, this, &TFrmInfo::LogoClick);
    grid->addWidget(BtnLogo, 5, 1, 1, 2, Qt::AlignLeft);

    // The lambda captures page, grid and this by reference; it is only called within this
    // function, while they are alive.
    const auto pathRow = [&](int row, const char *captionName, const QString &caption, const char *name,
                             const QString &folder) {
        auto *label = Named(new QLabel(caption, page), captionName);
        grid->addWidget(label, row, 1);
        auto *link = Named(new TFolderLinkLbl(page), name);
        // As buddy, the link takes focus through the caption's access key, "&Programm:" or
        // "&Daten:".
        label->setBuddy(link);
        link->SetPath(folder);
        connect(link, &TFolderLinkLbl::FolderClicked, this, &TFrmInfo::OpenPath);
        grid->addWidget(link, row, 2);
        return link;
    };
    LblProgramPath = pathRow(6, "LblProgramCaption", QStringLiteral("&Programm:"), "LblProgramPath", programFolder);
    LblDataPath = pathRow(7, "LblDataCaption", QStringLiteral("&Daten:"), "LblDataPath", dataFolder);
    // Both links share column 2, so this minimum width widens the column for the data link as
    // well.
    LblProgramPath->setMinimumWidth(320);

    grid->addWidget(Named(new QLabel(QStringLiteral("Compiler, Qt:"), page), "LblToolChainCaption"), 8, 1);
    LblToolChain = Named(new QLabel(ToolChainText(), page), "LblToolChain");
    grid->addWidget(LblToolChain, 8, 2);
    grid->setColumnStretch(2, 1);
    // An empty stretching row 9 keeps the rows above it packed at the top.
    grid->setRowStretch(9, 1);
    return page;
}

QWidget *TFrmInfo::CreateGeneralTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabGeneral"));
    auto *layout = new QVBoxLayout(page);
    ChkAutoCheckUpdates = Check(page, "ChkAutoCheckUpdates", QStringLiteral("Wöchentlich auf &Updates prüfen"));
    layout->addWidget(ChkAutoCheckUpdates);
    // Item 0 is Desktop and item 1 is Touch, the two values Options and SetOptions map to
    // touchMode.
    RadTouchMode = new TRadioGroup(QStringLiteral("Darstellungsmodus"),
                                   {QStringLiteral("&Desktop (Normale Abstände zwischen Elementen)"),
                                    QStringLiteral("&Touch (Große Abstände zwischen Elementen)")},
                                   page);
    RadTouchMode->setObjectName(QStringLiteral("RadTouchMode"));
    layout->addWidget(RadTouchMode);
    RadRibbonMode = new TRadioGroup(QStringLiteral("Darstellung Ribbon-Toolbar"),
                                    {QStringLiteral("&Standard (Text und Symbole verschiedener Größe)"),
                                     QStringLiteral("Ta&blet (Nur Symbole)")},
                                    page);
    RadRibbonMode->setObjectName(QStringLiteral("RadRibbonMode"));
    layout->addWidget(RadRibbonMode);
    ChkExplorerMenu = Check(page, "ChkExplorerMenu", QStringLiteral("Im &Kontextmenü des Dateimanagers anzeigen"));
    ChkExplorerMenu->setToolTip(
        QStringLiteral("Eintrag „Tarnel Zolvane...“ im Kontextmenü von Verzeichnissen in Dolphin, Dateien und Nemo"));
    layout->addWidget(ChkExplorerMenu);
    layout->addStretch();
    return page;
}

QWidget *TFrmInfo::CreateSettingsTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSettings"));
    auto *layout = new QVBoxLayout(page);

    // One caption in two lines: a screen reader hears the whole of it as the box's text.
    ChkAskForSaveProfileOnClose = Check(page, "ChkAskForSaveProfileOnClose",
                                        QStringLiteral("&Sicherheitsabfrage bei nicht gespeichertem Suchprofil am\nProgrammende"));
    layout->addWidget(ChkAskForSaveProfileOnClose);

    ChkLiveUpdate = Check(page, "ChkLiveUpdate", QStringLiteral("Suchergebnisse in E&chtzeit anzeigen"));
    layout->addWidget(ChkLiveUpdate);

    ChkDriveTypes = new TDriveKindGroup(QStringLiteral("Laufwerkstypen für obersten Eintrag der Auswahlliste"), page);
    ChkDriveTypes->setObjectName(QStringLiteral("ChkDriveTypes"));
    layout->addWidget(ChkDriveTypes);

    auto *editorLabel = Named(new QLabel(QStringLiteral("Al&ternative Anwendung zur Dateianzeige"), page),
                              "LblAlternativeEditor");
    layout->addWidget(editorLabel);
    auto *editorRow = new QHBoxLayout;
    // A line edit has no visible text, so it gets an accessible name besides its buddy label.
    EdtAlternativeEditor = Named(new QLineEdit(page), "EdtAlternativeEditor",
                                 QStringLiteral("Alternative Anwendung zur Dateianzeige"));
    editorLabel->setBuddy(EdtAlternativeEditor);
    // The "..." caption says nothing to a screen reader, so the button is named for what it does.
    BtnAlternativeEditor = Named(new QToolButton(page), "BtnAlternativeEditor",
                                 QStringLiteral("Alternative Anwendung auswählen"));
    BtnAlternativeEditor->setText(QStringLiteral("..."));
    BtnAlternativeEditor->setToolTip(QStringLiteral("Alternative Anwendung auswählen"));
    connect(BtnAlternativeEditor, &QToolButton::clicked, this, &TFrmInfo::EdtAlternativeEditorButtonClick);
    editorRow->addWidget(EdtAlternativeEditor, 1);
    editorRow->addWidget(BtnAlternativeEditor);
    layout->addLayout(editorRow);

    auto *commandLabel = Named(new QLabel(QStringLiteral("Editor-Be&fehl für „Im Editor öffnen“"), page),
                               "LblEditorCommand");
    layout->addWidget(commandLabel);
    EdtEditorCommand = Named(new QLineEdit(page), "EdtEditorCommand", QStringLiteral("Editor-Befehl"));
    EdtEditorCommand->setPlaceholderText(QStringLiteral("leer: Standardanwendung des Dateityps"));
    EdtEditorCommand->setToolTip(QStringLiteral("Programm und Argumente, z. B. „meineditor --zeile %l --spalte %c %f“: "
                                                "%f Pfad, %l Zeile, %c Spalte, %% ein Prozentzeichen; "
                                                "Wörter mit Leerzeichen in \"...\""));
    commandLabel->setBuddy(EdtEditorCommand);
    layout->addWidget(EdtEditorCommand);

    layout->addWidget(Named(new QLabel(QStringLiteral("Beim Doppelklicken einer Datei in der Suchergebnisliste"), page),
                            "LblDoubleClick"));
    RadOpenFileStd = Named(new QRadioButton(QStringLiteral("Datei mit &zugeordneter Anwendung öffnen"), page),
                           "RadOpenFileStd");
    RadOpenFileAlternative = Named(new QRadioButton(QStringLiteral("Datei mit alternati&ver Anwendung öffnen"), page),
                                   "RadOpenFileAlternative");
    // The two radios get a group of their own, so SetOptions can switch off its exclusivity to
    // clear both.
    m_openFileGroup = new QButtonGroup(page);
    m_openFileGroup->addButton(RadOpenFileStd);
    m_openFileGroup->addButton(RadOpenFileAlternative);
    layout->addWidget(RadOpenFileStd);
    layout->addWidget(RadOpenFileAlternative);
    layout->addStretch();
    return page;
}

TAppOptions TFrmInfo::Options() const
{
    // Starts from the handed-in copy, so fields that have no control keep the values they arrived
    // with.
    TAppOptions o = m_options;
    o.autoCheckUpdates = ChkAutoCheckUpdates->isChecked();
    // Anything but Touch gives 0, including -1 when neither button is checked.
    o.touchMode = RadTouchMode->ItemIndex() == 1 ? 1 : 0;
    o.ribbonMode = RadRibbonMode->ItemIndex() == 1 ? 1 : 0;
    o.explorerMenu = ChkExplorerMenu->isChecked();
    o.askForSaveProfileOnClose = ChkAskForSaveProfileOnClose->isChecked();
    o.liveUpdate = ChkLiveUpdate->isChecked();
    o.driveKinds = ChkDriveTypes->Kinds();
    o.alternativeEditor = EdtAlternativeEditor->text();
    o.editorCommand = EdtEditorCommand->text();
    // Both flags can come back false, when neither button is checked.
    o.openFileStd = RadOpenFileStd->isChecked();
    o.openFileAlternative = RadOpenFileAlternative->isChecked();
    return o;
}

void TFrmInfo::SetOptions(const TAppOptions &o)
{
    m_options = o;
    ChkAutoCheckUpdates->setChecked(o.autoCheckUpdates);
    // A touchMode outside 0 and 1 makes SetItemIndex clear the group, which Options then reads
    // back as 0.
    RadTouchMode->SetItemIndex(o.touchMode);
    RadRibbonMode->SetItemIndex(o.ribbonMode);
    ChkExplorerMenu->setChecked(o.explorerMenu);
    ChkAskForSaveProfileOnClose->setChecked(o.askForSaveProfileOnClose);
    ChkLiveUpdate->setChecked(o.liveUpdate);
    ChkDriveTypes->SetKinds(o.driveKinds);
    EdtAlternativeEditor->setText(o.alternativeEditor);
    EdtEditorCommand->setText(o.editorCommand);
    // Both off is a state of its own (the associated program acts); the exclusive group
    // would not let the last chosen button go.
    m_openFileGroup->setExclusive(false);
    // When both flags are set, the alternative application wins: true and true leaves only
    // RadOpenFileAlternative checked.
    RadOpenFileStd->setChecked(o.openFileStd && !o.openFileAlternative);
    RadOpenFileAlternative->setChecked(o.openFileAlternative);
    m_openFileGroup->setExclusive(true);
}

void TFrmInfo::BtnHelpClick()
{
    // Without a help hook the button does nothing.
    if (onHelp)
        onHelp(kHelpTopic);
}

void TFrmInfo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        // The F1 topic follows the current tab; qBound keeps the index within 0 to 2, including -1
        // when no tab is current.
        if (onHelp)
            onHelp(kTabHelpTopics[qBound(0, PageControl->currentIndex(), 2)]);
        // F1 is handled here and not passed on to the dialog's own key handling.
        return;
    }
    // Other keys go to QDialog, which gives Escape as reject and Enter as the default button.
    QDialog::keyPressEvent(event);
}

void TFrmInfo::EdtAlternativeEditorButtonClick()
{
    // Without the hook the button does nothing, not even the refocus below.
    if (!onChooseFile)
        return;
    // Programs here have no extension to filter by: any file, checked afterwards.
    const QString chosen =
        onChooseFile(this, QStringLiteral("Alternative Anwendung auswählen"), EdtAlternativeEditor->text(),
                     {QStringLiteral("Anwendungen (*)"), QStringLiteral("Alle Dateien (*)")});
    // An empty answer means no choice, and the field keeps its text.
    if (!chosen.isEmpty()) {
        const QFileInfo info(chosen);
        // Only an existing regular file with execute permission is taken, stored as an absolute
        // path; anything else draws a warning and leaves the field alone.
        if (info.isFile() && info.isExecutable())
            EdtAlternativeEditor->setText(info.absoluteFilePath());
        else
            Dialogs().MessageBox(this, mkWarning, QStringLiteral("Keine Anwendung"),
                                 QStringLiteral("%1 ist keine ausführbare Datei.").arg(chosen), mbOK);
    }
    // Once the modal file dialog or the warning closes, this window is activated again and the
    // field gets back the focus.
    activateWindow();
    EdtAlternativeEditor->setFocus();
}

void TFrmInfo::LblEMailLinkClick()
{
    QString url = QStringLiteral("mailto:%1?subject=%2 %3")
                      .arg(QStringLiteral(ZOLV_SUPPORT_EMAIL), ReadVersionValue(QStringLiteral("ProductName")),
                           ReadVersionValue(QStringLiteral("ProductVersion")));
    // Only spaces are escaped: a subject "Produkt 1.0" becomes "Produkt%201.0", and other
    // characters stay as they are.
    url.replace(QLatin1Char(' '), QStringLiteral("%20"));
    if (onOpenUrl)
        onOpenUrl(url);
}

void TFrmInfo::LogoClick()
{
    if (onOpenUrl)
        onOpenUrl(QStringLiteral(ZOLV_HOMEPAGE_URL));
}

void TFrmInfo::OpenPath(const QString &folder)
{
    if (onOpenFolder)
        onOpenFolder(folder);
}

// --- The dialog on the desktop ---

namespace {
// The file dialog's filter text for Qt name filters: "Anwendungen (*)" becomes
// "Anwendungen (*)|*".
QString DialogFilter(const QStringList &nameFilters)
{
    QStringList pairs;
    for (const QString &f : nameFilters) {
        // The patterns are taken from the last "(" to a ")" that ends the text; a filter without
        // them matches "*".
        const qsizetype open = f.lastIndexOf(QLatin1Char('('));
        // Spaces between patterns become ";": "Bilder (*.png *.jpg)" gives "*.png;*.jpg". For
        // "Anwendungen (*)", size 15 and "(" at 12 give mid(13, 1), which is "*".
        const QString patterns = open >= 0 && f.endsWith(QLatin1Char(')'))
                                     ? f.mid(open + 1, f.size() - open - 2).replace(QLatin1Char(' '), QLatin1Char(';'))
                                     : QStringLiteral("*");
        pairs << f << patterns;
    }
    // The result alternates description and patterns, all joined by "|".
    return pairs.join(QLatin1Char('|'));
}
} // namespace

void ConnectToDesktop(TFrmInfo &dialog)
{
    // The folder goes to the launcher as bytes in the local file-name encoding.
    dialog.onOpenFolder = [](const QString &folder) { Launcher().OpenDocument(QFile::encodeName(folder)); };
    dialog.onOpenUrl = [](const QString &url) { Launcher().OpenUrl(QUrl(url)); };
    dialog.onChooseFile = [](QWidget *parent, const QString &title, const QString &startFile,
                             const QStringList &filters) {
        TFileDialogRequest request;
        request.title = title;
        request.filter = DialogFilter(filters);
        if (!startFile.isEmpty())
            request.startFolder = QFile::encodeName(QFileInfo(startFile).absolutePath());
        return QFile::decodeName(FileDialogs().OpenFileName(parent, request));
    };
}

// --- The options action ---

TAppOptions LoadAppOptionsFromFile(const QString &settingsFilePath, const QByteArray &programPath,
                                   const TAppOptions &current)
{
    // Keys the file lacks keep the values in current.
    const TAppOptions options = LoadAppOptions(TtnlIniFile(settingsFilePath), current);
    // The file-manager entry is brought in line on every load.
    UpdateExplorerMenu(options.explorerMenu, programPath);
    return options;
}

bool RunOptionsDialog(TFrmInfo &dialog, TAppOptions &options, const QString &settingsFilePath,
                      const QByteArray &programPath)
{
    // The dialog starts from the caller's options, not from what it held after its last run.
    dialog.SetOptions(options);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (!ok) {
        // On cancel, the options are reloaded from the file; for keys the file lacks, the dialog's
        // edited values are kept, and the dialog then shows the result.
        options = LoadAppOptionsFromFile(settingsFilePath, programPath, dialog.Options());
        dialog.SetOptions(options);
        return false;
    }
    const TAppOptions edited = dialog.Options();
    TtnlIniFile ini(settingsFilePath);
    // The edited copy is stored in the settings object first; UpdateFile then writes it to disk.
    SaveAppOptions(ini, edited);
    ini.UpdateFile();
    // Options are assigned only after UpdateFile returns, so if it leaves by an exception the
    // caller's options and the file-manager entry stay unchanged.
    options = edited;
    UpdateExplorerMenu(options.explorerMenu, programPath);
    return true;
}
