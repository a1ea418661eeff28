/*
 * Loads and saves the program's settings and its application options in the settings file, in the
 * sections MRU, FrmMain, LVFiles, Options and FrmInfo, and turns the drive-kind check boxes into
 * their stored text and back. Each Load function starts from the caller's current values and uses
 * them as defaults, so a missing or unusable key keeps what the program already has. Each Save
 * function only queues writes on a TtnlIniFile. The overloads that take a path open the file
 * themselves and call UpdateFile() to write it.
 */
#include "settings/ProgramSettings.h"

#include "platform/Mounts.h"
#include "settings/IniFile.h"
#include "settings/SettingsPath.h"

#include "support/PathText.h"

#include <sys/stat.h>

namespace {

const QString kMru = QStringLiteral("MRU");
const QString kFrmMain = QStringLiteral("FrmMain");
const QString kLVFiles = QStringLiteral("LVFiles");
const QString kOptions = QStringLiteral("Options");
const QString kFrmInfo = QStringLiteral("FrmInfo");

// Builds key names "Col0", "Col1", and so on; index 3 gives "Col3".
QString ColumnKey(int index) { return QStringLiteral("Col") + QString::number(index); }

// A path text (escapes for bytes that are not UTF-8) naming a regular file.
bool IsFile(const QString &pathText)
{
    // stat follows links, so a link to a regular file also counts as a file.
    struct stat st;
    return ::stat(TextToPath(pathText).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// Keeps each path once, newest first. With [a, b, c], Add(b) gives [b, a, c]; a new path goes on
// top, and the list is then cut back to kCapacity by dropping entries from the end.
void TRecentProfiles::Add(const QString &path)
{
    if (path.isEmpty())
        return;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == path) {
            m_items.move(i, 0);
            return;
        }
    }
    m_items.prepend(path);
    while (m_items.size() > kCapacity)
        m_items.removeLast();
}

void TRecentProfiles::Remove(const QString &path)
{
    // QString equality is case-sensitive, so a path that differs only in letter case stays in the
    // list.
    m_items.removeIf([&](const QString &p) { return p == path; });
}

// Add skips the empty values of missing keys. When two keys hold the same path, the lower key,
// read later, decides its position.
TProgramSettings LoadProgramSettings(const TtnlIniFile &ini, const TProgramSettings &current)
{
    TProgramSettings s = current;
    s.recentProfiles.Clear();
    // From the oldest to the newest, so key "0" ends on top.
    for (int n = TRecentProfiles::kCapacity - 1; n >= 0; --n)
        s.recentProfiles.Add(ini.ReadPath(kMru, QString::number(n), QString()));

    // A missing key gives an empty history, not the current one.
    s.pathHistory = ini.ReadCommaList(kFrmMain, QStringLiteral("CbxPath"));
    s.fileNameHistory = ini.ReadCommaList(kFrmMain, QStringLiteral("CbxFileName"));
    s.excludeHistory = ini.ReadCommaList(kFrmMain, QStringLiteral("CbxExclude"));
    s.termHistory = ini.ReadCommaList(kFrmMain, QStringLiteral("CbxTerm"));
    s.searchPreviewHistory = ini.ReadCommaList(kFrmMain, QStringLiteral("CbxSearchPreview"));

    // A malformed value falls back to the current value through the read default; the range checks
    // below catch numbers that parse but fit nothing.
    s.sortColumn = ini.ReadInteger(kFrmMain, QStringLiteral("SortColumn"), current.sortColumn);
    s.sortDirection = ini.ReadInteger(kFrmMain, QStringLiteral("SortDirection"), current.sortDirection);
    // A hand-edited file cannot sort by a column that does not exist.
    if (s.sortColumn < 0 || s.sortColumn >= int(kDesignedColumnWidths.size()))
        s.sortColumn = current.sortColumn;
    if (s.sortDirection != 0 && s.sortDirection != 1)
        s.sortDirection = current.sortDirection;

    // The number of widths read is the size of the current list, and a width is taken as stored
    // without any range check.
    for (qsizetype i = 0; i < s.columnWidths.size(); ++i)
        s.columnWidths[i] = ini.ReadInteger(kLVFiles, ColumnKey(int(i)), current.columnWidths[i]);

    // A stored profile that no longer names a regular file leaves the current profile name in
    // place.
    const QString profile = ini.ReadPath(kFrmMain, QStringLiteral("ProfileName"), current.profileName);
    if (!profile.isEmpty() && IsFile(profile))
        s.profileName = profile;

    // WorkDir is read with ReadString and defaults to the settings file's own folder, not to the
    // current value; the Save functions never write it.
    s.workDir = ini.ReadString(kOptions, QStringLiteral("WorkDir"), FolderOfPath(ini.FileName()));
    // A missing or unreadable date counts as now, not as the current value.
    s.lastUpdateCheck =
        ini.ReadDateTime(kFrmMain, QStringLiteral("DatLastUpdateCheck"), QDateTime::currentDateTime());
    return s;
}

void SaveProgramSettings(TtnlIniFile &ini, const TProgramSettings &s)
{
    // The section is erased first so that entries gone from the list do not survive; the keys are
    // then written 0 to n-1, newest first.
    ini.EraseSection(kMru);
    const QStringList &mru = s.recentProfiles.Items();
    for (qsizetype n = 0; n < mru.size(); ++n)
        ini.WritePath(kMru, QString::number(n), mru[n]);

    ini.WriteCommaList(kFrmMain, QStringLiteral("CbxPath"), s.pathHistory);
    ini.WriteCommaList(kFrmMain, QStringLiteral("CbxFileName"), s.fileNameHistory);
    ini.WriteCommaList(kFrmMain, QStringLiteral("CbxExclude"), s.excludeHistory);
    ini.WriteCommaList(kFrmMain, QStringLiteral("CbxTerm"), s.termHistory);
    ini.WriteCommaList(kFrmMain, QStringLiteral("CbxSearchPreview"), s.searchPreviewHistory);

    ini.WriteInteger(kFrmMain, QStringLiteral("SortColumn"), s.sortColumn);
    ini.WriteInteger(kFrmMain, QStringLiteral("SortDirection"), s.sortDirection);

    // Erasing the section removes the widths of columns beyond the current count.
    ini.EraseSection(kLVFiles);
    for (qsizetype i = 0; i < s.columnWidths.size(); ++i)
        ini.WriteInteger(kLVFiles, ColumnKey(int(i)), s.columnWidths[i]);

    ini.WritePath(kFrmMain, QStringLiteral("ProfileName"), s.profileName);
    ini.WriteDateTime(kFrmMain, QStringLiteral("DatLastUpdateCheck"), s.lastUpdateCheck);
}

TProgramSettings LoadProgramSettings(const QString &settingsFilePath, const TProgramSettings &current)
{
    // Nothing is written here, so this temporary object has no changes to flush when it is
    // destroyed.
    return LoadProgramSettings(TtnlIniFile(settingsFilePath), current);
}

void SaveProgramSettings(const QString &settingsFilePath, const TProgramSettings &settings)
{
    TtnlIniFile ini(settingsFilePath);
    SaveProgramSettings(ini, settings);
    // Throws EZolvError when the file system refuses the write.
    ini.UpdateFile();
}

QString DriveKindCaption(int kind)
{
    static const char *const captions[] = {"Lokale Laufwerke", "Wechsellaufwerke", "Netzwerklaufwerke", "CD-ROM"};
    return kind >= 0 && kind < 4 ? QString::fromUtf8(captions[kind]) : QString();
}

// Kinds 0 to 3 map to the drive types in the same order as the captions; any other kind gives
// dtUnknown.
int DriveKindType(int kind)
{
    static const int types[] = {dtFixed, dtRemovable, dtRemote, dtCdRom};
    return kind >= 0 && kind < 4 ? types[kind] : dtUnknown;
}

QSet<int> DriveTypesOfKinds(const TDriveKinds &kinds)
{
    QSet<int> types;
    for (int k = 0; k < 4; ++k)
        if (kinds[size_t(k)])
            types.insert(DriveKindType(k));
    return types;
}

// Only ticked kinds are written, after the ";", so a half-ticked state is never stored. {true,
// false, true, false} gives ";0,2", and no ticked kinds give the empty text, which reads back as
// none.
QString DriveKindsText(const TDriveKinds &kinds)
{
    QStringList ticked;
    for (int k = 0; k < 4; ++k)
        if (kinds[size_t(k)])
            ticked << QString::number(k);
    return ticked.isEmpty() ? QString() : QLatin1Char(';') + ticked.join(QLatin1Char(','));
}

TDriveKinds ParseDriveKinds(const QString &text)
{
    // The stored form is "[list][;[list]]" with list = "n,n,...": the kinds before ";" are
    // half-ticked, those after it ticked. Anything else ticks nothing. Read by hand, as the
    // headless front end reads this on every start.
    const TDriveKinds none = {false, false, false, false};
    const QStringView all(text);
    const qsizetype semi = all.indexOf(u';');
    // A second ";" makes the whole text invalid.
    if (semi >= 0 && all.indexOf(u';', semi + 1) >= 0)
        return none;
    // The first list is only checked (into is null), so half-ticked kinds must be valid but are
    // dropped. "1;0,3" ticks kinds 0 and 3, "0" alone ticks nothing, and "0,,1" or "4" tick
    // nothing at all.
    const auto readList = [](QStringView list, TDriveKinds *into) {
        if (list.isEmpty())
            return true;
        for (QStringView n : list.split(u',')) {
            if (n.isEmpty())
                return false;
            for (QChar ch : n)
                if (ch < u'0' || ch > u'9')
                    return false;
            // After the digit check only overflow can fail toInt. Leading zeros are accepted: "03"
            // gives 3.
            bool ok = false;
            const int k = n.toInt(&ok);
            if (!ok || k >= 4)
                return false;
            if (into)
                (*into)[size_t(k)] = true;
        }
        return true;
    };
    TDriveKinds ticked = none;
    const QStringView first = semi >= 0 ? all.left(semi) : all;
    const QStringView second = semi >= 0 ? all.mid(semi + 1) : QStringView();
    if (!readList(first, nullptr) || !readList(second, &ticked))
        return none;
    return ticked;
}

// Every key defaults to the current value, except the two radio indexes: an index out of range
// becomes 0, not the current value. AnsiCodePage gets no range check.
TAppOptions LoadAppOptions(const TtnlIniFile &ini, const TAppOptions &current)
{
    TAppOptions o = current;
    o.autoCheckUpdates = ini.ReadBool(kOptions, QStringLiteral("ChkAutoCheckUpdates"), current.autoCheckUpdates);
    o.touchMode = ini.ReadInteger(kOptions, QStringLiteral("RadTouchMode"), current.touchMode);
    o.ribbonMode = ini.ReadInteger(kOptions, QStringLiteral("RadRibbonMode"), current.ribbonMode);
    // A radio group of two: any other index chooses nothing, which acts as the first.
    if (o.touchMode != 0 && o.touchMode != 1)
        o.touchMode = 0;
    if (o.ribbonMode != 0 && o.ribbonMode != 1)
        o.ribbonMode = 0;
    o.ansiCodePage = ini.ReadInteger(kOptions, QStringLiteral("AnsiCodePage"), current.ansiCodePage);

    o.explorerMenu = ini.ReadBool(kFrmInfo, QStringLiteral("ChkExplorerMenu"), current.explorerMenu);
    o.askForSaveProfileOnClose =
        ini.ReadBool(kFrmInfo, QStringLiteral("ChkAskForSaveProfileOnClose"), current.askForSaveProfileOnClose);
    o.liveUpdate = ini.ReadBool(kFrmInfo, QStringLiteral("ChkLiveUpdate"), current.liveUpdate);
    // A missing key reads as ";0", which ticks kind 0, the local drives.
    o.driveKinds = ParseDriveKinds(ini.ReadString(kFrmInfo, QStringLiteral("ChkDriveTypes"), QStringLiteral(";0")));
    o.alternativeEditor =
        ini.ReadString(kFrmInfo, QStringLiteral("EdtAlternativeEditor"), current.alternativeEditor);
    o.editorCommand = ini.ReadString(kFrmInfo, QStringLiteral("EdtEditorCommand"), current.editorCommand);

    // One radio group stored as two keys.
    if (ini.ReadBool(kFrmInfo, QStringLiteral("RadOpenFileStd"), current.openFileStd)) {
        o.openFileStd = true;
        o.openFileAlternative = false;
    } else {
        o.openFileStd = false;
    }
    if (ini.ReadBool(kFrmInfo, QStringLiteral("RadOpenFileAlternative"), o.openFileAlternative)) {
        o.openFileAlternative = true;
        o.openFileStd = false;
    } else {
        o.openFileAlternative = false;
    }
    return o;
}

// Values are written as given, with no range checks; the two radio keys are written separately, as
// they are read.
void SaveAppOptions(TtnlIniFile &ini, const TAppOptions &o)
{
    ini.WriteBool(kOptions, QStringLiteral("ChkAutoCheckUpdates"), o.autoCheckUpdates);
    ini.WriteInteger(kOptions, QStringLiteral("RadTouchMode"), o.touchMode);
    ini.WriteInteger(kOptions, QStringLiteral("RadRibbonMode"), o.ribbonMode);
    ini.WriteInteger(kOptions, QStringLiteral("AnsiCodePage"), o.ansiCodePage);
    ini.WriteBool(kFrmInfo, QStringLiteral("ChkExplorerMenu"), o.explorerMenu);
    ini.WriteBool(kFrmInfo, QStringLiteral("ChkLiveUpdate"), o.liveUpdate);
    ini.WriteBool(kFrmInfo, QStringLiteral("ChkAskForSaveProfileOnClose"), o.askForSaveProfileOnClose);
    ini.WriteString(kFrmInfo, QStringLiteral("ChkDriveTypes"), DriveKindsText(o.driveKinds));
    ini.WriteBool(kFrmInfo, QStringLiteral("RadOpenFileStd"), o.openFileStd);
    ini.WriteBool(kFrmInfo, QStringLiteral("RadOpenFileAlternative"), o.openFileAlternative);
    ini.WriteString(kFrmInfo, QStringLiteral("EdtAlternativeEditor"), o.alternativeEditor);
    ini.WriteString(kFrmInfo, QStringLiteral("EdtEditorCommand"), o.editorCommand);
}
