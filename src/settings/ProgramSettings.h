#pragma once
// What the program keeps between runs, as data: the state of the main window (recent
// profiles, history lists, sort, column widths, last profile, work folder, last update
// check) and the program options of the options dialog. Load and save run against an
// open TtnlIniFile in the order the file has always been written in; the window copies
// the data into its controls and back.
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

class TtnlIniFile;

// The recently used profiles, the most recent first.
class TRecentProfiles {
public:
    static constexpr int kCapacity = 5;
    // Puts Path on top; a path already listed moves there instead. Paths are compared
    // exactly: on this system "A.zvp" and "a.zvp" are two files, and treating them as one
    // would open the wrong profile. The oldest falls off beyond kCapacity. An empty path is
    // ignored.
    void Add(const QString &path);
    void Remove(const QString &path);
    void Clear() { m_items.clear(); }
    const QStringList &Items() const { return m_items; }
    bool operator==(const TRecentProfiles &) const = default;

private:
    QStringList m_items;
};

// Designed widths of the result list's columns Name, Verzeichnis, Größe, Typ, Datum.
constexpr std::array<int, 5> kDesignedColumnWidths = {150, 250, 80, 120, 120};

struct TProgramSettings {
    TRecentProfiles recentProfiles;
    // History lists; the folder list without its drive entry.
    QStringList pathHistory;
    QStringList fileNameHistory;
    QStringList excludeHistory; // CbxExclude
    QStringList termHistory;
    QStringList searchPreviewHistory;
    int sortColumn = 0;    // 0 Name ... 4 Datum
    int sortDirection = 0; // 0 ascending, 1 descending
    QList<int> columnWidths = {kDesignedColumnWidths.begin(), kDesignedColumnWidths.end()};
    QString profileName;      // full path of the profile in use, empty for none
    QString workDir;          // where the profile dialogs open; ends with "/"
    QDateTime lastUpdateCheck; // time of the last automatic update check
};

// Reads the keys of the main window; a missing or unreadable key keeps the value Current
// holds (the window passes its state at start-up, with columnWidths its current widths).
// The recent profiles and histories start empty and take what the file holds, a history
// whole, however long. ProfileName is taken only when it names an existing file. WorkDir
// defaults to the folder of the settings file, the last update check to now.
TProgramSettings LoadProgramSettings(const TtnlIniFile &ini, const TProgramSettings &current = {});

// Writes them: "MRU" and "LVFiles" are erased first, so stale keys go. WorkDir is never
// written. Does not flush; the caller's UpdateFile() reports a refused write.
void SaveProgramSettings(TtnlIniFile &ini, const TProgramSettings &settings);

// The same on the settings file at Path, opened and released here; the save flushes and
// throws EZolvError "In <path> kann nicht geschrieben werden" when the file is refused.
TProgramSettings LoadProgramSettings(const QString &settingsFilePath, const TProgramSettings &current = {});
void SaveProgramSettings(const QString &settingsFilePath, const TProgramSettings &settings);

// The drive kinds of the folder field's top entry, by their fixed indexes.
enum TDriveKind { dkLocal = 0, dkRemovable = 1, dkNetwork = 2, dkCdRom = 3 };
using TDriveKinds = std::array<bool, 4>;
// Captions of the kinds, by index, and the drive type each stands for (Mounts.h).
QString DriveKindCaption(int kind);
int DriveKindType(int kind);
// The drive types of the ticked kinds, as the drive entry wants them.
QSet<int> DriveTypesOfKinds(const TDriveKinds &kinds);

// ";" and the ticked indexes joined by "," (";0", ";0,1,2,3"); the empty text for none.
QString DriveKindsText(const TDriveKinds &kinds);
// An optional list of indexes, optionally ";" and a second list; only the second list's
// indexes are ticked (the first marks a half-ticked state that counts as unticked). A
// text of another form or holding an index of 4 or more ticks nothing.
TDriveKinds ParseDriveKinds(const QString &text);

// The program options, edited by the options dialog.
struct TAppOptions {
    bool autoCheckUpdates = true;        // "Wöchentlich auf Updates prüfen"
    int touchMode = 0;                   // 0 desktop, 1 touch
    int ribbonMode = 0;                  // 0 standard, 1 tablet (icons only)
    bool explorerMenu = true;            // the file managers' folder entry
    bool askForSaveProfileOnClose = true;
    bool liveUpdate = true;              // hits shown while the search runs
    TDriveKinds driveKinds = {true, false, false, false};
    QString alternativeEditor;           // program for "alternative Anwendung"
    bool openFileStd = true;             // double click: associated program
    bool openFileAlternative = false;    // double click: alternative program
    int ansiCodePage = 0;                // 0: the code page of the user's locale
    // "Editor-Befehl" for "Im Editor öffnen": %f path, %l line, %c column; empty: the
    // desktop's default application with the line arguments of the known editors.
    QString editorCommand;
    bool operator==(const TAppOptions &) const = default;
};

// Reads the options, each with Current's value as the default, except the drive kinds,
// whose default is ";0". The two double-click choices act as one radio group: turning one
// on turns the other off, turning one off leaves the other, so both stored as 1 give the
// alternative program and both as 0 neither. The caller then brings the file-manager entry
// in line (UpdateExplorerMenu) with the result.
TAppOptions LoadAppOptions(const TtnlIniFile &ini, const TAppOptions &current);
// Writes the options in their fixed order; does not flush.
void SaveAppOptions(TtnlIniFile &ini, const TAppOptions &options);
