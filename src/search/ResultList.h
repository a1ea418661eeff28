#pragma once
// The result list: one row per hit, its five column texts and the sort by any column.
// A row keeps next to its texts the exact bytes of its path and sort keys derived from its
// texts, so sorting and every later action see exactly what the texts say.
#include "documents/EntryLocation.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QLocale>
#include <climits>
#include <QString>
#include <memory>
#include <span>
#include <vector>

enum TSortDirection { sdAscending = 0, sdDescending = 1 };

struct ResultEntry {
    QString caption;  // name without folder
    QString folder;   // folder text, ending with "/"
    QString sizeText; // "1.234 KB"; empty for folders
    QString typeText; // FileTypeName, or "Dateiordner"
    QString timeText; // modification time as text
    QByteArray nativeFolder; // exact bytes of the folder, ending with "/"
    QByteArray nativeName;   // exact bytes of the name
    qint64 sizeKB = 0;       // the number the size text shows
    qint64 size = 0;         // the size in bytes (0 for folders), for what leaves the list as numbers
    qint64 timeKey = 0;      // the wall-clock time the date text shows, to the second
    // The sort key of the caption (TextSortKey), made with the row where its text is at hand:
    // the final sort of a million rows then reads no text unless two keys tie.
    quint64 captionKeyHigh = 0;
    quint64 captionKeyLow = 0;
    // A member of an archive: where it lives (its folder and name above only show it). Null
    // for an entry on disk, which lives at its folder and name.
    std::shared_ptr<const TEntryLocation> member;

    bool IsFolder() const { return sizeText.isEmpty(); }
    bool IsOnDisk() const { return !member; }
    QString FullPath() const { return folder + caption; }
    // The path as shown, exact bytes (a member in the archive notation).
    QByteArray NativePath() const { return nativeFolder + nativeName; }
    // Where the row's entry lives, for everything that reads or opens it.
    TEntryLocation Location() const { return member ? *member : TEntryLocation{nativeFolder, nativeName, {}}; }
};

// The first sixteen code units of a text as a 128-bit number that orders like the list's text
// comparison or ties: a-z folded to A-Z, every unit from 0x7F up as 0x7F with nothing after
// it (the full comparison decides there), the end as zeros.
void TextSortKey(QStringView text, quint64 &high, quint64 &low);

// Rows are moved in memory as they are: every member is. The list then grows by
// reallocation, which for a million rows moves page mappings instead of copying and touching
// hundreds of megabytes again.
Q_DECLARE_TYPEINFO(ResultEntry, Q_RELOCATABLE_TYPE);

// Makes the rows of one run: the same texts as the plain formatting (the size grouped, the
// type name of the system's database, the date in the locale's formats), with what repeats
// made once: the folder text per folder, the type name per extension, the size text per
// kilobyte count, the date text per local day and the time text per second of the day. One
// maker serves one thread; it reads the locale when it is made.
class TRowTexts {
public:
    TRowTexts();
    ResultEntry Make(const QByteArray &name, const QByteArray &folder, bool isFolder, qint64 mtimeMs, qint64 size);

    // The plain formatting of the texts, for comparison.
    static ResultEntry MakePlain(const QByteArray &name, const QByteArray &folder, bool isFolder, qint64 mtimeMs,
                                 qint64 size);

private:
    QString SizeText(qint64 kb);
    QString TypeText(QByteArrayView name, const QString &caption);
    void SetTime(ResultEntry &e, qint64 mtimeMs);
    qint64 LocalOffsetSeconds(qint64 utcSeconds);

    QLocale m_locale;
    QString m_groupSeparator;
    QString m_dateFormat;
    QString m_timeFormat;
    QByteArray m_lastFolderBytes;
    QString m_lastFolderText;
    std::vector<QString> m_smallSizes;     // by kilobyte count, for the common small sizes
    QHash<QByteArray, QString> m_types;    // by extension bytes (from the last dot)
    QHash<qint64, QString> m_dates;        // by local day
    std::vector<QString> m_times;          // by second of the day
    // The whole text of recent times, by their wall-clock second: files of one copy, unpacking
    // or installation share their time, and then their rows share one text.
    struct TRecentTime {
        qint64 key = LLONG_MIN;
        QString text;
    };
    std::vector<TRecentTime> m_recentTimes;
    QHash<qint64, qint64> m_offsets;       // local offset by day of UTC
    qint64 m_offsetDay = LLONG_MIN;        // the day of the last lookup
    qint64 m_offset = 0;
};

