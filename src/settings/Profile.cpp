#include "settings/Profile.h"

#include "search/DatePresets.h"

#include "settings/IniFile.h"
#include "support/Errors.h"
#include "support/Numbers.h"
#include "support/PathText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char kProfileSection[] = "Profile";
const char kProfileExtension[] = ".zvp";

namespace {

const QString kSection = QString::fromLatin1(kProfileSection);

// The highest index of the encoding list and of the surrounding-lines spin edit.
constexpr int kLastEncodingIndex = 5; // "Automatisch"
constexpr int kMostSurroundingLines = 10;

// A folder or mask text: the value's bytes kept as they are, so a name that is not UTF-8
// (written by this program or by hand) still names that file.
void ReadPathText(const TtnlIniFile &ini, const QString &key, QString &text)
{
    const QString value = ini.ReadPath(kSection, key, text);
    // A NUL cannot be part of a path or a typed text; such a value is garbage.
    text = value.contains(QChar(0)) ? QString() : value;
}

void ReadText(const TtnlIniFile &ini, const QString &key, QString &text)
{
    const QString value = ini.ReadString(kSection, key, text);
    text = value.contains(QChar(0)) ? QString() : value;
}

void ReadBool(const TtnlIniFile &ini, const QString &key, bool &value)
{
    value = ini.ReadBool(kSection, key, value);
}

// An integer of a control with a fixed range: outside it, the control's cleared value.
void ReadRanged(const TtnlIniFile &ini, const QString &key, int last, int &value)
{
    const int v = ini.ReadInteger(kSection, key, value);
    value = (v >= 0 && v <= last) ? v : 0;
}

// A date field: a readable date ticks its check box, as entering one in the field does.
void ReadDate(const TtnlIniFile &ini, const QString &key, QDate &date, bool &on)
{
    if (!ini.ValueExists(kSection, key))
        return;
    date = ProfileDateFromText(ini.ReadString(kSection, key, QString()));
    if (date.isValid())
        on = true;
}

void ReadSize(const TtnlIniFile &ini, const QString &key, QString &text)
{
    const QString value = ini.ReadString(kSection, key, text);
    text = IsProfileSizeText(value) ? value : QString();
}

} // namespace

const QStringList &ProfileKeys()
{
    static const QStringList keys = {
        "CbxPath",     "CbxFileName", "CbxExclude",  "CbxTerm",       "ChkRegex",  "CbxEncoding",
        "ChkIncludeSubdirs", "ChkSearchFolders", "ChkCaseSensitiv", "ChkDateFrom", "ChkDateTo", "CbxDateFrom",
        "CbxDateTo",   "ChkSizeFrom", "ChkSizeTo",   "EdtSizeFrom",   "EdtSizeTo", "ActShowPreview",
        "EdtCountSurroundingLines", "ChkSearchDocuments", "EdtReplace", "CbxDatePreset"};
    return keys;
}

QString ProfileDateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QDate ProfileDateFromText(const QString &text)
{
    // d.M.yyyy by hand: a locale parser would also take names of months or two-digit years.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return QDate();
    const int widths[3][2] = {{1, 2}, {1, 2}, {4, 4}};
    int values[3];
    for (int i = 0; i < 3; ++i) {
        const QString &p = parts.at(i);
        if (p.size() < widths[i][0] || p.size() > widths[i][1])
            return QDate();
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QDate();
        values[i] = p.toInt();
    }
    const QDate date(values[2], values[1], values[0]);
    return date.isValid() ? date : QDate();
}

bool IsProfileSizeText(const QString &text) { return text.isEmpty() || CheckSizeText(text) == stcValid; }

