#include "search/DatePresets.h"

#include "search/SearchCriteria.h"

#include <QRegularExpression>

namespace {
struct TSpanUnit {
    const char *name;
    qint64 seconds;
};

// The units of a span, compared without regard to case. Months and years are left out on
// purpose: their length depends on where they start, and a span should mean one thing.
constexpr TSpanUnit kSpanUnits[] = {
    {"s", 1},         {"sec", 1},        {"secs", 1},          {"second", 1},       {"seconds", 1},
    {"sekunde", 1},   {"sekunden", 1},   {"m", 60},            {"min", 60},         {"mins", 60},
    {"minute", 60},   {"minutes", 60},   {"minuten", 60},      {"h", 3600},         {"hr", 3600},
    {"hrs", 3600},    {"hour", 3600},    {"hours", 3600},      {"stunde", 3600},    {"stunden", 3600},
    {"d", 86400},     {"day", 86400},    {"days", 86400},      {"tag", 86400},      {"tage", 86400},
    {"w", 604800},    {"week", 604800},  {"weeks", 604800},    {"woche", 604800},   {"wochen", 604800},
};

// More than this reaches back before the calendar QDateTime can hold.
constexpr qint64 kMaxSpanSeconds = 100000LL * 365 * 86400;

std::optional<qint64> UnitSeconds(const QString &unit)
{
    // "M" is a month to some tools; read as minutes it would silently search the wrong span.
    if (unit == QLatin1String("M"))
        return std::nullopt;
    for (const TSpanUnit &u : kSpanUnits)
        if (unit.compare(QLatin1String(u.name), Qt::CaseInsensitive) == 0)
            return u.seconds;
    return std::nullopt;
}

std::optional<qint64> PointInTime(const QString &text, const QTimeZone &zone)
{
    static const QRegularExpression point(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = point.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = m.capturedLength(4) > 0 ? QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                                                       m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0)
                                               : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, zone).toMSecsSinceEpoch();
}

// The span in seconds; nothing when the text is no span.
std::optional<qint64> SpanSeconds(const QString &text, bool &tooLarge)
{
    static const QRegularExpression part(QStringLiteral("\\G\\s*(\\d{1,12})\\s*(\\p{L}+)\\s*"));
    qint64 total = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const QRegularExpressionMatch m = part.match(text, at);
        if (!m.hasMatch())
            return std::nullopt;
        const std::optional<qint64> unit = UnitSeconds(m.captured(2));
        if (!unit)
            return std::nullopt;
        const qint64 count = m.captured(1).toLongLong();
        if (count > kMaxSpanSeconds / *unit || total + count * *unit > kMaxSpanSeconds) {
            tooLarge = true;
            return std::nullopt;
        }
        total += count * *unit;
        at = m.capturedEnd(0);
    }
    return at > 0 ? std::optional<qint64>(total) : std::nullopt;
}
} // namespace

QString DatePresetText(TDatePreset preset)
{
    switch (preset) {
    case dpToday: return QStringLiteral("Heute");
    case dpYesterday: return QStringLiteral("Gestern");
    case dpLast7Days: return QStringLiteral("Letzte 7 Tage");
    case dpLast30Days: return QStringLiteral("Letzte 30 Tage");
    case dpThisYear: return QStringLiteral("Dieses Jahr");
    case dpLastYear: return QStringLiteral("Letztes Jahr");
    case dpNone:
    case dpCount: break;
    }
    return QString();
}

std::pair<QDate, QDate> DatePresetRange(int preset, const QDateTime &now, const QTimeZone &zone)
{
    // The day the zone's clock shows: near midnight the UTC day is another one, and a step of
    // 24 hours back from a day after a clock change lands on the wrong calendar day.
    const QDate today = now.toTimeZone(zone).date();
    const int year = today.year();
    switch (preset) {
    case dpToday: return {today, today};
    case dpYesterday: return {today.addDays(-1), today.addDays(-1)};
    case dpLast7Days: return {today.addDays(-6), today};
    case dpLast30Days: return {today.addDays(-29), today};
    case dpThisYear: return {QDate(year, 1, 1), today};
    case dpLastYear: return {QDate(year - 1, 1, 1), QDate(year - 1, 12, 31)};
    default: return {};
    }
}

void ApplyDatePreset(TSearchCriteria &criteria, const QDateTime &now, const QTimeZone &zone)
{
    if (criteria.datePreset <= dpNone || criteria.datePreset >= dpCount)
        return;
    const auto [from, to] = DatePresetRange(criteria.datePreset, now, zone);
    criteria.dateFromOn = criteria.dateToOn = true;
    criteria.dateFrom = from;
    criteria.dateTo = to;
}

std::optional<qint64> ParseChangedLimit(const QString &text, const QDateTime &now, const QTimeZone &zone,
                                        QString &error)
{
    const QString t = text.trimmed();
    if (const std::optional<qint64> point = PointInTime(t, zone))
        return point;
    bool tooLarge = false;
    if (const std::optional<qint64> span = SpanSeconds(t, tooLarge))
        return now.toMSecsSinceEpoch() - *span * 1000;
    error = tooLarge ? QStringLiteral("Zeitangabe \"%1\" ist zu groß.").arg(text)
                     : QStringLiteral("Ungültige Zeitangabe \"%1\" (erwartet: Dauer wie 7d, 12h, 30min, 2weeks "
                                      "oder Zeitpunkt JJJJ-MM-TT [hh:mm[:ss]]).")
                           .arg(text);
    return std::nullopt;
}
