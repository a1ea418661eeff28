#pragma once
// Reading a date as a user types it into a date field: the locale's short date and the
// forms people use beside it (one- or two-digit day and month, two- or four-digit year,
// other separators, the ISO form, the long date with the month's name).
#include <QDate>
#include <QLocale>
#include <QString>

// A two-digit year counts from 2000 up to 68 and from 1900 from 69 on, the window most
// programs use, so "30.03.21" is 2021 and "1.1.70" is 1970.
int ExpandTwoDigitYear(int year);

// The date the text names, or an invalid QDate when it names none (an empty text included).
// The order of day, month and year is the locale's short date order.
QDate ParseDateText(const QString &text, const QLocale &locale = QLocale());
