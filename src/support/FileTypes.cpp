#include "support/FileTypes.h"

#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>

QString FileTypeFallback(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot > slash ? path.mid(dot) : QString();
    const QLocale locale;
    if (!ext.trimmed().isEmpty())
        return QStringLiteral("%1-Datei").arg(locale.toUpper(ext.mid(1)));
    return QStringLiteral("%1-Datei").arg(locale.toUpper(path));
}

QString FileTypeName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash || dot == path.size() - 1)
        return FileTypeFallback(path);
    const QString ext = path.mid(dot);
    // The MIME database does not change during a run; one lookup per extension serves
    // every later file with it. A search run makes row texts off the window's thread.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    static QHash<QString, QString> cache;
    static QString cacheLanguage;
    const QString language = QLocale().name();
    if (language != cacheLanguage) {
        cache.clear();
        cacheLanguage = language;
    }
    const auto it = cache.constFind(ext);
    if (it != cache.constEnd())
        return it->isNull() ? FileTypeFallback(path) : *it;
    static const QMimeDatabase db;
    const QList<QMimeType> types = db.mimeTypesForFileName(QStringLiteral("x") + ext);
    QString name;
    if (!types.isEmpty())
        name = types.first().comment();
    if (name.isEmpty())
        name = QString(); // null marks "no type known" in the cache
    cache.insert(ext, name);
    return name.isNull() ? FileTypeFallback(path) : name;
}
