// The main window and what outlives a run: the settings file, the options dialog and what it
// changes in the window, the window placement, and the close.
#include "app/FrmMain.h"

#include "app/PreviewPanel.h"
#include "app/ResultPanel.h"
#include "app/Ribbon.h"
#include "app/SearchPanel.h"
#include "platform/CodePages.h"
#include "platform/Mounts.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Launcher.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsPath.h"
#include "settings/ui/DisplayOptions.h"
#include "settings/ui/FrmInfo.h"
#include "settings/ui/WindowPlacement.h"
#include "support/Errors.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>
#include <QUrl>

namespace {

QByteArray ProgramPath() { return QFile::encodeName(QCoreApplication::applicationFilePath()); }

// Widest column a hand-edited file may set; beyond it a column would push the others out
// of reach.
constexpr int kMaxColumnWidth = 10000;

QStringList HistoryItems(const QComboBox *field, int keep)
{
    QStringList items;
    for (int i = keep; i < field->count(); ++i)
        items << field->itemText(i);
    return items;
}

// Puts Items behind the first Keep entries of the field's list; the text in the field stays.
void SetHistoryItems(QComboBox *field, int keep, const QStringList &items)
{
    const QSignalBlocker block(field);
    const QString text = field->currentText();
    while (field->count() > keep)
        field->removeItem(field->count() - 1);
    field->addItems(items);
    field->setCurrentIndex(-1);
    field->setEditText(text);
}

// The file dialog's filter text for Qt name filters: "Anwendungen (*)" becomes
// "Anwendungen (*)|*".
QString DialogFilter(const QStringList &nameFilters)
{
    QStringList pairs;
    for (const QString &f : nameFilters) {
        const qsizetype open = f.lastIndexOf(QLatin1Char('('));
        const QString patterns = open >= 0 && f.endsWith(QLatin1Char(')'))
                                     ? f.mid(open + 1, f.size() - open - 2).replace(QLatin1Char(' '), QLatin1Char(';'))
                                     : QStringLiteral("*");
        pairs << f << patterns;
    }
    return pairs.join(QLatin1Char('|'));
}

} // namespace

void TFrmMain::InitSettings()
{
    FrmInfo->onOpenFolder = [](const QString &folder) { Launcher().OpenDocument(QFile::encodeName(folder)); };
    FrmInfo->onOpenUrl = [](const QString &url) { Launcher().OpenUrl(QUrl(url)); };
    FrmInfo->onChooseFile = [](QWidget *parent, const QString &title, const QString &startFile,
                               const QStringList &filters) {
        TFileDialogRequest request;
        request.title = title;
        request.filter = DialogFilter(filters);
        if (!startFile.isEmpty())
            request.startFolder = QFile::encodeName(QFileInfo(startFile).absolutePath());
        return QFile::decodeName(FileDialogs().OpenFileName(parent, request));
    };
    CreateProfileLink();
}

void TFrmMain::ConnectSettingsHandlers()
{
    connect(ActOptions, &QAction::triggered, this, &TFrmMain::ActOptionsExecute);
    connect(ActNewProfile, &QAction::triggered, this, &TFrmMain::ActNewProfileExecute);
    connect(ActOpenProfile, &QAction::triggered, this, [this] { ActOpenProfileExecute(ActOpenProfile); });
    connect(ActSaveProfile, &QAction::triggered, this, [this] { ActSaveProfileExecute(ActSaveProfile); });
    connect(ActSaveProfileAs, &QAction::triggered, this, [this] { ActSaveProfileExecute(ActSaveProfileAs); });
}

