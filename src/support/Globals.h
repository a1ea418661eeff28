#pragma once
// Small helpers shared by several subsystems.
#include <QByteArray>
#include <QDateTime>
#include <QString>

// The N-th element (from 1) of Text split at Separator; N = 0, or running out of
// separators, gives an empty text. Elements are not trimmed.
QString GetToken(const QString &text, QChar separator, int n);

// Appends "/" to a non-empty path that does not end with one; an empty path stays empty.
QString WithTrailingSlash(const QString &path);
QByteArray WithTrailingSlash(const QByteArray &path);

// Inserts the locale's thousands separator between groups of three digits.
QString GroupDigits(const QString &digits);
QString GroupDigits(qint64 value);

// Size column text: bytes / 1024 rounded half to even, grouped, with " KB".
qint64 SizeInKB(qint64 bytes);
QString SizeKBText(qint64 bytes);
// Reads a size text back: every " KB" and thousands separator removed; unreadable is 0.
qint64 SizeTextToKB(const QString &text);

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

// Type name of a file from its extension (the system's MIME database), or "%s-Datei".
QString FileTypeName(const QString &path);
QString FileTypeFallback(const QString &path);

// Text comparison of the list: code unit by code unit, only a-z folded to A-Z.
int CompareTextAsciiFolded(QStringView a, QStringView b);

void BusyCursorOn();
void BusyCursorOff();
// The window installs the real cursor switch; the engine alone has no screen cursor.
void SetBusyCursorHandler(void (*on)(), void (*off)());
