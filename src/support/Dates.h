#pragma once
// The locale the program speaks in and the dates and times it writes and reads back.
#include <QDateTime>
#include <QString>

// The program speaks German: where the user's environment names no language (the C or
// POSIX locale), numbers, dates and type names follow German conventions as well, instead
// of mixing German texts with English dates. Any real locale the user chose is kept.
void UseGermanWhereLocaleIsUnset();

// Date formats of the user's locale with a four-digit year and without a time zone.
QString ShortDateFormat();
QString LongTimeFormat();
// Date column text of a local date-time: short date, blank, long time; the date alone at
// exactly midnight.
QString DateTimeText(const QDateTime &localTime);
// Reads a date column text back, to the second; an invalid QDateTime when unreadable.
QDateTime DateTimeFromText(const QString &text);
// A sort key of a local wall-clock time to the second (what the text keeps of it).
qint64 WallClockSecondsKey(const QDateTime &localTime);
