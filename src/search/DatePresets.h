#pragma once
// Dates people say: "Heute", "Letzte 7 Tage" and the like as the two date limits they stand
// for, and the spans of the command line ("7d", "2weeks") as the instants they reach back to.
// The clock and the time zone are arguments, so every answer can be checked at any moment of
// the year, a change of daylight-saving time and New Year's night included.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>
#include <utility>

struct TSearchCriteria;

// The items of CbxDatePreset in their order; dpNone is the empty first item (no preset).
enum TDatePreset : int {
    dpNone = 0,
    dpToday,
    dpYesterday,
    dpLast7Days,
    dpLast30Days,
    dpThisYear,
    dpLastYear,
    dpCount
};

// "Heute", "Gestern", "Letzte 7 Tage", "Letzte 30 Tage", "Dieses Jahr", "Letztes Jahr"; the
// empty text for dpNone.
QString DatePresetText(TDatePreset preset);

// The "Datum von" and "Datum bis" days of the preset at the instant now, both inclusive, as
// the calendar of the zone counts days: the day is the one the zone's wall clock shows at
// now, and the days before it are calendar days, however long a change of daylight-saving
// time makes them. "Letzte 7 Tage" are today and the six days before; "Dieses Jahr" runs
// from the first of January to today. Null dates for dpNone or a value out of range.
std::pair<QDate, QDate> DatePresetRange(int preset, const QDateTime &now, const QTimeZone &zone);

// A criteria set with a preset (datePreset) gets both limits ticked and filled for the
// moment now; without one it stays as it is. A profile saved with "Letzte 7 Tage" thus
// searches the seven days before the day it is used.
void ApplyDatePreset(TSearchCriteria &criteria, const QDateTime &now,
                     const QTimeZone &zone = QTimeZone::systemTimeZone());

// --changed-within and --changed-before: a span back from now or a point in time, as the
// instant in milliseconds since the epoch. A span is one or more numbers with their units,
// with or without blanks between ("7d", "1h30min", "2weeks", "3 Tage"): s, sec, second(s),
// Sekunde(n); min, minute(s), Minute(n) (also m); h, hour(s), Stunde(n); d, day(s), Tag(e);
// w, week(s), Woche(n). A point is a date (JJJJ-MM-TT, local midnight at its start) or a date
// with a time (JJJJ-MM-TT hh:mm[:ss], also with "T"), read in the zone. Nothing, with a German
// message in error, for anything else, also for a span reaching back beyond the year 1.
std::optional<qint64> ParseChangedLimit(const QString &text, const QDateTime &now, const QTimeZone &zone,
                                        QString &error);
