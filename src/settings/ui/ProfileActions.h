#pragma once
// The profile side of the main window: the profile in use, whether the criteria changed since
// it was loaded or saved, the four profile actions, the recent-profile list and its menu, the
// question before changes are dropped and the caption. The window keeps its controls; it
// hands them over as TSearchCriteria through TProfileHost and forwards its actions here.
#include "platform/ui/Dialogs.h"
#include "search/SearchCriteria.h"
#include "settings/ProgramSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QFontMetrics;
class QWidget;
struct TCommandLineResult;

// What the window does for the profile actions.
class TProfileHost {
public:
    virtual ~TProfileHost() = default;
    // The criteria as the controls hold them, and the controls set from criteria (the
    // history lists of the fields stay as they are).
    virtual TSearchCriteria ReadCriteria() const = 0;
    virtual void WriteCriteria(const TSearchCriteria &criteria) = 0;
    // The result list and the preview emptied and the controls put into their idle state
    // (ClearResults, UpdateControlStates(true)).
    virtual void ClearResults() = 0;
    // The window caption.
    virtual void SetCaption(const QString &caption) = 0;
    // "Speichern" enabled exactly when Modified.
    virtual void ModifiedChanged(bool modified) = 0;
    // The recent-profile list changed: rebuild its menu (RecentProfileMenuEntries).
    virtual void RecentProfilesChanged() = 0;
};

// One of the two profile file dialogs, as the platform's file dialogs take it.
struct TProfileDialogRequest {
    QString title;
    QString filter;           // "Beschreibung (*.zvp)|*.zvp|Alle Dateien (*.*)|*.*"
    QString defaultExtension; // "zvp", added to a name typed without extension
    QByteArray startFolder;   // FWorkDir
};

// The two dialogs; each returns the chosen path (bytes), or an empty one when cancelled. The
// open dialog only lets an existing file be chosen, the save dialog asks before replacing one.
struct TProfileFileDialogs {
    std::function<QByteArray(const TProfileDialogRequest &)> open;
    std::function<QByteArray(const TProfileDialogRequest &)> save;
};

// Who runs an action: tells "Öffnen" by the dialog from the recent list and from the start-up,
// and "Speichern unter" from "Speichern".
enum TProfileSender { psOther, psOpenAction, psRecentList, psSaveAsAction };

enum TProfileSaveResult { psrSaved, psrCancelled, psrFailed };

// An entry of the recent-profile menu: "&1 /pfad/…/Rechnungen.zvp" and the full path.
struct TRecentProfileEntry {
    QString text;
    QString path;
};

// Width the paths of the recent-profile menu are shortened to, in the middle.
constexpr int kRecentProfileTextWidth = 300;

// The entries of the recent-profile menu, for TRecentProfiles::Items().
QList<TRecentProfileEntry> RecentProfileMenuEntries(const QStringList &recent, const QFontMetrics &metrics);

// "Tarnel Zolvane 5.0" or "Tarnel Zolvane 5.0 - Rechnungen.zvp".
QString ProfileCaption(const QString &productName, const QString &productVersion, const QString &profileName);

class TProfileActions {
public:
    // Parent: the window the questions are shown over. ProductName and ProductVersion make
    // the caption.
    TProfileActions(TProfileHost &host, TProfileFileDialogs dialogs, QWidget *parent,
                    const QString &productName, const QString &productVersion);

    // FProfileName: full path of the profile in use; empty for an unsaved set of criteria.
    // Setting it (from the settings or the command line) updates the caption.
    const QString &ProfileName() const { return m_profileName; }
    void SetProfileName(const QString &path);
    // FWorkDir: the folder the profile dialogs open in (ending with "/").
    const QString &WorkDir() const { return m_workDir; }
    void SetWorkDir(const QString &folder);
    // FModified: every change of a criteria control calls SetModified(true).
    bool Modified() const { return m_modified; }
    void SetModified(bool modified);

    // The recent-profile list, most recently used first (loaded from and stored in the
    // settings by the window).
    const TRecentProfiles &RecentProfiles() const { return m_recent; }
    void SetRecentProfiles(const TRecentProfiles &recent);

    QString Caption() const;
    void UpdateCaption();

    // Ja, Nein or Abbrechen before changed criteria are dropped.
    TMessageButton AskSaveProfile();
    // The question when Modified, then the answer acted on with Sender: false when the caller
    // must stop (Abbrechen, or a save that failed).
    bool QuerySaveChanges(TProfileSender sender);

    // "&Neues Suchprofil". False when the question was answered with Abbrechen.
    bool ActNewProfileExecute();
    // "Öffnen": psOpenAction shows the open dialog, psRecentList opens RecentEntry, any other
    // sender opens ProfileName (the start-up). True when a profile was loaded.
    bool ActOpenProfileExecute(TProfileSender sender, const QString &recentEntry = QString());
    // "Speichern" (any sender but psSaveAsAction) and "Speichern unter" (psSaveAsAction).
    // A failed write shows its message; the criteria stay marked as changed.
    TProfileSaveResult ActSaveProfileExecute(TProfileSender sender);
    // An entry of the recent-profile menu was chosen; a vanished file offers its removal.
    void MnuMRUClick(const QString &entry);
    // Resets the criteria controls to their start-up values and empties the results.
    void ClearCriteria();

    // The close query: true when the window may close. Asks when the criteria changed and
    // AskOnClose (ChkAskForSaveProfileOnClose) is on.
    bool CloseQuery(bool askOnClose);

    // Start-up: the outcome of the command line (new profile, profile name, field texts,
    // error dialogs), then the profile opened if ProfileName names an existing file, and the
    // criteria marked unchanged.
    void ApplyCommandLine(const TCommandLineResult &commandLine);
    void OpenStartupProfile();

private:
    void AddToRecent(const QString &path);

    TProfileHost &m_host;
    TProfileFileDialogs m_dialogs;
    QWidget *m_parent;
    QString m_productName;
    QString m_productVersion;
    QString m_profileName;
    QString m_workDir;
    bool m_modified = false;
    TRecentProfiles m_recent;
};

// The dialog texts, as the program shows them.
extern const char kProfileOpenTitle[];   // "Suchprofil laden"
extern const char kProfileOpenFilter[];  // "Tarnel Zolvane-Sucheprofil (*.zvp)|*.zvp|Alle Dateien (*.*)|*.*"
extern const char kProfileSaveTitle[];   // "Suchprofil speichern"
extern const char kProfileSaveFilter[];  // "Tarnel Zolvane-Suchprofil (*.zvp)|*.zvp|Alle Dateien (*.*)|*.*"
