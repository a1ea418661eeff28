#include "search/SearchRun.h"

#include "support/Log.h"

#include "support/Globals.h"
#include "support/PathText.h"
#include "support/SystemError.h"

#include <QLocale>

#include <cerrno>
#include <sys/stat.h>

void BuildStartDirectories(const QString &pathText, std::vector<QByteArray> &queue)
{
    for (int n = 1;; ++n) {
        const QString element = GetToken(pathText, QLatin1Char(';'), n);
        if (element.isEmpty())
            break;
        queue.push_back(TextToPath(WithTrailingSlash(element)));
    }
}

QString LiveCountText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 Datei gefunden") : QString::number(count) + QStringLiteral(" Dateien gefunden");
}

QString FinalCountText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 Datei gefunden") : GroupDigits(count) + QStringLiteral(" Dateien gefunden");
}

QString FinalStatusText(qint64 count, double seconds)
{
    // One decimal in the locale's notation, without thousands grouping.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral("%1 (%2s)").arg(FinalCountText(count), locale.toString(seconds, 'f', 1));
}

QString CancelledStatusText(qint64 count, double seconds)
{
    return FinalStatusText(count, seconds) + QStringLiteral(", Suche abgebrochen");
}

QString StartFolderProblem(const QString &pathText)
{
    std::vector<QByteArray> folders;
    BuildStartDirectories(pathText, folders);
    if (folders.empty())
        return QStringLiteral("Kein Verzeichnis angegeben.");
    for (int n = 1; n <= int(folders.size()); ++n) {
        struct stat st {};
        const QByteArray &folder = folders[size_t(n - 1)];
        if (::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        QString shown = GetToken(pathText, QLatin1Char(';'), n);
        while (shown.size() > 1 && shown.endsWith(QLatin1Char('/')))
            shown.chop(1);
        // A file is searched as the one entry of its folder.
        if (::stat(TextToPath(shown).constData(), &st) == 0)
            continue;
        return QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(shown);
    }
    return QString();
}

QString FolderErrorReason(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return QStringLiteral("Ordner nicht gefunden");
    case EACCES:
    case EPERM: return QStringLiteral("Keine Berechtigung");
    default: return QStringLiteral("Ordner nicht lesbar (%1)").arg(SystemErrorText(error));
    }
}

QString FolderErrorText(const QByteArray &folder, int error)
{
    QByteArray shown = folder;
    while (shown.size() > 1 && shown.endsWith('/'))
        shown.chop(1);
    const QString path = PathToText(shown);
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM: return QStringLiteral("%1: %2").arg(FolderErrorReason(error), path);
    default: return QStringLiteral("Ordner nicht lesbar: %1 (%2)").arg(path, SystemErrorText(error));
    }
}

void ReportFolderError(const QByteArray &folder, int error)
{
    QByteArray shown = folder;
    while (shown.size() > 1 && shown.endsWith('/'))
        shown.chop(1);
    WriteSkipped(llError, FolderErrorText(folder, error), {shown, FolderErrorReason(error)});
}
