/*
 * Turns raw search hits into the rows of a Qt table model and sorts them by any column. TRowTexts
 * makes each row's shown texts and sort keys from name and folder bytes, modification time and
 * size, caching folder texts, type names, size texts, dates, times and local offsets. Rows enter
 * through AddResultEntry, AppendEntries or AppendEntry, all via StoreRow, which keeps
 * m_captionKeys in storage order beside m_rows. Sort never moves rows: it writes m_order, the
 * storage index of each shown position, and an empty m_order means shown order is storage order.
 * Clear drops rows, order, keys and the text caches together.
 */
#include "search/ResultList.h"

#include "support/BulkBuffer.h"
#include "support/Globals.h"

#include <QDateTime>
#include <climits>
#include <cstdio>
#include <algorithm>
#include <numeric>
#include <thread>

TResultList::TResultList(QObject *parent) : QAbstractTableModel(parent) {}

namespace {
// Size texts below this many KB are cached in m_smallSizes, one slot per KB value.
constexpr qint64 kSmallSizes = 4096;
constexpr size_t kParallelSortRows = 32768;
// The recent-times cache is indexed with timeKey & (kRecentTimes - 1), which only works as a
// modulo for a power of two.
constexpr size_t kRecentTimes = 4096; // a power of two
constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kJulianDayOfEpoch = 2440588;
// Local times are made by hand between these (1971 to 2099); outside, the plain way.
constexpr qint64 kFastFromMs = 31536000000LL;
constexpr qint64 kFastToMs = 4102444800000LL;

// Marks a day with a change of the local offset in it.
constexpr qint64 kOffsetVaries = LLONG_MIN;

// Rounds toward minus infinity, not toward zero as / does: FloorDiv(-1, 86400) is 0 - 1 = -1, so a
// time just before the epoch falls on day -1, not day 0.
qint64 FloorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
} // namespace

// Packs the first 16 UTF-16 units, a-z upper-cased, into two big-endian words, so comparing (high,
// low) as integers compares those bytes in order. Unused bytes stay 0, so a prefix sorts first:
// "ab" gives high 0x4142000000000000 and low 0.
void TextSortKey(QStringView text, quint64 &high, quint64 &low)
{
    unsigned char bytes[16] = {};
    for (qsizetype i = 0; i < 16 && i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        // Every unit from 0x7F on becomes 0x7F and ends the key, so all texts that differ only
        // from there on tie and are left to the full comparison in Sort.
        if (c >= 0x7F) {
            bytes[i] = 0x7F;
            break;
        }
        if (c >= u'a' && c <= u'z')
            c -= 32;
        bytes[i] = static_cast<unsigned char>(c);
    }
    high = low = 0;
    for (int i = 0; i < 8; ++i) {
        high = (high << 8) | bytes[i];
        low = (low << 8) | bytes[8 + i];
    }
}

