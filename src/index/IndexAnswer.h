#pragma once
// A search that takes folder listings from the index of names. The walk stays the walk: it
// comes to each folder in its order and asks here first; a folder the index holds and that is
// provably unchanged since it was listed (same device, inode and status-change time, and a
// listing begun clearly after that time) is listed from the index, everything else is read
// from the disk as without an index. A name that is created, removed or renamed changes its
// folder's status-change time, so a listing from the index has exactly the names a reading
// would give; sizes, times and contents are never taken from the index but read from the
// file system for every entry that reaches a test that needs them.
#include "index/NameIndex.h"

#include <QByteArray>
#include <atomic>
#include <memory>
#include <vector>

class TDirListing;
class TMaskList;

class TIndexAnswer {
public:
    // starts: the start folders of the run as queued (exact bytes, ending with "/").
    // fileNames: the name field of the run; a file whose name cannot pass it is left out of a
    // listing from the index at once (folders and links always stay: the walk needs them).
    TIndexAnswer(std::shared_ptr<const TNameIndex> index, const std::vector<QByteArray> &starts,
                 const QString &fileNames);
    ~TIndexAnswer();

    // Lists the folder from the index when it may; false to read it from the disk. base is the
    // length of the start folder the folder lies below. Safe to call from several threads.
    bool Open(TDirListing &listing, const QByteArray &folder, qsizetype base) const;

    // How many folders were listed from the index so far.
    qint64 FoldersAnswered() const { return m_answered.load(std::memory_order_relaxed); }
    const TNameIndex &Index() const { return *m_index; }

private:
    struct TStart {
        QByteArray queued;
        QByteArray key; // as the index keys it; empty when the index does not cover it
    };
    std::shared_ptr<const TNameIndex> m_index;
    std::vector<TStart> m_starts;
    // The literal every name of the name field must hold (ASCII, folded to lower case), when
    // each mask has one: names without it are no candidates.
    std::vector<QByteArray> m_literals;
    mutable std::atomic<qint64> m_answered{0};
};

// The literal a name mask needs in any name it fits: the longest run of plain ASCII characters
// outside sets, lower case; empty when there is none worth scanning for.
QByteArray RequiredLiteralOfMask(const QString &mask);
// Whether name holds literal (lower-case ASCII), ASCII letters compared without case.
bool ContainsFolded(QByteArrayView name, QByteArrayView literal);
