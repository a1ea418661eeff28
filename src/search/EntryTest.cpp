#include "search/EntryTest.h"

#include "platform/DirListing.h"

#include <QDateTime>
#include <QTime>
#include <limits>

namespace {
bool ReadInt64(const QString &text, qint64 &value)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

// Milliseconds since the epoch of 00:00:00.000 local time on the date.
qint64 LocalMidnightMs(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
}
} // namespace

qint64 SizeLimitFrom(const QString &text)
{
    qint64 v = 0;
    return ReadInt64(text, v) ? v : 0;
}

qint64 SizeLimitTo(const QString &text)
{
    qint64 v = 0;
    return ReadInt64(text, v) ? v : std::numeric_limits<qint64>::max();
}

TEntryTest::TEntryTest(const TEntryCriteria &c)
    : m_masks(c.fileNames), m_exclude(TMaskList::Exclusions(c.excludeNames))
{
    m_sizeFromOn = c.sizeFromOn;
    if (m_sizeFromOn)
        m_sizeFrom = SizeLimitFrom(c.sizeFromText);
    m_sizeToOn = c.sizeToOn;
    if (m_sizeToOn)
        m_sizeTo = SizeLimitTo(c.sizeToText);
    // An empty "Datum von" stands for a day long before any file: it restricts nothing.
    m_dateFromOn = c.dateFromOn && c.dateFrom.isValid();
    if (m_dateFromOn)
        m_dateFromMs = LocalMidnightMs(c.dateFrom);
    // The upper limit is the midnight that ends the day, itself included.
    m_dateToOn = c.dateToOn;
    m_dateToEmpty = c.dateToOn && !c.dateTo.isValid();
    if (m_dateToOn && !m_dateToEmpty)
        m_dateToMs = LocalMidnightMs(c.dateTo.addDays(1));
}

bool TEntryTest::EntryMatches(TDirListing &entry, const QByteArray &folder)
{
    if (!m_masks.MatchesEverything() && !m_masks.Matches(entry.Name()))
        return false;
    if (Excluded(entry.Name()))
        return false;
    if (m_sizeFromOn && entry.Size() < m_sizeFrom)
        return false;
    if (m_sizeToOn && entry.Size() > m_sizeTo)
        return false;
    if (m_dateFromOn && entry.MTimeMs() < m_dateFromMs)
        return false;
    if (m_dateToOn && (m_dateToEmpty || entry.MTimeMs() > m_dateToMs))
        return false;
    if (contentTest && !entry.IsFolder())
        return contentTest(entry, folder);
    return true;
}