// Builds a row with no caches: each call converts the folder and formats the time through a
// QDateTime, unlike Make.
ResultEntry TRowTexts::MakePlain(const QByteArray &name, const QByteArray &folder, bool isFolder, qint64 mtimeMs,
                                 qint64 size)
{
    ResultEntry e;
    e.nativeName = name;
    e.nativeFolder = folder;
    e.folder = QString::fromUtf8(folder);
    e.caption = QString::fromUtf8(name);
    TextSortKey(e.caption, e.captionKeyHigh, e.captionKeyLow);
    if (isFolder) {
        e.typeText = QStringLiteral("Dateiordner");
    } else {
        e.size = size;
        // A member whose archive does not record its size shows none, not "0 KB"; it sorts
        // before the smallest known size.
        e.sizeKB = size < 0 ? -1 : SizeInKB(size);
        if (size >= 0)
            e.sizeText = GroupDigits(e.sizeKB) + QStringLiteral(" KB");
        e.typeText = FileTypeName(e.folder + e.caption);
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(mtimeMs, Qt::LocalTime);
    e.timeText = DateTimeText(local);
    e.timeKey = WallClockSecondsKey(local);
    return e;
}

// The locale's separator and formats are read once per TRowTexts; Clear discards the object, so
// the next run reads them again.
TRowTexts::TRowTexts()
    : m_groupSeparator(m_locale.groupSeparator()), m_dateFormat(ShortDateFormat()), m_timeFormat(LongTimeFormat())
{
}

ResultEntry TRowTexts::Make(const QByteArray &name, const QByteArray &folder, bool isFolder, qint64 mtimeMs,
                            qint64 size)
{
    ResultEntry e;
    e.nativeName = name;
    // Consecutive hits from one folder share one converted QString and one byte copy instead of
    // converting the folder per row.
    if (folder != m_lastFolderBytes || m_lastFolderText.isNull()) {
        m_lastFolderBytes = folder;
        m_lastFolderText = QString::fromUtf8(folder);
    }
    e.nativeFolder = m_lastFolderBytes;
    e.folder = m_lastFolderText;
    e.caption = QString::fromUtf8(name);
    TextSortKey(e.caption, e.captionKeyHigh, e.captionKeyLow);
    if (isFolder) {
        e.typeText = QStringLiteral("Dateiordner");
    } else {
        e.size = size;
        e.sizeKB = size < 0 ? -1 : SizeInKB(size);
        if (size >= 0)
            e.sizeText = SizeText(e.sizeKB);
        e.typeText = TypeText(name, e.caption);
    }
    SetTime(e, mtimeMs);
    return e;
}

QString TRowTexts::SizeText(qint64 kb)
{
    // Small sizes are formatted once each, in a table allocated on first use.
    if (kb >= 0 && kb < kSmallSizes) {
        if (m_smallSizes.empty())
            m_smallSizes.resize(size_t(kSmallSizes));
        QString &text = m_smallSizes[size_t(kb)];
        if (text.isNull())
            text = GroupDigits(kb) + QStringLiteral(" KB");
        return text;
    }
    // Grouped by hand into one buffer: the locale's separator is read once per run.
    char digits[24];
    // Larger values are grouped by hand: for kb 1234567, n is 7 and a separator goes before digits
    // 1 and 4, since (7 - i) % 3 is 0 there, giving 1,234,567 KB with a comma separator.
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(kb));
    QString text;
    text.reserve(n + n / 3 * m_groupSeparator.size() + 3);
    // start keeps a separator from following a leading minus sign.
    const int start = digits[0] == '-' ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        if (i > start && (n - i) % 3 == 0)
            text += m_groupSeparator;
        text += QLatin1Char(digits[i]);
    }
    text += QLatin1String(" KB");
    return text;
}

// Caches the type text by the extension bytes from the last dot on, so "a.txt" and "b.txt" ask
// FileTypeName once; names without a dot are never cached.
QString TRowTexts::TypeText(QByteArrayView name, const QString &caption)
{
    // The type name depends on the extension alone, except for a name without a dot, whose
    // fallback text names the whole path.
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0)
        return FileTypeName(m_lastFolderText + caption);
    const QByteArray ext = name.sliced(dot).toByteArray();
    const auto it = m_types.constFind(ext);
    if (it != m_types.constEnd())
        return *it;
    const QString type = FileTypeName(m_lastFolderText + caption);
    m_types.insert(ext, type);
    return type;
}

// m_offsetDay and m_offset let consecutive hits on the same UTC day skip even the map lookup;
// kOffsetVaries is LLONG_MIN, which no real offset can equal.
qint64 TRowTexts::LocalOffsetSeconds(qint64 utcSeconds)
{
    // The offset of local time is looked up once per day of UTC (each lookup asks the C
    // library, which looks at the zone file each time); a day with a change of offset inside
    // it (its ends differ) is looked up second by second.
    const qint64 day = FloorDiv(utcSeconds, kSecondsPerDay);
    if (day != m_offsetDay) {
        auto it = m_offsets.constFind(day);
        if (it == m_offsets.constEnd()) {
            const int atStart = QDateTime::fromSecsSinceEpoch(day * kSecondsPerDay, Qt::LocalTime).offsetFromUtc();
            const int atEnd =
                QDateTime::fromSecsSinceEpoch(day * kSecondsPerDay + kSecondsPerDay - 1, Qt::LocalTime).offsetFromUtc();
            it = m_offsets.insert(day, atStart == atEnd ? atStart : kOffsetVaries);
        }
        m_offsetDay = day;
        m_offset = *it;
    }
    if (m_offset == kOffsetVaries)
        return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime).offsetFromUtc();
    return m_offset;
}

