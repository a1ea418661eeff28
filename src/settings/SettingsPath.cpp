#include "settings/SettingsPath.h"

#include "settings/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString g_settingsFilePath;

QString WithSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString FolderOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString SettingsFileNameOf(const QString &programFilePath)
{
    QString name = programFilePath.mid(programFilePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name + QStringLiteral(".ini");
}

QString DefaultSettingsPath(const QString &programFilePath, const QString &configHome)
{
    QString base = configHome;
    if (base.isEmpty()) {
        // The base-directory rules: a relative $XDG_CONFIG_HOME is invalid and ignored.
        base = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (!base.startsWith(QLatin1Char('/')))
            base = QDir::homePath() + QStringLiteral("/.config");
    }
    return WithSlash(base) + QStringLiteral("Tarnel/Zolvane/") + SettingsFileNameOf(programFilePath);
}

QString SettingsFolderFromPfadValue(const QByteArray &value, const QString &defaultFolder,
                                    const QString &programFolder)
{
    // A hand-made file in the system's character set, not the settings file's UTF-8.
    QString v = QString::fromLocal8Bit(value).trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2).trimmed();
    if (v.isEmpty())
        return WithSlash(defaultFolder);
    // Such files are written after the Windows pattern ("*\Daten"): a backslash is a
    // folder separator here too.
    v.replace(QLatin1Char('\\'), QLatin1Char('/'));
    v = WithSlash(v);
    if (v.startsWith(QLatin1Char('*'))) {
        v.replace(QStringLiteral("*/"), QStringLiteral("*"));
        v.replace(QLatin1String("*"), WithSlash(programFolder));
    } else if (v.startsWith(QStringLiteral("~/"))) {
        v = QDir::homePath() + v.mid(1);
    } else if (!v.startsWith(QLatin1Char('/'))) {
        // Relative to the program, as "*" is: the folder the program happens to be started
        // from has nothing to do with where its settings lie.
        v = WithSlash(programFolder) + v;
    }
    return v;
}

QString ResolveSettingsPath(const QString &defaultPath, const QString &programFolder)
{
    const QString pfad = WithSlash(programFolder) + QStringLiteral("Pfad.ini");
    if (!QFileInfo(pfad).isFile())
        return defaultPath;
    const QString defaultFolder = FolderOfPath(defaultPath);
    const TtnlIniFile ini(pfad);
    const auto raw = ini.ReadRawValue(QStringLiteral("Pfad"), QStringLiteral("Ini"));
    const QString folder =
        raw ? SettingsFolderFromPfadValue(*raw, defaultFolder, programFolder) : WithSlash(defaultFolder);
    return folder + defaultPath.mid(defaultFolder.size());
}

void EnsureSettingsFolder(const QString &settingsFilePath)
{
    const QString folder = FolderOfPath(settingsFilePath);
    if (!folder.isEmpty())
        QDir().mkpath(folder);
}

const QString &SettingsFilePath() { return g_settingsFilePath; }

void SetSettingsFilePath(const QString &path) { g_settingsFilePath = path; }

QString LocateSettingsFile(const QString &programFilePath)
{
    return ResolveSettingsPath(DefaultSettingsPath(programFilePath), FolderOfPath(programFilePath));
}

// The build passes the window's file name (ZOLV_WINDOW_PROGRAM), so a renamed program renames
// the settings file of both front ends alike.
const char kWindowProgramName[] = ZOLV_WINDOW_PROGRAM;

QString WindowSettingsFilePath(const QString &programFilePath)
{
    return LocateSettingsFile(FolderOfPath(programFilePath) + QLatin1String(kWindowProgramName));
}

QString InitSettingsFilePath(const QString &programFilePath)
{
    const QString path = LocateSettingsFile(programFilePath);
    EnsureSettingsFolder(path);
    SetSettingsFilePath(path);
    return path;
}
