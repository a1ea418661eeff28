/*
 * Answers folder listings from the name index in place of a disk read, but only when the index
 * provably still holds the folder's names. The constructor resolves each queued start folder to
 * the key the index uses and derives, from the name field's masks, the ASCII literals a file name
 * must contain. Open then finds the start the folder lies below and builds its index key. It
 * compares the stored device, inode and status-change time with a fresh stat and hands the
 * filtered entries to the listing. The literal filter only drops files: folders, links and entries
 * of unknown type always pass, so the walk can still descend.
 */
#include "index/IndexAnswer.h"

#include "index/IndexBuild.h"
#include "platform/DirListing.h"
#include "search/Masks.h"

#include <climits>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

// Keeps the longest run of plain characters. For "*Report?v2*.txt" the runs are "report", "v2" and
// ".txt", and "report" wins with 6 bytes against 4.
QByteArray RequiredLiteralOfMask(const QString &mask)
{
    QByteArray best, run;
    const auto endRun = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const char16_t c = mask[i].unicode();
        // A set can stand for several characters, so it ends the run. For "[!]a]", j steps over
        // "!" and then over the first member "]", and stops at the second "]". A set that is never
        // closed takes the rest of the mask, and nothing after it counts.
        if (c == '[') {
            endRun();
            // A set: skip to its end (a "]" right after "[" or "[!" is its first member).
            qsizetype j = i + 1;
            if (j < mask.size() && mask[j] == QLatin1Char('!'))
                ++j;
            ++j;
            while (j < mask.size() && mask[j] != QLatin1Char(']'))
                ++j;
            i = j;
            continue;
        }
        // Only ASCII from space upward goes into the literal, because ContainsFolded compares
        // single bytes and folds only ASCII letters.
        if (c == '*' || c == '?' || c >= 0x80 || c < 0x20) {
            endRun();
            continue;
        }
        run.append(char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
    }
    endRun();
    return best;
}

// Assumes literal is already lower case; only the name's bytes are lowered. When the name is
// shorter than the literal, the loop never runs and the result is false.
bool ContainsFolded(QByteArrayView name, QByteArrayView literal)
{
    const qsizetype n = name.size(), m = literal.size();
    if (m == 0)
        return true;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
    const char first = literal[0];
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (lower(name[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < m && lower(name[i + k]) == literal[k])
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

TIndexAnswer::TIndexAnswer(std::shared_ptr<const TNameIndex> index, const std::vector<QByteArray> &starts,
                           const QString &fileNames)
    : m_index(std::move(index))
{
    // A start the index does not cover keeps an empty key, so Open sends every folder below it to
    // the disk.
    for (const QByteArray &start : starts) {
        TStart s{start, IndexKeyOfFolder(start)};
        if (!s.key.isEmpty() && !m_index->Covers(s.key))
            s.key.clear();
        m_starts.push_back(std::move(s));
    }
    // Only masks that are valid and all have a literal: an invalid mask must meet its first
    // name as it does in a walk, and a mask without a literal lets any name be a candidate.
    const TMaskList masks(fileNames);
    if (masks.MatchesEverything())
        return;
    std::vector<QByteArray> literals;
    for (const TNameMask &mask : masks.Masks()) {
        const QByteArray literal = RequiredLiteralOfMask(mask.Text());
        // Returning before the assignment below leaves m_literals empty, which Open reads as no
        // filtering at all.
        if (mask.ErrorPosition() != 0 || literal.isEmpty())
            return;
        literals.push_back(literal);
    }
    m_literals = std::move(literals);
}

TIndexAnswer::~TIndexAnswer() = default;

bool TIndexAnswer::Open(TDirListing &listing, const QByteArray &folder, qsizetype base) const
{
    const TStart *start = nullptr;
    // Matching on base as well as on the prefix picks the right start when the start folders nest.
    for (const TStart &s : m_starts)
        if (s.queued.size() == base && folder.startsWith(s.queued)) {
            start = &s;
            break;
        }
    if (!start || start->key.isEmpty() || folder.size() >= PATH_MAX)
        return false;
    QByteArray key;
    key.reserve(start->key.size() + folder.size() - base);
    // The start's index key plus the part of the folder below it. Queued "/home/u/link/" (base 13)
    // keyed "/data/u/", with folder "/home/u/link/src/", gives "/data/u/src/".
    key.append(start->key).append(QByteArrayView(folder).sliced(base));
    const TIndexFolder *f = m_index->FindFolder(key);
    if (!f || !(f->flags & ifTrusted))
        return false;
    struct stat st {};
    // stat follows links, like the walk's path. Any difference in device, inode or status-change
    // time means names may have changed since the listing, so the disk is read instead.
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || quint64(st.st_dev) != f->device ||
        quint64(st.st_ino) != f->inode || qint64(st.st_ctim.tv_sec) != f->ctimeSec ||
        quint32(st.st_ctim.tv_nsec) != f->ctimeNsec)
        return false;
    std::vector<TListedEntry> entries;
    entries.reserve(size_t(f->entryCount));
    for (quint64 i = f->firstEntry, end = f->firstEntry + f->entryCount; i < end; ++i) {
        const TIndexEntry &e = m_index->Entry(i);
        const QByteArrayView name = m_index->EntryName(e);
        if (!m_literals.empty() && e.type != DT_DIR && e.type != DT_LNK && e.type != DT_UNKNOWN) {
            bool candidate = false;
            for (const QByteArray &literal : m_literals)
                if (ContainsFolded(name, literal)) {
                    candidate = true;
                    break;
                }
            // A name with bytes beyond ASCII is matched as characters: the mask decides.
            if (!candidate)
                for (const char c : name)
                    if (quint8(c) >= 0x80) {
                        candidate = true;
                        break;
                    }
            if (!candidate)
                continue;
        }
        // Only index data goes into the listing; nothing here touches the disk for the entry.
        entries.push_back({m_index->EntryNameData(e), e.nameSize, e.type, e.inode});
    }
    listing.OpenListed(folder, std::move(entries));
    // Relaxed order is enough because the counter is only a tally that nothing else synchronises
    // on.
    m_answered.fetch_add(1, std::memory_order_relaxed);
    return true;
}