// Builds the local time by arithmetic: with utcSeconds 1000000000 and an offset of 7200,
// localSeconds is 1000007200, day is 11574 and second is 13600, shown as 03:46:40.
void TRowTexts::SetTime(ResultEntry &e, qint64 mtimeMs)
{
    if (mtimeMs < kFastFromMs || mtimeMs >= kFastToMs) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(mtimeMs, Qt::LocalTime);
        e.timeText = DateTimeText(local);
        e.timeKey = WallClockSecondsKey(local);
        return;
    }
    const qint64 utcSeconds = FloorDiv(mtimeMs, 1000);
    const qint64 localSeconds = utcSeconds + LocalOffsetSeconds(utcSeconds);
    const qint64 day = FloorDiv(localSeconds, kSecondsPerDay);
    const qint64 second = localSeconds - day * kSecondsPerDay;
    // timeKey counts local wall-clock seconds from Julian day 0, so sorting by it sorts by local
    // time.
    e.timeKey = (day + kJulianDayOfEpoch) * kSecondsPerDay + second;
    // One formatted date per local day, made on first use.
    QString &date = m_dates[day];
    if (date.isNull())
        date = m_locale.toString(QDate::fromJulianDay(day + kJulianDayOfEpoch), m_dateFormat);
    // The date alone at exactly midnight (to the millisecond).
    if (second == 0 && mtimeMs % 1000 == 0) {
        e.timeText = date;
        return;
    }
    if (m_recentTimes.empty())
        m_recentTimes.resize(kRecentTimes);
    // A direct-mapped cache: hits in the same second reuse the joined text, and a colliding key
    // simply overwrites the slot.
    TRecentTime &recent = m_recentTimes[size_t(e.timeKey) & (kRecentTimes - 1)];
    if (recent.key == e.timeKey) {
        e.timeText = recent.text;
        return;
    }
    // One slot per second of the day, each formatted only when first needed.
    if (m_times.empty())
        m_times.resize(size_t(kSecondsPerDay));
    QString &time = m_times[size_t(second)];
    if (time.isNull())
        time = m_locale.toString(QTime::fromMSecsSinceStartOfDay(int(second * 1000)), m_timeFormat);
    e.timeText.reserve(date.size() + 1 + time.size());
    e.timeText.append(date).append(QLatin1Char(' ')).append(time);
    recent.key = e.timeKey;
    recent.text = e.timeText;
}

void TResultList::AddResultEntry(const QByteArray &name, const QByteArray &folder, bool isFolder, qint64 mtimeMs,
                                 qint64 size)
{
    // Made on the first row after construction or Clear.
    if (!m_texts)
        m_texts = std::make_unique<TRowTexts>();
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    StoreRow(m_texts->Make(name, folder, isFolder, mtimeMs, size));
    endInsertRows();
}

// A row stored after a sort is appended at the end of the shown order; the list is not re-sorted.
void TResultList::StoreRow(ResultEntry &&entry)
{
    if (!m_order.empty())
        m_order.push_back(int(m_rows.size()));
    m_captionKeys.push_back({entry.captionKeyHigh, entry.captionKeyLow});
    m_rows.emplace_back(std::move(entry));
}

// The entries must already carry their caption keys (Make and MakePlain set them); only
// AppendEntry recomputes them.
void TResultList::AppendEntries(std::vector<ResultEntry> &&entries)
{
    if (entries.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(entries.size()) - 1);
    for (ResultEntry &e : entries)
        StoreRow(std::move(e));
    endInsertRows();
}

void TResultList::AppendEntry(ResultEntry entry)
{
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    TextSortKey(entry.caption, entry.captionKeyHigh, entry.captionKeyLow);
    StoreRow(std::move(entry));
    endInsertRows();
}

void TResultList::Clear()
{
    beginResetModel();
    m_rows = QList<ResultEntry>();
    m_order = {};
    m_captionKeys = QList<TCaptionKey>();
    m_texts.reset(); // the locale may have changed
    endResetModel();
}

// Descending is done by swapping the operands, so the result stays a plain three-way comparison.
int TResultList::LVFilesCompare(const ResultEntry &x, const ResultEntry &y, int column, TSortDirection direction)
{
    const ResultEntry &a = direction == sdAscending ? x : y;
    const ResultEntry &b = direction == sdAscending ? y : x;
    switch (column) {
    case colName: return CompareTextAsciiFolded(a.caption, b.caption);
    case colFolder: return CompareTextAsciiFolded(a.folder, b.folder);
    case colSize: return a.sizeKB < b.sizeKB ? -1 : (a.sizeKB > b.sizeKB ? 1 : 0);
    case colType: return CompareTextAsciiFolded(a.typeText, b.typeText);
    case colDate: return a.timeKey < b.timeKey ? -1 : (a.timeKey > b.timeKey ? 1 : 0);
    default: return 0;
    }
}

