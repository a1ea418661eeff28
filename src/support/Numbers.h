#pragma once
// Numbers and sizes as the program writes them.
#include <QString>

// Inserts the locale's thousands separator between groups of three digits.
QString GroupDigits(const QString &digits);
QString GroupDigits(qint64 value);

// Size column text: bytes / 1024 rounded half to even, grouped, with " KB".
qint64 SizeInKB(qint64 bytes);
QString SizeKBText(qint64 bytes);
// Reads a size text back: every " KB" and thousands separator removed; unreadable is 0.
qint64 SizeTextToKB(const QString &text);

// A size limit as the size fields, the profile and the headless front end take it: digits
// only (no sign, no separator, not empty) and within the 64-bit range. What an empty text
// means is each caller's to say.
enum TSizeTextCheck { stcValid, stcNotDigits, stcTooLarge };
TSizeTextCheck CheckSizeText(const QString &text);
