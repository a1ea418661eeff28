#include "support/DateText.h"


#include <QList>

namespace {
// The order of day, month and year in the locale's short format, as "dMy", "Mdy" or "ydM".
QString FieldOrder(const QLocale &locale)
{
    QString order;
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        const QChar k = c == QLatin1Char('y') ? c : c == QLatin1Char('M') ? c : c == QLatin1Char('d') ? c : QChar();
        if (!k.isNull() && !order.contains(k))
            order += k;
    }
    return order.size() == 3 ? order : QStringLiteral("dMy");
}

// Numbers separated by ".", "/", "-" or blanks; none when anything else stands in the text.
QList<QStringView> NumberFields(QStringView text)
{
    QList<QStringView> fields;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool digit = i < text.size() && text[i].isDigit() && text[i].unicode() < 128;
        if (digit) {
            if (start < 0)
                start = i;
            continue;
        }
        if (start >= 0) {
            fields << text.mid(start, i - start);
            start = -1;
        }
        if (i < text.size()) {
            const QChar c = text[i];
            if (c != QLatin1Char('.') && c != QLatin1Char('/') && c != QLatin1Char('-') && !c.isSpace())
                return {};
        }
    }
    return fields;
}

QDate FromNumbers(const QList<QStringView> &fields, const QString &order)
{
    if (fields.size() != 3)
        return QDate();
    int day = 0, month = 0, year = 0;
    bool yearOk = false;
    // Four digits first name the year whatever the locale: the ISO form 2021-03-30.
    const bool iso = fields[0].size() == 4;
    for (int i = 0; i < 3; ++i) {
        const QChar which = iso ? QStringLiteral("yMd")[i] : order[i];
        const QStringView f = fields[i];
        const int value = f.toInt();
        if (which == QLatin1Char('y')) {
            if (f.size() == 2)
                year = ExpandTwoDigitYear(value), yearOk = true;
            else if (f.size() == 4)
                year = value, yearOk = true;
        } else if (f.size() <= 2) {
            (which == QLatin1Char('d') ? day : month) = value;
        }
    }
    if (!yearOk || day == 0 || month == 0)
        return QDate();
    return QDate(year, month, day); // invalid for 31.02. and the like
}
} // namespace

int ExpandTwoDigitYear(int year) { return year <= 68 ? 2000 + year : 1900 + year; }

QDate ParseDateText(const QString &text, const QLocale &locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    const QDate numeric = FromNumbers(NumberFields(t), FieldOrder(locale));
    if (numeric.isValid())
        return numeric;
    // The long forms with the month's name, as the locale writes them ("30. März 2021").
    for (const QString &format : {locale.dateFormat(QLocale::LongFormat), QStringLiteral("d. MMMM yyyy"),
                                  QStringLiteral("d. MMM yyyy"), QStringLiteral("d.MMMM yyyy"),
                                  QStringLiteral("d MMMM yyyy")}) {
        const QDate d = locale.toDate(t, format);
        if (d.isValid())
            return d;
    }
    return QDate();
}
