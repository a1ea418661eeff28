/*
 * Connects the window's search profiles to the main window by implementing the callbacks that
 * TProfileActions makes. It reads and writes criteria through the window's controls, clears
 * results, sets the caption, enables the save action and refreshes the ribbon's recent-profile
 * list. The actions object is built in the constructor with file dialogs bound to the window and
 * with the product name and version read from version info. ApplyCommandLine parses the arguments
 * against the settings, program and current folders, then lets the actions act on the result
 * before the window gets it.
 */
#include "app/WindowProfiles.h"

#include "app/FrmMain.h"
#include "app/Ribbon.h"
#include "app/RunState.h"
#include "platform/ui/FileDialogs.h"
#include "settings/SettingsPath.h"
#include "support/Version.h"

#include <QAction>
#include <QCoreApplication>

namespace {
// The two profile dialogs go through the platform's file dialogs, so tests answer them.
TProfileFileDialogs FileDialogsOf(QWidget &window)
{
    // Converts the profile layer's request into the platform's request field by field, so both
    // dialogs share one mapping.
    auto request = [](const TProfileDialogRequest &r) {
        return TFileDialogRequest{r.title, r.filter, r.defaultExtension, r.startFolder};
    };
    // Both lambdas hold the window by reference, so the window must outlive the returned dialogs.
    return {[&window, request](const TProfileDialogRequest &r) { return FileDialogs().OpenFileName(&window, request(r)); },
            [&window, request](const TProfileDialogRequest &r) { return FileDialogs().SaveFileName(&window, request(r)); }};
}
} // namespace

// The actions receive this object as their host while it is still being built, so the references
// they call back through must already be bound.
TWindowProfiles::TWindowProfiles(TFrmMain &window, TRibbon &ribbon, const TRunState &run)
    : m_window(window), m_ribbon(ribbon), m_run(run),
      m_actions(*this, FileDialogsOf(window), &window, ReadVersionValue(QStringLiteral("ProductName")),
                ReadVersionValue(QStringLiteral("ProductVersion")))
{
}

TSearchCriteria TWindowProfiles::ReadCriteria() const { return m_window.CriteriaFromControls(); }

void TWindowProfiles::WriteCriteria(const TSearchCriteria &criteria) { m_window.CriteriaToControls(criteria); }

void TWindowProfiles::ClearResults()
{
    m_window.ClearResults();
    m_window.UpdateControlStates(true);
}

void TWindowProfiles::SetCaption(const QString &caption) { m_window.setWindowTitle(caption); }

void TWindowProfiles::ModifiedChanged(bool modified)
{
    // Saving is offered only when the criteria differ from the profile and no search is running; a
    // modified profile during a run keeps the action disabled.
    m_window.ActSaveProfile->setEnabled(modified && !m_run.FInProgress);
}

void TWindowProfiles::RecentProfilesChanged()
{
    // A click on a recent entry goes back to the actions with that entry's path.
    m_ribbon.ShowRecentProfiles(m_actions.RecentProfiles().Items(),
                                [this](const QString &path) { m_actions.MnuMRUClick(path); });
}

TCommandLineResult TWindowProfiles::ApplyCommandLine(const QList<QByteArray> &arguments)
{
    TCommandLineContext context;
    context.settingsFolder = FolderOfPath(SettingsFilePath());
    context.programFolder = FolderOfPath(QCoreApplication::applicationFilePath());
    context.currentFolder = CurrentFolderText();
    // The parser gets the existence check as a function rather than a result, so it tests only the
    // paths it actually resolves.
    context.fileExists = ProfileFileExists;
    const TCommandLineResult result = ProcessCommandLine(arguments, context);
    // The actions act on the result first, for example by loading the named profile, before the
    // window reads the rest of it.
    m_actions.ApplyCommandLine(result);
    return result;
}
