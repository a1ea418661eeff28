#include "search/FolderField.h"

#include "support/PathText.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {
QString Joined(const QString &folder, QStringView rest)
{
    QString joined = folder;
    if (!joined.endsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    joined.append(rest);
    return joined;
}

QString ExpandElement(const QString &element, const QString &home, const QString &startFolder)
{
    if (element == QLatin1String("~"))
        return home;
    if (element.startsWith(QLatin1String("~/")))
        return Joined(home, QStringView(element).sliced(2));
    if (element.startsWith(QLatin1Char('/')))
        return element;
    // "." is the start folder itself, not a folder named so below it in the list.
    if (element == QLatin1String(".") || element == QLatin1String("./"))
        return startFolder;
    if (element.startsWith(QLatin1String("./")))
        return Joined(startFolder, QStringView(element).sliced(2));
    return Joined(startFolder, element);
}

// The folder as a field text, with its exact bytes.
QString FieldText(const QString &folder) { return PathToText(QFile::encodeName(folder)); }
} // namespace

QString ExpandFolderField(const QString &pathText, const QString &home, const QString &startFolder)
{
    QStringList elements = pathText.split(QLatin1Char(';'));
    for (QString &element : elements) {
        if (element.isEmpty())
            break; // the walk ends here; what follows is left as typed
        element = ExpandElement(element, home, startFolder);
    }
    return elements.join(QLatin1Char(';'));
}

QString ExpandFolderField(const QString &pathText)
{
    static const QString startFolder = FieldText(QDir::currentPath());
    return ExpandFolderField(pathText, FieldText(QDir::homePath()), startFolder);
}
