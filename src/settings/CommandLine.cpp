#include "settings/CommandLine.h"

#include "support/PathText.h"

#include <QDir>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

const char kProfileNotFoundHeading[] = "Profildatei nicht gefunden";

namespace {

// The text of an argument from its fourth character on (the switch letter pair and the
// character after it dropped, whatever that is), at most limit code units, never ending
// inside a surrogate pair.
QString SwitchText(const QString &argument, int limit)
{
    QString text = argument.mid(3, limit);
    if (text.size() == limit && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

// The switch letter when the argument begins with "-" and that letter in either case.
char SwitchLetter(const QByteArray &argument)
{
    if (argument.size() < 2 || argument.at(0) != '-')
        return 0;
    const char c = argument.at(1);
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool IsProfileSwitch(const QByteArray &argument)
{
    return SwitchLetter(argument) == 'P' && argument.size() >= 3 && argument.at(2) == ':';
}

// A profile name as the profile switch names it: with ".zvp" as its extension and, without a
// folder, found in the settings folder or else the program folder.
QString ResolveProfileName(const QString &name, const TCommandLineContext &context)
{
    if (name.contains(QLatin1Char('/'))) {
        if (name.startsWith(QLatin1Char('/')) || context.currentFolder.isEmpty())
            return name;
        return QDir::cleanPath(context.currentFolder + QLatin1Char('/') + name);
    }
    const QString inSettings = QDir(context.settingsFolder).filePath(name);
    if (context.fileExists(inSettings))
        return inSettings;
    return QDir(context.programFolder).filePath(name);
}

// The single plain argument: a folder, made absolute against the working folder so that a
// "." typed in a terminal still means the same folder in the history and in a profile.
QString FolderArgument(const QString &text, const QString &currentFolder)
{
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')) || currentFolder.isEmpty())
        return text;
    return QDir::cleanPath(currentFolder + QLatin1Char('/') + text);
}

} // namespace

QString ProfileNotFoundText(const QString &name)
{
    return QStringLiteral("Die Profildatei \"%1\" wurde nicht gefunden.").arg(name);
}

QString ChangeFileExt(const QString &path, const QString &extension)
{
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > nameStart)
        return path.left(dot) + extension;
    return path + extension;
}

bool ProfileFileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    return ::stat(TextToPath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QList<QByteArray> CommandLineArguments(int argc, const char *const *argv)
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i], qsizetype(std::strlen(argv[i]))));
    return arguments;
}

bool IsHelpRequest(const QList<QByteArray> &arguments)
{
    for (const QByteArray &argument : arguments)
        if (argument == "-h" || argument == "--help")
            return true;
    return false;
}

QString CurrentFolderText()
{
    // getcwd with a growing buffer: a working folder may be deeper than PATH_MAX.
    QByteArray buffer(PATH_MAX, '\0');
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE)
            return QString();
        buffer.resize(buffer.size() * 2);
    }
    return PathToText(QByteArrayView(buffer.constData(), qsizetype(std::strlen(buffer.constData()))));
}

TCommandLineResult ProcessCommandLine(const QList<QByteArray> &arguments, const TCommandLineContext &context)
{
    TCommandLineResult result;
    if (IsHelpRequest(arguments)) {
        result.help = true;
        return result;
    }

    TCommandLineContext ctx = context;
    if (!ctx.fileExists)
        ctx.fileExists = ProfileFileExists;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments.at(i);
        if (IsProfileSwitch(argument)) {
            const QString name = ChangeFileExt(SwitchText(PathToText(argument), kCommandLineProfileLimit),
                                               QStringLiteral(".zvp"));
            result.profileGiven = true;
            result.profileName = ResolveProfileName(name, ctx);
            if (!ctx.fileExists(result.profileName))
                result.errors.append(ProfileNotFoundText(name));
            continue;
        }
        const char letter = SwitchLetter(argument);
        if (letter == 'S') {
            result.autoStart = true;
            continue;
        }
        if (letter == 'Z') {
            if (i == 0)
                result.newProfile = true;
            result.searchDocuments = true;
            result.pathFromParameter = true;
            continue;
        }
        std::optional<QString> *field = letter == 'V'   ? &result.path
                                        : letter == 'D' ? &result.fileNames
                                        : letter == 'T' ? &result.term
                                                        : nullptr;
        if (!field)
            continue;
        // A field switch in the first place starts from a new, cleared set of criteria; the
        // profile name it empties is set again by a later profile switch.
        if (i == 0)
            result.newProfile = true;
        // The folder and name fields keep bytes that are not UTF-8; the content text is
        // text and takes the replacement character for them.
        const QString text = letter == 'T' ? QString::fromUtf8(argument) : PathToText(argument);
        *field = SwitchText(text, kCommandLineFieldLimit);
        result.pathFromParameter = true;
    }

    if (arguments.size() == 1 && !arguments.first().startsWith('-')) {
        result.newProfile = true;
        result.path = FolderArgument(PathToText(arguments.first()), ctx.currentFolder);
        result.pathFromParameter = true;
    }
    return result;
}

QString CommandLineHelpText()
{
    return QStringLiteral(
        "Aufruf: zolvfind [SCHALTER]...\n"
        "        zolvfind ORDNER\n"
        "\n"
        "Startet Tarnel Zolvane, auf Wunsch mit einem Suchprofil oder gefüllten Suchfeldern.\n"
        "\n"
        "  ORDNER        einziges Argument: neue Suche in diesem Ordner\n"
        "  -P:PROFIL     öffnet das Suchprofil PROFIL (Endung .zvp); ohne Ordner wird es im\n"
        "                Ordner der Einstellungen, dann im Programmordner gesucht\n"
        "  -V:ORDNER     Verzeichnisse, durch \";\" getrennt\n"
        "  -D:MASKEN     Dateinamen-Masken, durch \";\" getrennt\n"
        "  -T:TEXT       zu suchender Inhalt\n"
        "  -Z            auch in Dokumenten und Archiven suchen\n"
        "  -S            startet die Suche, sobald das Fenster angezeigt wird\n"
        "  -h, --help    zeigt diese Hilfe und beendet das Programm\n"
        "\n"
        "Steht -V, -D, -T oder -Z an erster Stelle, beginnt das Programm mit leeren\n"
        "Suchkriterien.\n"
        "Die Buchstaben der Schalter dürfen groß oder klein geschrieben werden.\n");
}
