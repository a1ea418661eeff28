// The main window and what outlives a run: the settings file, the options dialog and what it
// changes in the window, the window placement, and the close.
#include "app/FrmMain.h"

#include "app/PreviewPanel.h"
#include "app/ResultPanel.h"
#include "app/Ribbon.h"
#include "app/SearchPanel.h"
#include "app/WindowProfiles.h"
#include "platform/CodePages.h"
#include "platform/Mounts.h"
#include "platform/ui/Dialogs.h"
#include "settings/IniFile.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsPath.h"
#include "settings/ui/DisplayOptions.h"
#include "settings/ui/FrmInfo.h"
#include "settings/ui/WindowPlacement.h"
#include "support/Errors.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>

namespace {
QByteArray ProgramPath() { return QFile::encodeName(QCoreApplication::applicationFilePath()); }
} // namespace

void TFrmMain::LoadSettings()
{
    // What the file does not hold stays as the window shows it.
    TProgramSettings current;
    PnlFileList->SaveSettings(current);
    const TtnlIniFile ini(SettingsFilePath());
    const TProgramSettings s = LoadProgramSettings(ini, current);
    FProfiles->Actions().SetRecentProfiles(s.recentProfiles);
    PnlMain->LoadSettings(s);
    PnlPreview->LoadSettings(s);
    PnlFileList->LoadSettings(s);
    if (!s.profileName.isEmpty())
        SetProfileName(s.profileName);
    FProfiles->Actions().SetWorkDir(s.workDir);
    FDatLastUpdateCheck = s.lastUpdateCheck;
    // A file too large to read leaves the window with its defaults and is never written
    // over; the user learns why now, once, rather than only when a write is refused.
    FSettingsTooLarge = ini.TooLarge();
    if (FSettingsTooLarge)
        Dialogs().ShowError(this, IniFileTooLargeText(SettingsFilePath()));
}

void TFrmMain::SaveSettings()
{
    TProgramSettings s;
    // Added from the oldest up, the list keeps its order.
    const QStringList recent = RecentProfiles();
    for (qsizetype i = recent.size() - 1; i >= 0; --i)
        s.recentProfiles.Add(recent.at(i));
    PnlMain->SaveSettings(s);
    PnlPreview->SaveSettings(s);
    PnlFileList->SaveSettings(s);
    s.profileName = ProfileName();
    s.lastUpdateCheck = FDatLastUpdateCheck;
    SaveProgramSettings(SettingsFilePath(), s);
}

void TFrmMain::LoadAppOptions()
{
    FOptions = LoadAppOptionsFromFile(SettingsFilePath(), ProgramPath(), FOptions);
    // The legacy page of "ANSI" has no control; a hand-edited file chooses it.
    FEncodings = TEncodingContext::FromAnsiCodePageSetting(FOptions.ansiCodePage);
}

void TFrmMain::ActOptionsExecute()
{
    try {
        RunOptionsDialog(*FrmInfo, FOptions, SettingsFilePath(), ProgramPath());
    } catch (const EZolvError &e) {
        // The options were not stored: the window keeps showing what it showed.
        Dialogs().ShowError(this, e.Message());
        return;
    }
    ApplyDisplayOptions();
}

void TFrmMain::ApplyDisplayOptions()
{
    const bool touch = FOptions.touchMode == 1;
    ApplyTouchMode(this, touch);
    Ribbon->SetTouchLayout(touch);
    PnlFileList->SetTouchRows(touch);
    ApplyRibbonMode(Ribbon, FOptions.ribbonMode == 1);
    ApplyDpi(0);
    UpdateMinimumSize();
    UpdateDriveEntry();
}

void TFrmMain::UpdateDriveEntry() { PnlMain->UpdateDriveEntry(DriveListOfTypes(DriveTypesOfKinds(FOptions.driveKinds))); }

bool TFrmMain::FormCloseQuery() { return FProfiles->Actions().CloseQuery(FOptions.askForSaveProfileOnClose); }

void TFrmMain::FormClose()
{
    // Both are tried; a file that refuses the one refuses the other with the same message,
    // which is shown once. A file found too large at the start was named then: its refusal
    // is only logged. The window closes either way.
    QStringList told, errors;
    if (FSettingsTooLarge)
        told << IniFileTooLargeText(SettingsFilePath());
    const auto collect = [&](const EZolvError &e) {
        if (!told.contains(e.Message()) && !errors.contains(e.Message()))
            errors << e.Message();
    };
    try {
        SaveSettings();
    } catch (const EZolvError &e) {
        collect(e);
    }
    try {
        SaveWindowPlacement(this, SettingsFilePath(), Splitter);
    } catch (const EZolvError &e) {
        collect(e);
    }
    for (const QString &message : errors)
        Dialogs().ShowError(this, message);
}
