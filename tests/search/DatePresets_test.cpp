/*
 * Checks how date presets turn the current instant into a range of calendar days in a given zone,
 * across clock changes, New Year and leap years. Checks that a preset fills and ticks both limits
 * of the search criteria only when one is chosen. Also checks how a "changed" limit is parsed into
 * epoch milliseconds, either as a span back from now or as a local date and time, and which German
 * message each refused text gives.
 */
#include "search/DatePresets.h"
#include "search/SearchCriteria.h"

#include <gtest/gtest.h>

namespace {
// Every case depends on the system's time zone data, which is why the first test asserts that it
// is valid.
const QTimeZone kBerlin("Europe/Berlin");

// The inputs end in "Z", so each gives an instant in UTC.
QDateTime Utc(const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }
QDate D(int y, int m, int d) { return QDate(y, m, d); }
} // namespace

TEST(DatePresets, CalendarDaysOfTheZoneAroundClockChangesAndNewYear)
{
    ASSERT_TRUE(kBerlin.isValid());
    const QTimeZone newYork("America/New_York");
    // from and to are inclusive calendar days in `zone`.
    struct Case {
        const char *name;
        const char *nowUtc;
        QTimeZone zone;
        TDatePreset preset;
        QDate from, to;
    };
    // A range of N days ends today and starts N-1 days earlier. From the 30th, seven days start on
    // the 24th, and from 26 October, thirty days start on 27 September (4 + 26).
    const Case cases[] = {
        // 00:30 on the morning the clocks go forward is still the 29th in Berlin.
        {"before spring forward", "2026-03-28T23:30:00Z", kBerlin, dpToday, D(2026, 3, 29), D(2026, 3, 29)},
        // 00:30 summer time on the 30th is 22:30 UTC on the 29th: the local day counts.
        {"after spring forward, today", "2026-03-29T22:30:00Z", kBerlin, dpToday, D(2026, 3, 30), D(2026, 3, 30)},
        {"after spring forward, yesterday is the short day", "2026-03-29T22:30:00Z", kBerlin, dpYesterday,
         D(2026, 3, 29), D(2026, 3, 29)},
        // Six times 24 hours back from there would end on the 23rd at 23:30.
        {"after spring forward, seven days", "2026-03-29T22:30:00Z", kBerlin, dpLast7Days, D(2026, 3, 24),
         D(2026, 3, 30)},
        {"after fall back, seven days", "2026-10-25T23:10:00Z", kBerlin, dpLast7Days, D(2026, 10, 20),
         D(2026, 10, 26)},
        {"after fall back, thirty days", "2026-10-25T23:10:00Z", kBerlin, dpLast30Days, D(2026, 9, 27),
         D(2026, 10, 26)},
        // A quarter past midnight on New Year's Day is still the old year in UTC.
        {"new year, today", "2026-12-31T23:15:00Z", kBerlin, dpToday, D(2027, 1, 1), D(2027, 1, 1)},
        {"new year, yesterday", "2026-12-31T23:15:00Z", kBerlin, dpYesterday, D(2026, 12, 31), D(2026, 12, 31)},
        {"new year, this year", "2026-12-31T23:15:00Z", kBerlin, dpThisYear, D(2027, 1, 1), D(2027, 1, 1)},
        {"new year, last year", "2026-12-31T23:15:00Z", kBerlin, dpLastYear, D(2026, 1, 1), D(2026, 12, 31)},
        {"new year, thirty days", "2026-12-31T23:15:00Z", kBerlin, dpLast30Days, D(2026, 12, 3), D(2027, 1, 1)},
        // The same instant is still New Year's Eve in New York.
        {"other zone, this year", "2026-12-31T23:15:00Z", newYork, dpThisYear, D(2026, 1, 1), D(2026, 12, 31)},
        {"leap year, last year", "2025-03-01T12:00:00Z", kBerlin, dpLastYear, D(2024, 1, 1), D(2024, 12, 31)},
        {"leap day, seven days", "2024-03-01T12:00:00Z", kBerlin, dpLast7Days, D(2024, 2, 24), D(2024, 3, 1)},
    };
    for (const Case &c : cases) {
        const auto [from, to] = DatePresetRange(c.preset, Utc(c.nowUtc), c.zone);
        EXPECT_EQ(from, c.from) << c.name;
        EXPECT_EQ(to, c.to) << c.name;
    }
    // Without a preset, both ends are null dates.
    const auto [noFrom, noTo] = DatePresetRange(dpNone, Utc("2026-06-01T12:00:00Z"), kBerlin);
    EXPECT_TRUE(noFrom.isNull() && noTo.isNull());
}