void ReadProfile(const TtnlIniFile &ini, TSearchCriteria &c)
{
    ReadPathText(ini, "CbxPath", c.path);
    ReadPathText(ini, "CbxFileName", c.fileNames);
    ReadPathText(ini, "CbxExclude", c.excludeNames);
    ReadText(ini, "CbxTerm", c.term);
    ReadBool(ini, "ChkRegex", c.regex);
    ReadRanged(ini, "CbxEncoding", kLastEncodingIndex, c.encodingIndex);
    ReadBool(ini, "ChkIncludeSubdirs", c.includeSubdirs);
    ReadBool(ini, "ChkSearchFolders", c.searchFolders);
    ReadBool(ini, "ChkCaseSensitiv", c.caseSensitive);
    ReadBool(ini, "ChkSearchDocuments", c.searchDocuments);
    ReadDate(ini, "CbxDateFrom", c.dateFrom, c.dateFromOn);
    ReadDate(ini, "CbxDateTo", c.dateTo, c.dateToOn);
    ReadBool(ini, "ChkDateFrom", c.dateFromOn);
    ReadBool(ini, "ChkDateTo", c.dateToOn);
    ReadBool(ini, "ChkSizeFrom", c.sizeFromOn);
    ReadBool(ini, "ChkSizeTo", c.sizeToOn);
    ReadSize(ini, "EdtSizeFrom", c.sizeFromText);
    ReadSize(ini, "EdtSizeTo", c.sizeToText);
    ReadBool(ini, "ActShowPreview", c.showPreview);
    ReadRanged(ini, "EdtCountSurroundingLines", kMostSurroundingLines, c.countSurroundingLines);
    ReadText(ini, "EdtReplace", c.replacement);
    ReadRanged(ini, "CbxDatePreset", dpCount - 1, c.datePreset);
}

void WriteProfile(TtnlIniFile &ini, const TSearchCriteria &c)
{
    ini.WritePath(kSection, "CbxPath", c.path);
    ini.WritePath(kSection, "CbxFileName", c.fileNames);
    ini.WritePath(kSection, "CbxExclude", c.excludeNames);
    ini.WriteString(kSection, "CbxTerm", c.term);
    ini.WriteBool(kSection, "ChkRegex", c.regex);
    ini.WriteInteger(kSection, "CbxEncoding", c.encodingIndex);
    ini.WriteBool(kSection, "ChkIncludeSubdirs", c.includeSubdirs);
    ini.WriteBool(kSection, "ChkSearchFolders", c.searchFolders);
    ini.WriteBool(kSection, "ChkCaseSensitiv", c.caseSensitive);
    ini.WriteBool(kSection, "ChkDateFrom", c.dateFromOn);
    ini.WriteBool(kSection, "ChkDateTo", c.dateToOn);
    ini.WriteString(kSection, "CbxDateFrom", ProfileDateText(c.dateFrom));
    ini.WriteString(kSection, "CbxDateTo", ProfileDateText(c.dateTo));
    ini.WriteBool(kSection, "ChkSizeFrom", c.sizeFromOn);
    ini.WriteBool(kSection, "ChkSizeTo", c.sizeToOn);
    ini.WriteString(kSection, "EdtSizeFrom", c.sizeFromText);
    ini.WriteString(kSection, "EdtSizeTo", c.sizeToText);
    ini.WriteBool(kSection, "ActShowPreview", c.showPreview);
    ini.WriteInteger(kSection, "EdtCountSurroundingLines", c.countSurroundingLines);
    // Last, so a profile keeps the order of the keys older versions wrote; they ignore it.
    ini.WriteBool(kSection, "ChkSearchDocuments", c.searchDocuments);
    ini.WriteString(kSection, "EdtReplace", c.replacement);
    ini.WriteInteger(kSection, "CbxDatePreset", c.datePreset);
}

bool ProfileFileReadable(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = TextToPath(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return ::access(native.constData(), R_OK) == 0;
}

TSearchCriteria LoadProfile(const QString &path)
{
    TSearchCriteria criteria;
    if (!ProfileFileReadable(path))
        return criteria;
    const TtnlIniFile ini(TextToPath(path));
    if (ini.TooLarge())
        throw EZolvError(IniFileTooLargeText(path));
    ReadProfile(ini, criteria);
    return criteria;
}

void SaveProfile(const QString &path, const TSearchCriteria &criteria)
{
    // One write, to one place: the folders and masks go in with their own bytes.
    TtnlIniFile ini(TextToPath(path));
    WriteProfile(ini, criteria);
    ini.UpdateFile();
}
