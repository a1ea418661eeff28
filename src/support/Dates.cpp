#include "support/Dates.h"

#include <QLocale>

void UseGermanWhereLocaleIsUnset()
{
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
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
