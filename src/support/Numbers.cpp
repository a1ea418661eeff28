/*
 * Formats digit strings and byte counts the way the size column shows them, and reads back and
 * checks size texts given as limits.
 */
#include "support/Numbers.h"

#include <QLocale>

QString GroupDigits(const QString &digits)
{
    const QString sep = QLocale().groupSeparator();
    QString result;
    result.reserve(digits.size() + digits.size() / 3 * sep.size());
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes before each position whose remaining digit count is a multiple of
        // three. For "1234567" (n = 7) that is before i = 1 and i = 4, which gives 1,234,567 with
        // a comma separator.
        if (i > 0 && (n - i) % 3 == 0)
            result += sep;
        result += digits.at(i);
    }
    return result;
}

QString GroupDigits(qint64 value) { return GroupDigits(QString::number(value)); }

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

TSizeTextCheck CheckSizeText(const QString &text)
{
    if (text.isEmpty())
        return stcNotDigits;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return stcNotDigits;
    bool inRange = false;
    // toLongLong fails on digits past the 64-bit maximum, as in 9223372036854775808, so a
    // digit-only text that fails here is too large.
    text.toLongLong(&inRange, 10);
    return inRange ? stcValid : stcTooLarge;
}
