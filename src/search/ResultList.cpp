#include "search/ResultList.h"

#include "support/Globals.h"

#include <QDateTime>
#include <algorithm>
#include <numeric>

TResultList::TResultList(QObject *parent) : QAbstractTableModel(parent) {}

void TResultList::AddResultEntry(const QByteArray &name, const QByteArray &folder, bool isFolder, qint64 mtimeMs,
                                 qint64 size)
{
    ResultEntry e;
    e.nativeName = name;
    if (folder != m_lastFolderBytes || m_lastFolderText.isNull()) {
        m_lastFolderBytes = folder;
        m_lastFolderText = QString::fromUtf8(folder);
    }
    e.nativeFolder = m_lastFolderBytes;
    e.folder = m_lastFolderText;
    e.caption = QString::fromUtf8(name);
    if (isFolder) {
        e.typeText = QStringLiteral("Dateiordner");
    } else {
        e.sizeKB = SizeInKB(size);
        e.sizeText = GroupDigits(e.sizeKB) + QStringLiteral(" KB");
        e.typeText = FileTypeName(e.folder + e.caption);
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(mtimeMs, Qt::LocalTime);
    e.timeText = DateTimeText(local);
    e.timeKey = WallClockSecondsKey(local);
    AppendEntry(std::move(e));
}

void TResultList::AppendEntry(ResultEntry entry)
{
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back(std::move(entry));
    endInsertRows();
}

void TResultList::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_lastFolderBytes.clear();
    m_lastFolderText = QString();
    endResetModel();
}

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
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
        return LVFilesCompare(m_rows[size_t(l)], m_rows[size_t(r)], column, direction) < 0;
    });
    std::vector<ResultEntry> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRowOf(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newRowOf[size_t(order[i])] = int(i);
        sorted.push_back(std::move(m_rows[size_t(order[i])]));
    }
    m_rows = std::move(sorted);
    const QModelIndexList oldIndexes = persistentIndexList();
    QModelIndexList newIndexes;
    newIndexes.reserve(oldIndexes.size());
    for (const QModelIndex &idx : oldIndexes)
        newIndexes.append(index(newRowOf[size_t(idx.row())], idx.column()));
    changePersistentIndexList(oldIndexes, newIndexes);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString TResultList::ColumnText(const ResultEntry &entry, int column)
{
    switch (column) {
    case colName: return entry.caption;
    case colFolder: return entry.folder;
    case colSize: return entry.sizeText;
    case colType: return entry.typeText;
    case colDate: return entry.timeText;
    default: return QString();
    }
}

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
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return ColumnText(m_rows[size_t(index.row())], index.column());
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
