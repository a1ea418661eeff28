/*
 * Maps help topic numbers to page file names and finds the help folder, the PDF manual and a
 * topic's page for a program file path. Each lookup tries the folder beside the program first,
 * then the installed data folder derived from that path, and names the place beside the program
 * when neither exists. The existence checks come in as parameters, so the path logic needs no disk
 * access. The overloads at the end pass QFileInfo checks and the running program's path.
 */
#include "support/HelpLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
struct TTopicPage {
    int topic;
    const char *file;
};
// One page per topic; the options dialog's own number and its Info page share one.
constexpr TTopicPage kPages[] = {
    {htMainWindow, "hauptfenster.html"},
    {htOptionsInfo, "info.html"},
    {htOptionsGeneral, "allgemein.html"},
    {htOptionsSettings, "einstellungen.html"},
};

// The program's name without a folder and without an extension, like the settings file's.
QString ProgramName(const QString &programPath) { return QFileInfo(programPath).completeBaseName(); }
QString ProgramDir(const QString &programPath) { return QFileInfo(programPath).absolutePath(); }
// From <prefix>/bin/prog this gives <prefix>/share/prog/, because cleanPath folds the "/.." step:
// a program at /opt/x/bin/prog maps to /opt/x/share/prog/.
QString InstalledDataDir(const QString &programPath)
{
    return QDir::cleanPath(ProgramDir(programPath) + QStringLiteral("/../share/") + ProgramName(programPath)) +
           QLatin1Char('/');
}
} // namespace

QString HelpTopicFileName(int topic)
{
    for (const TTopicPage &p : kPages)
        if (p.topic == topic)
            return QLatin1String(p.file);
    // An unknown topic, zero included, falls back to the first entry, the main window's page.
    return QLatin1String(kPages[0].file);
}

QList<int> HelpTopics()
{
    QList<int> topics;
    for (const TTopicPage &p : kPages)
        topics.append(p.topic);
    return topics;
}

QString HelpDirectory(const QString &programPath, const TPathExists &isDir)
{
    const QString beside = ProgramDir(programPath) + QLatin1Char('/') + ProgramName(programPath) + QStringLiteral("-help/");
    const QString installed = InstalledDataDir(programPath) + QStringLiteral("help/");
    if (isDir(beside))
        return beside;
    if (isDir(installed))
        return installed;
    // When neither folder exists, the build-tree place is still returned, so the error box in
    // ShowHelpTopic names where the help was expected.
    return beside;
}

QString ManualPath(const QString &programPath, const TPathExists &isFile)
{
    const QString fileName = ProgramName(programPath) + QStringLiteral(".pdf");
    const QString beside = ProgramDir(programPath) + QLatin1Char('/') + fileName;
    const QString installed = InstalledDataDir(programPath) + fileName;
    if (isFile(beside))
        return beside;
    if (isFile(installed))
        return installed;
    return beside;
}

QUrl HelpTopicUrl(const QString &programPath, int topic, const TPathExists &isFile, const TPathExists &isDir)
{
    const QString page = HelpDirectory(programPath, isDir) + HelpTopicFileName(topic);
    // Only the page file is checked; a missing page gives an empty QUrl, which ShowHelpTopic takes
    // to mean the help is not installed.
    return isFile(page) ? QUrl::fromLocalFile(page) : QUrl();
}

namespace {
bool IsDir(const QString &path) { return QFileInfo(path).isDir(); }
bool IsFile(const QString &path) { return QFileInfo(path).isFile(); }
} // namespace

QString HelpDirectory() { return HelpDirectory(QCoreApplication::applicationFilePath(), IsDir); }
QString ManualPath() { return ManualPath(QCoreApplication::applicationFilePath(), IsFile); }
QUrl HelpTopicUrl(int topic) { return HelpTopicUrl(QCoreApplication::applicationFilePath(), topic, IsFile, IsDir); }