TEST(DatePresets, ApplyFillsAndTicksBothLimitsOnlyWithAPreset)
{
    TSearchCriteria c;
    c.dateFrom = D(2000, 1, 1);
    // With no preset chosen, ApplyDatePreset must leave every field as it was, including the
    // dateFrom set by hand.
    TSearchCriteria unchanged = c;
    ApplyDatePreset(c, Utc("2026-12-31T23:15:00Z"), kBerlin);
    EXPECT_EQ(c, unchanged);

    c.datePreset = dpLastYear;
    ApplyDatePreset(c, Utc("2026-12-31T23:15:00Z"), kBerlin);
    EXPECT_TRUE(c.dateFromOn && c.dateToOn);
    EXPECT_EQ(c.dateFrom, D(2026, 1, 1));
    EXPECT_EQ(c.dateTo, D(2026, 12, 31));
}

TEST(ChangedLimit, SpansAndPointsInTime)
{
    const QDateTime now = Utc("2026-06-15T12:00:00Z");
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Milliseconds, the unit of the parsed result.
    const qint64 s = 1000, day = 86400 * s;
    struct Case {
        const char *text;
        qint64 expected;
    };
    // Parts add up and may be separated by spaces, and units may be upper case: "1h30min" is 3600
    // + 1800 = 5400 s, and "1W 2D" is 7 + 2 = 9 days. "0d" is now itself.
    const Case cases[] = {
        {"7d", nowMs - 7 * day},
        {"2weeks", nowMs - 14 * day},
        {"1w", nowMs - 7 * day},
        {"1h30min", nowMs - 5400 * s},
        {"90 s", nowMs - 90 * s},
        {"45m", nowMs - 45 * 60 * s},
        {"3 Tage", nowMs - 3 * day},
        {"1W 2D", nowMs - 9 * day},
        {"12hours", nowMs - 12 * 3600 * s},
        {"0d", nowMs},
        // A date is the local midnight at its start, the time of day in the zone.
        {"2026-01-01", Utc("2025-12-31T23:00:00Z").toMSecsSinceEpoch()},
        {"2026-07-01 10:30", Utc("2026-07-01T08:30:00Z").toMSecsSinceEpoch()},
        {"2026-07-01T10:30:15", Utc("2026-07-01T08:30:15Z").toMSecsSinceEpoch()},
    };
    // A valid text must leave `error` empty.
    for (const Case &c : cases) {
        QString error;
        const std::optional<qint64> got = ParseChangedLimit(QString::fromUtf8(c.text), now, kBerlin, error);
        ASSERT_TRUE(got.has_value()) << c.text << ": " << error.toStdString();
        EXPECT_EQ(*got, c.expected) << c.text;
        EXPECT_TRUE(error.isEmpty()) << c.text;
    }
}

TEST(ChangedLimit, RefusedTextsSayWhyInGerman)
{
    const QDateTime now = Utc("2026-06-15T12:00:00Z");
    struct Case {
        const char *text;
        const char *message;
    };
    // Refused: a number without a unit, a unit without a number, an unknown unit, a sign, trailing
    // words, a date that does not exist, hour 25, and the dotted date form. 999999999999 weeks in
    // milliseconds is beyond the range of qint64.
    const Case cases[] = {
        {"", "Ungültige Zeitangabe \"\""},
        {"7", "Ungültige Zeitangabe \"7\""},
        {"d", "Ungültige Zeitangabe \"d\""},
        {"7x", "Ungültige Zeitangabe \"7x\""},
        {"-7d", "Ungültige Zeitangabe \"-7d\""},
        {"7d ago", "Ungültige Zeitangabe \"7d ago\""},
        // A month has no one length; "M" is refused rather than read as minutes.
        {"1M", "Ungültige Zeitangabe \"1M\""},
        {"2months", "Ungültige Zeitangabe \"2months\""},
        {"2026-02-30", "Ungültige Zeitangabe \"2026-02-30\""},
        {"2026-01-01 25:00", "Ungültige Zeitangabe \"2026-01-01 25:00\""},
        {"01.01.2026", "Ungültige Zeitangabe \"01.01.2026\""},
        {"999999999999w", "Zeitangabe \"999999999999w\" ist zu groß."},
        {"1000000000d 1000000000d", "ist zu groß"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(ParseChangedLimit(QString::fromUtf8(c.text), now, kBerlin, error).has_value()) << c.text;
        // The message is matched as a substring, so the last case checks only its "zu groß" part.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.text << ": " << error.toStdString();
    }
}
