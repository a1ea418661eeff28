/*
 * Carries out the profile actions for a window it reaches only through TProfileHost, which reads
 * and writes the criteria, sets the caption, tracks the Speichern state and rebuilds the recent
 * menu. New and open pass through QuerySaveChanges first, and closing passes through CloseQuery;
 * in both, a Ja answer runs the save action, so a refused write stops the action that asked. A
 * successful open or save keeps m_profileName, m_workDir, the recent list and the caption in step,
 * and clears the modified flag last. At start-up ApplyCommandLine runs before OpenStartupProfile,
 * which loads the named profile over the command-line fields.
 */
#include "settings/ui/ProfileActions.h"

#include "settings/CommandLine.h"
#include "settings/Profile.h"
#include "support/Errors.h"
#include "support/Globals.h"
#include "support/PathText.h"

#include <QFontMetrics>

const char kProfileOpenTitle[] = "Suchprofil laden";
const char kProfileOpenFilter[] = "Tarnel Zolvane-Sucheprofil (*.zvp)|*.zvp|Alle Dateien (*.*)|*.*";
const char kProfileSaveTitle[] = "Suchprofil speichern";
const char kProfileSaveFilter[] = "Tarnel Zolvane-Suchprofil (*.zvp)|*.zvp|Alle Dateien (*.*)|*.*";