// The rows of a list in the order they are shown: the rows as they were added, read through
// the order of the last sort (none: as added).
class TRowsView {
public:
    TRowsView() = default;
    TRowsView(std::span<const ResultEntry> rows, std::span<const int> order = {}) : m_rows(rows), m_order(order) {}
    TRowsView(const std::vector<ResultEntry> &rows) : m_rows(rows) {}

    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const ResultEntry &operator[](size_t i) const { return m_order.empty() ? m_rows[i] : m_rows[size_t(m_order[i])]; }

    class iterator {
    public:
        using value_type = ResultEntry;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const TRowsView *view, size_t i) : m_view(view), m_i(i) {}
        const ResultEntry &operator*() const { return (*m_view)[m_i]; }
        const ResultEntry *operator->() const { return &(*m_view)[m_i]; }
        iterator &operator++() { ++m_i; return *this; }
        iterator operator++(int) { iterator before = *this; ++m_i; return before; }
        bool operator==(const iterator &other) const { return m_i == other.m_i; }

    private:
        const TRowsView *m_view = nullptr;
        size_t m_i = 0;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    std::span<const ResultEntry> m_rows;
    std::span<const int> m_order;
};

class TResultList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { colName = 0, colFolder = 1, colSize = 2, colType = 3, colDate = 4, colCount = 5 };

    explicit TResultList(QObject *parent = nullptr);

    // Appends one row. Name and folder are the entry's bytes; mtimeMs is UTC milliseconds.
    // member: where a member of an archive lives (null for an entry on disk).
    void AddResultEntry(const QByteArray &name, const QByteArray &folder, bool isFolder, qint64 mtimeMs,
                        qint64 size, std::shared_ptr<const TEntryLocation> member = nullptr);
    // Appends a row made elsewhere (tests, loading); its caption's sort key is made here.
    void AppendEntry(ResultEntry entry);
    // Appends rows made by a TRowTexts (with their sort keys) in one insertion.
    void AppendEntries(std::vector<ResultEntry> &&entries);
    // Removes every row in one reset, so a view repaints once.
    void Clear();

    // Sorts by the column and direction; persistent indexes (the selection) follow their rows.
    void Sort(int column, TSortDirection direction);

    // The list's comparison of two rows: negative, zero or positive.
    static int LVFilesCompare(const ResultEntry &x, const ResultEntry &y, int column, TSortDirection direction);

    int Count() const { return int(m_rows.size()); }
    const ResultEntry &Entry(int row) const { return m_order.empty() ? m_rows[row] : m_rows[m_order[size_t(row)]]; }
    // Every row in the order they were added, for what does not depend on the order.
    std::span<const ResultEntry> EntriesAsAdded() const { return {m_rows.constData(), size_t(m_rows.size())}; }
    // Every row in the order shown.
    TRowsView Entries() const { return {{m_rows.constData(), size_t(m_rows.size())}, m_order}; }

    // The column texts of a row, by column index.
    static QString ColumnText(const ResultEntry &entry, int column);
    // The same without a copy (a shared empty text for an unknown column).
    static const QString &ColumnTextRef(const ResultEntry &entry, int column);
    static QString HeaderText(int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Rows can be dragged out as files; they are never edited in place.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // Adds a row whose caption key is made, inside an insertion the caller announces.
    void StoreRow(ResultEntry &&entry);

    // The rows stay where they were added; a sort orders only their numbers. Moving a
    // million rows of several texts each into a new order costs more than the sort itself.
    QList<ResultEntry> m_rows;
    std::vector<int> m_order; // shown row -> row in m_rows; empty: as added
    // The captions' sort keys by row in m_rows, copied while each row is at hand: the sort by
    // name then reads them close together instead of every row anew.
    struct TCaptionKey {
        quint64 high;
        quint64 low;
    };
    QList<TCaptionKey> m_captionKeys;
    std::unique_ptr<TRowTexts> m_texts; // made at the first row after a Clear
};
