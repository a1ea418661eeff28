#include "support/Globals.h"

#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>

QString GetToken(const QString &text, QChar separator, int n)
{
    if (n <= 0)
        return QString();
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype pos = text.indexOf(separator, start);
        if (pos < 0)
            return QString();
        start = pos + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

QString WithTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QByteArray WithTrailingSlash(const QByteArray &path)
{
    if (path.isEmpty() || path.endsWith('/'))
        return path;
    return path + '/';
}

QString GroupDigits(const QString &digits)
{
    const QString sep = QLocale().groupSeparator();
    QString result;
    result.reserve(digits.size() + digits.size() / 3 * sep.size());
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            result += sep;
        result += digits.at(i);
    }
    return result;
}

QString GroupDigits(qint64 value) { return GroupDigits(QString::number(value)); }

void UseGermanWhereLocaleIsUnset()
{
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

qint64 SizeInKB(qint64 bytes)
{
    // Round half to even: 512 -> 0, 1536 -> 2, 2560 -> 2, 3584 -> 4.
    const qint64 q = bytes / 1024;
    const qint64 r = bytes % 1024;
    if (r > 512 || (r == 512 && (q & 1)))
        return q + 1;
    return q;
}

QString SizeKBText(qint64 bytes) { return GroupDigits(SizeInKB(bytes)) + QStringLiteral(" KB"); }

qint64 SizeTextToKB(const QString &text)
{
    QString s = text;
    s.remove(QStringLiteral(" KB"));
    s.remove(QLocale().groupSeparator());
    bool ok = false;
    const qint64 v = s.toLongLong(&ok, 10);
    return ok ? v : 0;
}

namespace {
QString StripZone(QString fmt)
{
    // Qt's long time format ends with the zone ("HH:mm:ss t"); the list shows local time
    // without it. Quoted literals never hold a bare 't' in the locales Qt ships.
    // Every run of 't' goes together with the blanks on both sides of it. Done by hand: the
    // list's texts are set up on every run of the headless front end too.
    QString out;
    out.reserve(fmt.size());
    for (qsizetype i = 0; i < fmt.size();) {
        if (fmt[i] != u't') {
            out += fmt[i++];
            continue;
        }
        while (!out.isEmpty() && out.back().isSpace())
            out.chop(1);
        while (i < fmt.size() && fmt[i] == u't')
            ++i;
        while (i < fmt.size() && fmt[i].isSpace())
            ++i;
    }
    return out.trimmed();
}

QString WidenYear(QString fmt)
{
    if (!fmt.contains(QLatin1String("yyyy")))
        fmt.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return fmt;
}
} // namespace

QString ShortDateFormat() { return WidenYear(QLocale().dateFormat(QLocale::ShortFormat)); }

QString LongTimeFormat() { return StripZone(QLocale().timeFormat(QLocale::LongFormat)); }

QString DateTimeText(const QDateTime &localTime)
{
    const QLocale locale;
    const QString date = locale.toString(localTime.date(), ShortDateFormat());
    if (localTime.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(localTime.time(), LongTimeFormat());
}

QDateTime DateTimeFromText(const QString &text)
{
    const QLocale locale;
    QDateTime dt = locale.toDateTime(text, ShortDateFormat() + QLatin1Char(' ') + LongTimeFormat());
    if (dt.isValid())
        return dt;
    const QDate d = locale.toDate(text, ShortDateFormat());
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

qint64 WallClockSecondsKey(const QDateTime &localTime)
{
    return localTime.date().toJulianDay() * 86400 + localTime.time().msecsSinceStartOfDay() / 1000;
}

QString FileTypeFallback(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot > slash ? path.mid(dot) : QString();
    const QLocale locale;
    if (!ext.trimmed().isEmpty())
        return QStringLiteral("%1-Datei").arg(locale.toUpper(ext.mid(1)));
    // A name without extension has no type to look up: it is a file of the generic type, as
    // the desktop's file managers show it (the path in capitals made the column unreadable).
    return QStringLiteral("Datei");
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

int CompareTextAsciiFolded(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i];
        char16_t cb = pb[i];
        if (ca == cb)
            continue;
        if (ca >= u'a' && ca <= u'z')
            ca -= 32;
        if (cb >= u'a' && cb <= u'z')
            cb -= 32;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

namespace {
void (*g_busyOn)() = nullptr;
void (*g_busyOff)() = nullptr;
} // namespace

void SetBusyCursorHandler(void (*on)(), void (*off)())
{
    g_busyOn = on;
    g_busyOff = off;
}

void BusyCursorOn()
{
    if (g_busyOn)
        g_busyOn();
}

void BusyCursorOff()
{
    if (g_busyOff)
        g_busyOff();
}
