/*
 * Turns the panel's criteria into numbers once in the constructor, then tests each listed entry or
 * archive member in Passes, asking for size and time only through callables that run when a limit
 * needs them. EntryMatches adds the content step for files; ArchiveMembers feeds each member of an
 * archive through MemberMatches before handing it to the caller's hit.
 */
#include "search/EntryTest.h"

#include "documents/DocumentSearch.h"
#include "platform/DirListing.h"

#include <QDateTime>
#include <QTime>
#include <limits>

namespace {
bool ReadInt64(const QString &text, qint64 &value)
{
    bool ok = false;
    // Base 10 only, so "0x10" fails; value is left untouched on failure, which lets the callers
    // supply their own fallback.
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
    // An unreadable lower limit becomes 0, which lets every size pass.
    return ReadInt64(text, v) ? v : 0;
}

qint64 SizeLimitTo(const QString &text)
{
    qint64 v = 0;
    // An unreadable upper limit becomes the largest qint64, so it never rejects a file.
    return ReadInt64(text, v) ? v : std::numeric_limits<qint64>::max();
}

TEntryTest::TEntryTest(const TEntryCriteria &c)
    : m_masks(c.fileNames), m_exclude(c.excludeNames)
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
    m_changedAfterMs = c.changedAfterMs;
    m_changedBeforeMs = c.changedBeforeMs;
}

template <class TSize, class TTime>
bool TEntryTest::Passes(QByteArrayView name, TSize &&size, TTime &&mtimeMs)
{
    if (!m_masks.MatchesEverything() && !m_masks.Matches(name))
        return false;
    if (Excluded(name))
        return false;
    // size() and mtimeMs() are callables, so a listing is asked only when a limit is ticked and
    // the name already passed.
    if (m_sizeFromOn && size() < m_sizeFrom)
        return false;
    if (m_sizeToOn && size() > m_sizeTo)
        return false;
    if (m_dateFromOn && mtimeMs() < m_dateFromMs)
        return false;
    // A ticked empty "Datum bis" rejects before mtimeMs() is asked.
    if (m_dateToOn && (m_dateToEmpty || mtimeMs() > m_dateToMs))
        return false;
    // The lower instant is inclusive, the upper one exclusive.
    if (m_changedAfterMs && mtimeMs() < *m_changedAfterMs)
        return false;
    if (m_changedBeforeMs && mtimeMs() >= *m_changedBeforeMs)
        return false;
    return true;
}

bool TEntryTest::EntryMatches(TDirListing &entry, const QByteArray &folder)
{
    if (!Passes(entry.Name(), [&] { return entry.Size(); }, [&] { return entry.MTimeMs(); }))
        return false;
    // Folders pass without the content test.
    if (contentTest && !entry.IsFolder())
        return contentTest(entry, folder);
    return true;
}

bool TEntryTest::MemberMatches(const TMemberEntry &member)
{
    if (!Passes(member.name, [&] { return member.size; }, [&] { return member.mtimeMs; }))
        return false;
    return !memberContentTest || memberContentTest(member);
}

bool TEntryTest::ArchiveMembers(TDirListing &entry, const QByteArray &folder,
                                const std::function<bool(const TMemberEntry &member)> &hit)
{
    // True here means the walk simply goes on: no archive is opened.
    if (!openArchives || entry.IsFolder())
        return true;
    const TDocumentKind kind = DocumentKindOfName(entry.Name());
    if (!IsArchiveKind(kind))
        return true;
    QByteArray path;
    path.reserve(folder.size() + entry.Name().size());
    path.append(folder).append(entry.Name());
    const QByteArray name = entry.Name().toByteArray();
    return WalkArchiveMembers(kind, entry.DirFd(), name.constData(), path, entry.MTimeMs(), limits,
                              [&](const TMemberEntry &member) { return !MemberMatches(member) || hit(member); });
}