namespace {

// The folder part with its trailing "/": "/a/b.zvp" gives "/a/"; a path without any "/" gives an
// empty string.
QString FolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// Everything after the last "/"; with none, lastIndexOf gives -1 and mid(0) returns the whole
// path.
QString FileNameOf(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// A name chosen without extension gets ".zvp", in case the dialog did not add it.
QString WithProfileExtension(const QString &path)
{
    const QString name = FileNameOf(path);
    // Only a dot after the first character counts as an extension: "rechnung" and ".zvp" (dot at
    // index 0) get kProfileExtension appended, while "rechnung.txt" is kept as it is.
    return name.lastIndexOf(QLatin1Char('.')) > 0 ? path : path + QLatin1String(kProfileExtension);
}

} // namespace

QList<TRecentProfileEntry> RecentProfileMenuEntries(const QStringList &recent, const QFontMetrics &metrics)
{
    QList<TRecentProfileEntry> entries;
    // The menu never shows more than TRecentProfiles::kCapacity entries, even for a longer list;
    // numbering starts at 1, so the first entry gets access key 1.
    for (qsizetype i = 0; i < recent.size() && i < TRecentProfiles::kCapacity; ++i) {
        // Long paths are cut in the middle to kRecentProfileTextWidth pixels, so the start of the
        // path and the file name both stay visible.
        QString shown = metrics.elidedText(recent.at(i), Qt::ElideMiddle, kRecentProfileTextWidth);
        // A "&" of the path is a letter of the path, not an access key.
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The text is for display only; the full, unshortened path is kept for opening.
        entries.append({QStringLiteral("&%1 %2").arg(i + 1).arg(shown), recent.at(i)});
    }
    return entries;
}

QString ProfileCaption(const QString &productName, const QString &productVersion, const QString &profileName)
{
    QString caption = productName + QLatin1Char(' ') + productVersion;
    // Only the file name follows the version, so "/p/a.zvp" adds " - a.zvp"; an empty profile name
    // leaves just the name and the version.
    if (!profileName.isEmpty())
        caption += QStringLiteral(" - ") + FileNameOf(profileName);
    return caption;
}

TProfileActions::TProfileActions(TProfileHost &host, TProfileFileDialogs dialogs, QWidget *parent,
                                 const QString &productName, const QString &productVersion)
    : m_host(host), m_dialogs(std::move(dialogs)), m_parent(parent), m_productName(productName),
      m_productVersion(productVersion)
{
}

void TProfileActions::SetProfileName(const QString &path)
{
    m_profileName = path;
    UpdateCaption();
}

void TProfileActions::SetWorkDir(const QString &folder) { m_workDir = WithTrailingSlash(folder); }

void TProfileActions::SetModified(bool modified)
{
    m_modified = modified;
    // The host is told on every call, even when the value is unchanged, so the Speichern state
    // follows each call.
    m_host.ModifiedChanged(modified);
}

void TProfileActions::SetRecentProfiles(const TRecentProfiles &recent)
{
    m_recent = recent;
    m_host.RecentProfilesChanged();
}

void TProfileActions::AddToRecent(const QString &path)
{
    m_recent.Add(path);
    m_host.RecentProfilesChanged();
}

QString TProfileActions::Caption() const { return ProfileCaption(m_productName, m_productVersion, m_profileName); }

void TProfileActions::UpdateCaption() { m_host.SetCaption(Caption()); }

TMessageButton TProfileActions::AskSaveProfile()
{
    // An empty m_profileName means the criteria were never saved as a profile, which selects the
    // first wording.
    const QString text =
        m_profileName.isEmpty()
            ? QStringLiteral("Die aktuellen Sucheinstellungen wurden noch nicht als Suchprofil gespeichert.\n\n"
                             "Sollen die Sucheinstellungen als Profildatei gespeichert werden?")
            : QStringLiteral("Das aktuelle Suchprofil wurde geändert.\n\n"
                             "Sollen die Sucheinstellungen in die Profildatei gespeichert werden?");
    return Dialogs().MessageBox(m_parent, mkConfirmation, QStringLiteral("Sucheinstellungen speichern?"), text,
                                mbYes | mbNo | mbCancel);
}

bool TProfileActions::QuerySaveChanges(TProfileSender sender)
{
    // Unchanged criteria need no question, and the caller goes on.
    if (!m_modified)
        return true;
    switch (AskSaveProfile()) {
    case mbYes:
        // A save dialog left with Abbrechen drops the changes and goes on; a refused write
        // ends the caller, so nothing is lost behind the user's back.
        return ActSaveProfileExecute(sender) != psrFailed;
    case mbNo:
        return true;
    // Abbrechen, or any other answer, stops the caller.
    default:
        return false;
    }
}

bool TProfileActions::ActNewProfileExecute()
{
    if (!QuerySaveChanges(psOther))
        return false;
    m_profileName.clear();
    ClearCriteria();
    UpdateCaption();
    // Cleared last, after the controls were reset, so the new set of criteria starts as unchanged.
    SetModified(false);
    return true;
}

bool TProfileActions::ActOpenProfileExecute(TProfileSender sender, const QString &recentEntry)
{
    if (!QuerySaveChanges(sender))
        return false;
    // Kept so that a load that throws leaves the profile in use as it was; the vanished-file
    // branch clears the name instead.
    const QString previous = m_profileName;
    if (sender == psOpenAction) {
        const QByteArray chosen = m_dialogs.open(
            {QString::fromUtf8(kProfileOpenTitle), QString::fromUtf8(kProfileOpenFilter), QStringLiteral("zvp"),
             TextToPath(m_workDir)});
        // An empty result means the dialog was cancelled; nothing has changed at this point.
        if (chosen.isEmpty())
            return false;
        m_profileName = PathToText(chosen);
    } else if (sender == psRecentList) {
        m_profileName = recentEntry;
    }
    if (!ProfileFileExists(m_profileName)) {
        // The file vanished between choosing and reading: nothing is loaded, and the
        // caption no longer names a profile that is not in use.
        m_profileName.clear();
        UpdateCaption();
        return false;
    }
    TSearchCriteria loaded;
    try {
        loaded = LoadProfile(m_profileName);
    } catch (const EZolvError &e) {
        // Too large to be a profile: said, and nothing of the window changes.
        Dialogs().ShowError(m_parent, e.Message());
        m_profileName = previous;
        return false;
    }
    // ClearCriteria also empties the results and idles the controls; the loaded criteria then
    // overwrite the defaults it wrote.
    ClearCriteria();
    m_host.WriteCriteria(loaded);
    UpdateCaption();
    AddToRecent(m_profileName);
    // The next profile dialog opens in the folder of the loaded profile.
    m_workDir = FolderOf(m_profileName);
    SetModified(false);
    return true;
}

TProfileSaveResult TProfileActions::ActSaveProfileExecute(TProfileSender sender)
{
    QString target = m_profileName;
    // The dialog appears for Speichern unter, and for Speichern only when no profile was saved
    // yet; otherwise the file in use is overwritten without asking.
    if (target.isEmpty() || sender == psSaveAsAction) {
        const QByteArray chosen = m_dialogs.save(
            {QString::fromUtf8(kProfileSaveTitle), QString::fromUtf8(kProfileSaveFilter), QStringLiteral("zvp"),
             TextToPath(m_workDir)});
        // Nothing is written or changed; QuerySaveChanges and CloseQuery treat this result as
        // permission to go on.
        if (chosen.isEmpty())
            return psrCancelled;
        target = WithProfileExtension(PathToText(chosen));
        // The work folder follows the chosen name at once, even if the write below then fails.
        m_workDir = FolderOf(target);
    }
    try {
        SaveProfile(target, m_host.ReadCriteria());
    } catch (const EZolvError &e) {
        // The profile in use stays the one that was last written, and the criteria stay
        // marked as changed.
        Dialogs().ShowError(m_parent, e.Message());
        return psrFailed;
    }
    // Set only after a successful write, so a failed Speichern unter keeps the old profile in use.
    m_profileName = target;
    UpdateCaption();
    AddToRecent(m_profileName);
    SetModified(false);
    return psrSaved;
}

void TProfileActions::MnuMRUClick(const QString &entry)
{
    // An existing file opens through the normal open action, so changed criteria are asked about
    // first.
    if (ProfileFileExists(entry)) {
        ActOpenProfileExecute(psRecentList, entry);
        return;
    }
    const QString text = QStringLiteral("Die Profildatei \"%1\" konnte nicht gefunden werden.").arg(entry) +
                         QStringLiteral("\n\nSoll das Profil aus der Liste entfernt werden?");
    if (Dialogs().MessageBox(m_parent, mkError, QStringLiteral("Profildatei nicht vorhanden"), text,
                             mbYes | mbNo) == mbYes) {
        // The entry is removed only on Ja; Nein keeps it in the menu.
        m_recent.Remove(entry);
        m_host.RecentProfilesChanged();
    }
}

void TProfileActions::ClearCriteria()
{
    m_host.WriteCriteria(TSearchCriteria());
    m_host.ClearResults();
}

bool TProfileActions::CloseQuery(bool askOnClose)
{
    // No question when nothing changed or when asking on close is off; in the second case the
    // changes close with the window.
    if (!m_modified || !askOnClose)
        return true;
    switch (AskSaveProfile()) {
    case mbYes:
        // A save dialog left with Abbrechen lets the window close; a refused write keeps it
        // open, so the changes are not lost with the window.
        return ActSaveProfileExecute(psOther) != psrFailed;
    case mbNo:
        return true;
    // Abbrechen keeps the window open.
    default:
        return false;
    }
}

void TProfileActions::ApplyCommandLine(const TCommandLineResult &commandLine)
{
    // Each command-line error gets its own message box before anything else is applied.
    for (const QString &error : commandLine.errors)
        Dialogs().MessageBox(m_parent, mkError, QString::fromUtf8(kProfileNotFoundHeading), error, mbOK);
    // The new profile comes before the profile name, so clearing m_profileName here cannot erase a
    // name given on the same command line.
    if (commandLine.newProfile)
        ActNewProfileExecute();
    if (commandLine.profileGiven)
        SetProfileName(commandLine.profileName);
    // Read, change, write: only the fields the command line gave change, and the others keep what
    // the controls hold; searchDocuments can only be switched on this way.
    if (commandLine.path || commandLine.fileNames || commandLine.term || commandLine.searchDocuments) {
        TSearchCriteria criteria = m_host.ReadCriteria();
        if (commandLine.path)
            criteria.path = *commandLine.path;
        if (commandLine.fileNames)
            criteria.fileNames = *commandLine.fileNames;
        if (commandLine.term)
            criteria.term = *commandLine.term;
        if (commandLine.searchDocuments)
            criteria.searchDocuments = true;
        m_host.WriteCriteria(criteria);
    }
}

void TProfileActions::OpenStartupProfile()
{
    // Fields the command line filled are no change of the user's: the start-up neither asks
    // about them nor writes a profile, it opens the profile over them.
    SetModified(false);
    if (ProfileFileExists(m_profileName))
        ActOpenProfileExecute(psOther);
    // Cleared again after the open, whatever its outcome, so the window starts unchanged.
    SetModified(false);
}