void TFrmMain::LoadSettings()
{
    QHeaderView *header = PnlFileList->LVFiles->horizontalHeader();
    TProgramSettings current;
    current.sortColumn = PnlFileList->SortColumn();
    current.sortDirection = PnlFileList->SortDirection() == sdDescending ? 1 : 0;
    for (int c = 0; c < current.columnWidths.size(); ++c)
        current.columnWidths[c] = header->sectionSize(c);
    const TProgramSettings s = LoadProgramSettings(SettingsFilePath(), current);

    SetRecentProfiles(s.recentProfiles);
    // The folder list keeps its first entry, the place of the drive entry.
    SetHistoryItems(PnlMain->CbxPath, 1, s.pathHistory);
    SetHistoryItems(PnlMain->CbxFileName, 0, s.fileNameHistory);
    SetHistoryItems(PnlMain->CbxTerm, 0, s.termHistory);
    SetHistoryItems(PnlPreview->CbxSearchPreview, 0, s.searchPreviewHistory);
    PnlFileList->SetSort(s.sortColumn, s.sortDirection == 1 ? sdDescending : sdAscending);
    for (int c = 0; c < s.columnWidths.size(); ++c) {
        const int width = s.columnWidths[c];
        if (width >= header->minimumSectionSize() && width <= kMaxColumnWidth)
            header->resizeSection(c, width);
    }
    if (!s.profileName.isEmpty())
        SetProfileName(s.profileName);
    SetWorkDir(s.workDir);
    FDatLastUpdateCheck = s.lastUpdateCheck;
}

void TFrmMain::SaveSettings()
{
    const QHeaderView *header = PnlFileList->LVFiles->horizontalHeader();
    TProgramSettings s;
    // Added from the oldest up, the list keeps its order.
    const QStringList recent = RecentProfiles();
    for (qsizetype i = recent.size() - 1; i >= 0; --i)
        s.recentProfiles.Add(recent.at(i));
    s.pathHistory = HistoryItems(PnlMain->CbxPath, 1);
    s.fileNameHistory = HistoryItems(PnlMain->CbxFileName, 0);
    s.termHistory = HistoryItems(PnlMain->CbxTerm, 0);
    s.searchPreviewHistory = HistoryItems(PnlPreview->CbxSearchPreview, 0);
    s.sortColumn = PnlFileList->SortColumn();
    s.sortDirection = PnlFileList->SortDirection() == sdDescending ? 1 : 0;
    for (int c = 0; c < s.columnWidths.size(); ++c)
        s.columnWidths[c] = header->sectionSize(c);
    s.profileName = ProfileName();
    s.lastUpdateCheck = FDatLastUpdateCheck;
    SaveProgramSettings(SettingsFilePath(), s);
}

void TFrmMain::LoadAppOptions()
{
    LoadAppOptionsInto(*FrmInfo, SettingsFilePath(), ProgramPath());
    // The legacy page of "ANSI" has no control; a hand-edited file chooses it.
    FEncodings = TEncodingContext::FromAnsiCodePageSetting(FrmInfo->Options().ansiCodePage);
}

void TFrmMain::ActOptionsExecute()
{
    try {
        RunOptionsDialog(*FrmInfo, SettingsFilePath(), ProgramPath());
    } catch (const EZolvError &e) {
        // The options were not stored: the window keeps showing what it showed.
        Dialogs().ShowError(this, e.Message());
        return;
    }
    ApplyDisplayOptions();
}

void TFrmMain::ApplyDisplayOptions()
{
    ApplyTouchMode(this, FrmInfo->RadTouchMode->ItemIndex() == 1);
    ApplyRibbonMode(Ribbon, FrmInfo->RadRibbonMode->ItemIndex() == 1);
    UpdateDriveEntry();
}

QSet<int> TFrmMain::DriveTypes() const { return DriveTypesOfKinds(FrmInfo->ChkDriveTypes->Kinds()); }

bool TFrmMain::LiveUpdate() const { return FrmInfo->ChkLiveUpdate->isChecked(); }

bool TFrmMain::FormCloseQuery() { return CloseProfileQuery(FrmInfo->ChkAskForSaveProfileOnClose->isChecked()); }

void TFrmMain::FormClose()
{
    // Both are tried; a file that refuses the one refuses the other with the same message,
    // which is shown once. The window closes either way.
    QStringList errors;
    try {
        SaveSettings();
    } catch (const EZolvError &e) {
        errors << e.Message();
    }
    try {
        SaveWindowPlacement(this, SettingsFilePath());
    } catch (const EZolvError &e) {
        if (!errors.contains(e.Message()))
            errors << e.Message();
    }
    for (const QString &message : errors)
        Dialogs().ShowError(this, message);
}
