// The main window and its search profiles: the four profile actions, the recent-profile
// menu under "Öffnen", the caption, the close query and the command line of the program.
#include "app/FrmMain.h"

#include "app/Ribbon.h"
#include "platform/ui/FileDialogs.h"
#include "settings/CommandLine.h"
#include "settings/SettingsPath.h"
#include "settings/ui/ProfileActions.h"
#include "support/Version.h"

#include <QAction>
#include <QCoreApplication>

// The window as the profile actions see it, and the profile actions the window forwards to.
class TFrmMain::TProfileLink : public TProfileHost {
public:
    explicit TProfileLink(TFrmMain &window)
        : w(window),
          actions(*this, FileDialogsOf(window), &window, ReadVersionValue(QStringLiteral("ProductName")),
                  ReadVersionValue(QStringLiteral("ProductVersion")))
    {
    }

    TSearchCriteria ReadCriteria() const override { return w.CriteriaFromControls(); }
    void WriteCriteria(const TSearchCriteria &criteria) override { w.CriteriaToControls(criteria); }
    void ClearResults() override
    {
        w.ClearResults();
        w.UpdateControlStates(true);
    }
    void SetCaption(const QString &caption) override { w.setWindowTitle(caption); }
    void ModifiedChanged(bool modified) override
    {
        w.FModified = modified;
        w.ActSaveProfile->setEnabled(modified && !w.FInProgress);
    }
    void RecentProfilesChanged() override { w.UpdateRecentProfilesMenu(); }

    TFrmMain &w;
    TProfileActions actions;

private:
    // The two profile dialogs go through the platform's file dialogs, so tests answer them.
    static TProfileFileDialogs FileDialogsOf(TFrmMain &window)
    {
        auto request = [](const TProfileDialogRequest &r) {
            return TFileDialogRequest{r.title, r.filter, r.defaultExtension, r.startFolder};
        };
        return {[&window, request](const TProfileDialogRequest &r) {
                    return FileDialogs().OpenFileName(&window, request(r));
                },
                [&window, request](const TProfileDialogRequest &r) {
                    return FileDialogs().SaveFileName(&window, request(r));
                }};
    }
};

void TFrmMain::CreateProfileLink() { FProfileLink = std::make_shared<TProfileLink>(*this); }

void TFrmMain::UpdateCaption() { FProfileLink->actions.UpdateCaption(); }

const QString &TFrmMain::ProfileName() const { return FProfileLink->actions.ProfileName(); }

void TFrmMain::SetProfileName(const QString &fileName) { FProfileLink->actions.SetProfileName(fileName); }

void TFrmMain::SetWorkDir(const QString &folder) { FProfileLink->actions.SetWorkDir(folder); }

void TFrmMain::SetRecentProfiles(const TRecentProfiles &recent) { FProfileLink->actions.SetRecentProfiles(recent); }

QStringList TFrmMain::RecentProfiles() const { return FProfileLink->actions.RecentProfiles().Items(); }

void TFrmMain::SetModified(bool modified)
{
    // Every criteria control calls this, also while the window is still being built.
    if (FProfileLink) {
        FProfileLink->actions.SetModified(modified);
    } else {
        FModified = modified;
        ActSaveProfile->setEnabled(modified && !FInProgress);
    }
}

void TFrmMain::ActNewProfileExecute() { FProfileLink->actions.ActNewProfileExecute(); }

void TFrmMain::ActOpenProfileExecute(QObject *sender)
{
    if (sender == ActOpenProfile)
        FProfileLink->actions.ActOpenProfileExecute(psOpenAction);
    else
        // The start-up: the profile the command line or the settings named, if it is there.
        FProfileLink->actions.OpenStartupProfile();
}

void TFrmMain::ActSaveProfileExecute(QObject *sender)
{
    FProfileLink->actions.ActSaveProfileExecute(sender == ActSaveProfileAs ? psSaveAsAction : psOther);
}

void TFrmMain::MnuMRUClick(const QString &entry) { FProfileLink->actions.MnuMRUClick(entry); }

bool TFrmMain::CloseProfileQuery(bool askOnClose) { return FProfileLink->actions.CloseQuery(askOnClose); }

void TFrmMain::UpdateRecentProfilesMenu()
{
    Ribbon->ShowRecentProfiles(FProfileLink->actions.RecentProfiles().Items(),
                               [this](const QString &path) { MnuMRUClick(path); });
}

void TFrmMain::ProcessCommandLine()
{
    TCommandLineContext context;
    context.settingsFolder = FolderOfPath(SettingsFilePath());
    context.programFolder = FolderOfPath(QCoreApplication::applicationFilePath());
    context.currentFolder = CurrentFolderText();
    context.fileExists = ProfileFileExists;
    const TCommandLineResult result = ::ProcessCommandLine(FArguments, context);
    FProfileLink->actions.ApplyCommandLine(result);
    FAutoStart = result.autoStart;
    FPathFromParameter = result.pathFromParameter;
}