void TResultList::Sort(int column, TSortDirection direction)
{
    if (m_rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each row gets a 128-bit key that orders like the full comparison or ties: the number
    // itself for size and date, the first sixteen code units (a-z folded) for the texts. The
    // sort runs over the keys, close together in memory, and compares the rows themselves
    // only on a tie. Rows that compare equal keep the order shown (the position breaks the
    // tie), so the result is exactly the stable sort by LVFilesCompare.
    struct TKeyed {
        quint64 high;
        quint64 low;
        int row;
    };
    // keyed[i].row is shown position i; captionKeys are in storage order, so m_order maps the
    // position to the storage index.
    const TRowsView rowsBefore = Entries();
    const size_t n = rowsBefore.size();
    TBulkBuffer<TKeyed> keyed(n);
    const TCaptionKey *const captionKeys = m_captionKeys.constData();
    for (size_t i = 0; i < n; ++i) {
        const ResultEntry &e = rowsBefore[i];
        TKeyed &k = keyed[i];
        k = {0, 0, int(i)};
        if (column == colName) {
            const TCaptionKey &key = captionKeys[m_order.empty() ? i : size_t(m_order[i])];
            k.high = key.high;
            k.low = key.low;
        } else if (column == colFolder || column == colType) {
            TextSortKey(column == colFolder ? e.folder : e.typeText, k.high, k.low);
        } else if (column == colSize || column == colDate) {
            // Signed numbers mapped to unsigned ones in the same order.
            k.high = quint64(column == colSize ? e.sizeKB : e.timeKey) ^ (quint64(1) << 63);
        }
    }
    // For size and date the key holds the whole value, so a key tie means the rows are equal and
    // the full comparison is skipped.
    const bool numeric = column == colSize || column == colDate;
    const auto before = [&](const TKeyed &l, const TKeyed &r) {
        const TKeyed &a = direction == sdAscending ? l : r;
        const TKeyed &b = direction == sdAscending ? r : l;
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        if (!numeric) {
            const int c = LVFilesCompare(rowsBefore[size_t(l.row)], rowsBefore[size_t(r.row)], column, direction);
            if (c != 0)
                return c < 0;
        }
        // The position uses the unswapped l and r, so equal rows keep their shown order in both
        // directions.
        return l.row < r.row;
    };
    // The order is total, so a plain sort needs no room of its own. A long list is sorted in
    // two halves at once, then merged.
    const TKeyed *sorted = keyed.data();
    TBulkBuffer<TKeyed> merged;
    // Each thread sorts its own half, and std::merge prefers the first half on ties, though the
    // total order leaves no ties.
    if (n >= kParallelSortRows && std::thread::hardware_concurrency() > 1) {
        TKeyed *const middle = keyed.data() + n / 2;
        std::thread firstHalf([&] { std::sort(keyed.data(), middle, before); });
        std::sort(middle, keyed.data() + n, before);
        firstHalf.join();
        merged.Resize(n);
        std::merge(keyed.data(), middle, middle, keyed.data() + n, merged.data(), before);
        sorted = merged.data();
    } else {
        std::sort(keyed.begin(), keyed.end(), before);
    }
    // order[i] is the storage index of the row now shown at position i.
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t shown = size_t(sorted[i].row);
        order[i] = m_order.empty() ? int(shown) : m_order[shown];
    }
    // Held indexes (the selection) follow their rows.
    const QModelIndexList oldIndexes = persistentIndexList();
    if (!oldIndexes.isEmpty()) {
        // Maps each old shown row to its new shown row, for moving the held indexes.
        std::vector<int> newRowOf(n);
        for (size_t i = 0; i < n; ++i)
            newRowOf[size_t(sorted[i].row)] = int(i);
        QModelIndexList newIndexes;
        newIndexes.reserve(oldIndexes.size());
        for (const QModelIndex &idx : oldIndexes)
            newIndexes.append(index(newRowOf[size_t(idx.row())], idx.column()));
        changePersistentIndexList(oldIndexes, newIndexes);
    }
    m_order = std::move(order);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const QString &TResultList::ColumnTextRef(const ResultEntry &entry, int column)
{
    // A static empty string lets an unknown column still return a reference.
    static const QString none;
    switch (column) {
    case colName: return entry.caption;
    case colFolder: return entry.folder;
    case colSize: return entry.sizeText;
    case colType: return entry.typeText;
    case colDate: return entry.timeText;
    default: return none;
    }
}

QString TResultList::ColumnText(const ResultEntry &entry, int column) { return ColumnTextRef(entry, column); }

QString TResultList::HeaderText(int column)
{
    switch (column) {
    case colName: return QStringLiteral("Name");
    case colFolder: return QStringLiteral("Verzeichnis");
    case colSize: return QStringLiteral("Größe");
    case colType: return QStringLiteral("Typ");
    case colDate: return QStringLiteral("Datum");
    default: return QString();
    }
}

int TResultList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TResultList::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : colCount; }

Qt::ItemFlags TResultList::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QVariant TResultList::data(const QModelIndex &index, int role) const
{
    // Rows are read through Entry, which maps the shown row to a stored one.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return ColumnText(Entry(index.row()), index.column());
    // Only the size column is right-aligned.
    if (role == Qt::TextAlignmentRole)
        return index.column() == colSize ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

QVariant TResultList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return HeaderText(section);
    if (role == Qt::TextAlignmentRole)
        return section == colSize ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}
