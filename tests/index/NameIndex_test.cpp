// The index of names: its file is never trusted when torn, foreign or hostile; a search with it
// gives exactly the hits of a walk of the same folders at the same moment, also after the tree
// changed behind its back; an update that is killed mid-write leaves the old index usable.
#include "index/IndexAnswer.h"
#include "index/IndexBuild.h"
#include "index/NameIndex.h"
#include "search/Masks.h"
#include "search/RunSearch.h"
#include "support/Log.h"
#include "support/PathText.h"
#include "support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <random>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every hit with what a list shows of it: path, folder or size, time.
struct THitLines : TSearchSink {
    // One line per hit, in the order the sink received them, so comparing two runs checks which
    // entries were found, their order and what was shown for each.
    QList<QByteArray> lines;
    TSearchSummary summary;
    // Each hit becomes "path D mtime" for a folder or "path size mtime" for anything else; the
    // size and time come from the hit's entry, so a modified file changes its line even when its
    // path does not.
    bool Hit(const TSearchHit &hit) override
    {
        lines << hit.Path() + ' ' + (hit.isFolder ? QByteArray("D") : QByteArray::number(hit.entry.Size())) + ' ' +
                     QByteArray::number(hit.entry.MTimeMs());
        return true;
    }
    // The summary is kept so that Search can report how many folders were served from the index.
    void Finished(const TSearchSummary &s) override { summary = s; }
};

// What one search produced: its hit lines and the count of folders taken from the index, which
// stays 0 for a plain walk.
struct TRun {
    QList<QByteArray> lines;
    qint64 fromIndex = 0;
};

// A null index makes this a plain walk; given an index, the same criteria, locale encoding and
// thread count are used, so the two runs differ only in where the listings come from.
TRun Search(TSearchCriteria c, std::shared_ptr<const TNameIndex> index, int threads = 1)
{
    THitLines sink;
    RunSearch(c, TEncodingContext::FromLocale(), sink, threads, nullptr, 0, std::move(index));
    return {sink.lines, sink.summary.foldersFromIndex};
}

// The index's own folder in the test's tree, as $XDG_CACHE_HOME/zolvfind/ would be.
struct TIndexHome {
    // The cache folder lives in its own temporary tree, apart from the tree being searched.
    TempTree cache;
    QByteArray folder = cache.NativeRoot() + "zolvfind/";
    TIndexHome() { EXPECT_TRUE(EnsureIndexFolder(folder)); }
    // Adds root to the indexed folders, runs the update, then opens the index again from disk, so
    // callers test what was written and not what is in memory; the stats of that update are copied
    // out only when asked for.
    std::shared_ptr<const TNameIndex> Update(const QByteArray &root, TIndexBuildStats *stats = nullptr)
    {
        TIndexUpdate u;
        u.add = {root};
        const TIndexBuildStats s = UpdateIndexIn(folder, u);
        if (stats)
            *stats = s;
        return OpenIndexIn(folder);
    }
};

// Lets the folders' times fall behind the clock, so that a listing taken now is trusted.
void LetTimesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }


// Takes the path as raw bytes, so names that are not UTF-8 or that hold a newline reach the disk
// unchanged; the file is created empty, or left as it is if it already exists.
void Touch(const QByteArray &path) { ASSERT_EQ(::close(::open(path.constData(), O_CREAT | O_WRONLY, 0644)), 0); }

// A small tree with what a walk has to get right: hidden files, a name that is not UTF-8, a
// newline in a name, links to a file and to a folder, nested folders.
void FillTree(TempTree &t)
{
    t.File("Rechnung-2024.pdf", "1234");
    t.File(".versteckt/rechnung.txt", "x");
    t.File("a/b/c/alte rechnung.odt", "abc");
    t.File("a/notiz.txt", "rechnung im Inhalt");
    t.File("a/b/bild.png", QByteArray(100, 'p'));
    t.Folder("leer");
    t.Link("link-auf-datei", t.Path("a/notiz.txt"));
    t.Link("link-auf-ordner", t.Path("a/b"));
    // The two bytes after "rechnung-" make a name that is not valid UTF-8.
    Touch(t.NativeRoot() + "a/rechnung-" + QByteArray("\xe4\xff", 2) + ".txt");
    Touch(t.NativeRoot() + "zeilen\numbruch rechnung");
}

// The criteria a search compares under: names with a literal, every name, a size limit, a
// content text, no subfolders.
std::vector<std::pair<const char *, TSearchCriteria>> CriteriaFor(const QString &root)
{
    TSearchCriteria names;
    names.path = root;
    names.fileNames = QStringLiteral("*rechnung*");
    // Each set of criteria is copied from the one before, so "sized" and "content" also have no
    // name mask and include subfolders, and "flat" keeps the "*rechnung*" mask.
    TSearchCriteria all = names;
    all.fileNames.clear();
    TSearchCriteria sized = all;
    sized.sizeFromOn = true;
    sized.sizeFromText = QStringLiteral("3");
    TSearchCriteria content = all;
    content.term = QStringLiteral("rechnung");
    TSearchCriteria flat = names;
    flat.includeSubdirs = false;
    TSearchCriteria masks = all;
    // Three masks separated by ';': one differing from the names only in case, one with '?', one
    // with a bracket class.
    masks.fileNames = QStringLiteral("*.TXT;b?ld.*;[rR]*");
    return {{"names", names}, {"all", all}, {"sized", sized}, {"content", content}, {"flat", flat}, {"masks", masks}};
}

// For every set of criteria and for 1 and 3 threads, the indexed search must give exactly the
// walk's lines, order included; fromIndex is checked only when the index is meant to serve,
// because after a change the search may list the folders itself and must still agree.
void ExpectSameAsWalk(const QString &root, const std::shared_ptr<const TNameIndex> &index, const char *when,
                      bool expectIndexUsed)
{
    for (const auto &[name, c] : CriteriaFor(root)) {
        for (const int threads : {1, 3}) {
            const TRun walk = Search(c, nullptr, threads);
            const TRun indexed = Search(c, index, threads);
            EXPECT_EQ(indexed.lines, walk.lines) << when << ", " << name << ", threads " << threads;
            if (expectIndexUsed) {
                EXPECT_GT(indexed.fromIndex, 0) << when << ", " << name;
            }
        }
    }
}

} // namespace

TEST(NameIndex, SearchWithTheIndexEqualsTheWalkAsTheTreeChanges)
{
    TempTree t;
    FillTree(t);
    LetTimesSettle();
    TIndexHome home;
    TIndexBuildStats stats;
    std::shared_ptr<const TNameIndex> index = home.Update(t.NativeRoot(), &stats);
    ASSERT_TRUE(index);
    // On a first build every folder is read from disk, so the listed count equals the folder
    // count.
    EXPECT_EQ(stats.listed, stats.folders);
    ExpectSameAsWalk(t.Root(), index, "fresh", true);

    // Changes behind the index's back, one after the other, each compared at once.
    const QByteArray r = t.NativeRoot();
    // The changes pile up and the index is never updated in between, so every comparison runs
    // against an index that is increasingly out of date.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"create", [&] { t.File("a/b/neue rechnung.txt", "neu"); }},
        {"delete", [&] { ASSERT_EQ(::unlink((r + "Rechnung-2024.pdf").constData()), 0); }},
        {"rename", [&] { ASSERT_EQ(::rename((r + "a/notiz.txt").constData(), (r + "a/rechnung-notiz.txt").constData()), 0); }},
        {"move", [&] { ASSERT_EQ(::rename((r + "a/b/c/alte rechnung.odt").constData(), (r + "leer/alte rechnung.odt").constData()), 0); }},
        {"move folder", [&] { ASSERT_EQ(::rename((r + "a/b/c").constData(), (r + "c-verschoben").constData()), 0); }},
        {"modify", [&] { t.File(".versteckt/rechnung.txt", "viel mehr Inhalt als vorher"); }},
        {"link", [&] { t.Link("leer/rechnung-link", t.Path("a/b/bild.png")); }},
        {"non-UTF-8", [&] { Touch(r + "a/b/R" + QByteArray(1, '\xfc') + "chnung"); }},
        {"permissions", [&] { ASSERT_EQ(::chmod((r + "a/b").constData(), 0300), 0); }},
    };
    // The last change removes read permission from a/b (0300 keeps write and search); mode 0755 is
    // restored after the loop so that the rescan and the tree's cleanup can read it.
    for (const auto &[what, change] : changes) {
        change();
        ExpectSameAsWalk(t.Root(), index, what, false);
    }
    ::chmod((r + "a/b").constData(), 0755);

    // The rescan takes over the unchanged folders and reads the changed ones; the new index
    // serves the search again.
    LetTimesSettle();
    // reused above 0 shows unchanged folders were taken from the old index; listed above 0 shows
    // changed ones were read again.
    index = home.Update(t.NativeRoot(), &stats);
    ASSERT_TRUE(index);
    EXPECT_GT(stats.reused, 0);
    EXPECT_GT(stats.listed, 0);
    ExpectSameAsWalk(t.Root(), index, "after the rescan", true);
}

TEST(NameIndex, AFolderTheUserCannotReadIsNotIndexedAndStillReported)
{
    // root is not stopped by folder permissions, so the unreadable folder could not be made here.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    TempTree t;
    t.File("offen/rechnung.txt");
    t.File("zu/rechnung.txt");
    // Mode 0 leaves the folder unreadable for the update and for the search alike.
    ASSERT_EQ(::chmod((t.NativeRoot() + "zu").constData(), 0), 0);
    LetTimesSettle();
    TIndexHome home;
    const std::shared_ptr<const TNameIndex> index = home.Update(t.NativeRoot());
    ASSERT_TRUE(index);
    EXPECT_FALSE(index->FindFolder(t.NativeRoot() + "zu/"));
    QStringList logged;
    SetLogSink([&](const QString &line) { logged << line; });
    TSearchCriteria c;
    c.path = t.Root();
    const TRun run = Search(c, index);
    // The sink is reset and the mode restored before the walk, so only the indexed search's
    // messages are counted and the walk sees a readable folder.
    SetLogSink({});
    ::chmod((t.NativeRoot() + "zu").constData(), 0755);
    EXPECT_EQ(run.lines, Search(c, nullptr).lines);
    // The folder missing from the index is listed by the search itself, and its refusal is
    // reported exactly once.
    EXPECT_EQ(logged.filter(QStringLiteral("Keine Berechtigung")).size(), 1) << logged.join('\n').toStdString();
}

TEST(NameIndex, ExcludedFoldersAreLeftOutOfTheIndexButNotOutOfAResult)
{
    TempTree t;
    t.File(".cache/rechnung-cache");
    t.File("projekt/.git/objects/ab/rechnung");
    t.File("projekt/rechnung.txt");
    LetTimesSettle();
    TIndexHome home;
    const std::shared_ptr<const TNameIndex> index = home.Update(t.NativeRoot());
    ASSERT_TRUE(index);
    // .cache and .git/objects are left out, while .git itself is still indexed.
    EXPECT_FALSE(index->FindFolder(t.NativeRoot() + ".cache/"));
    EXPECT_FALSE(index->FindFolder(t.NativeRoot() + "projekt/.git/objects/"));
    EXPECT_TRUE(index->FindFolder(t.NativeRoot() + "projekt/.git/"));
    TSearchCriteria c;
    c.path = t.Root();
    c.fileNames = QStringLiteral("*rechnung*");
    const TRun run = Search(c, index);
    EXPECT_EQ(run.lines, Search(c, nullptr).lines);
    // All three files match "*rechnung*", including the two inside excluded folders, which the
    // search reaches by listing them itself.
    EXPECT_EQ(run.lines.size(), 3);
}

TEST(NameIndex, NamesRoundTripAsBytes)
{
    TempTree t;
    FillTree(t);
    // A name 255 bytes long, next to the tree's newline and non-UTF-8 names.
    const QByteArray longName(255, 'n');
    t.File(QString::fromLatin1(longName));
    LetTimesSettle();
    TIndexHome home;
    const std::shared_ptr<const TNameIndex> index = home.Update(t.NativeRoot());
    ASSERT_TRUE(index);
    const TIndexFolder *root = index->FindFolder(t.NativeRoot());
    ASSERT_TRUE(root);
    QList<QByteArray> names;
    // A folder's entries occupy the consecutive range that starts at firstEntry and holds
    // entryCount entries.
    for (quint64 i = root->firstEntry; i < root->firstEntry + root->entryCount; ++i)
        names << index->EntryName(index->Entry(i)).toByteArray();
    QList<QByteArray> listed;
    DIR *dir = ::opendir(t.NativeRoot().constData());
    while (const dirent *e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            listed << QByteArray(e->d_name);
    ::closedir(dir);
    // The lists are compared in order, so the index must keep the root's entries byte for byte and
    // in the order readdir returns them.
    EXPECT_EQ(names, listed);
    EXPECT_TRUE(names.contains(QByteArray("zeilen\numbruch rechnung")));
    EXPECT_TRUE(names.contains(longName));
    EXPECT_TRUE(index->FindFolder(t.NativeRoot() + "a/b/c/"));
}

// What a damaged file looks like: each is refused, whatever its checksum says.
TEST(NameIndex, ATornForeignOrHostileFileIsNeverTrusted)
{
    TBuiltFolder root;
    root.path = "/srv/";
    root.trusted = true;
    root.Add("rechnung.txt", DT_REG, 12);
    root.Add("sub", DT_DIR, 13);
    TBuiltFolder sub;
    sub.path = "/srv/sub/";
    sub.Add("a", DT_REG, 14);
    const QByteArray good = SerializeIndex({root, sub}, {"/srv/"}, 1000);
    QString error;
    const std::shared_ptr<const TNameIndex> ok = TNameIndex::FromBytes(good, error);
    ASSERT_TRUE(ok) << error.toStdString();
    // Three entries: the two of /srv/ and the one of /srv/sub/.
    EXPECT_EQ(ok->EntryCount(), 3u);
    ASSERT_TRUE(ok->FindFolder("/srv/sub/"));
    EXPECT_EQ(ok->EntryName(ok->Entry(ok->FindFolder("/srv/sub/")->firstEntry)), QByteArrayView("a"));

    // A typed view of the header at the start of the copy; writes through it change the bytes in
    // place.
    const auto header = [](QByteArray &b) { return reinterpret_cast<TIndexHeader *>(b.data()); };
    // Damage that a valid checksum must not hide: the checksum is made anew after it.
    const auto resealed = [&](std::function<void(QByteArray &)> damage) {
        QByteArray b = good;
        damage(b);
        TIndexHeader *h = header(b);
        if (h->fileSize == quint64(b.size()))
            h->checksum = IndexChecksum(b.constData() + sizeof(TIndexHeader), quint64(b.size()) - sizeof(TIndexHeader));
        return b;
    };
    // Points at the name bytes of entry i: the entry table is found through entriesOffset and the
    // name through bytesOffset plus the entry's nameOffset.
    const auto entryName = [&](QByteArray &b, int i) {
        const TIndexHeader *h = header(b);
        const auto *e = reinterpret_cast<const TIndexEntry *>(b.constData() + h->entriesOffset) + i;
        return b.data() + h->bytesOffset + e->nameOffset;
    };
    // Points at folder record i in the folder table.
    const auto folder = [&](QByteArray &b, int i) {
        return reinterpret_cast<TIndexFolder *>(b.data() + header(b)->foldersOffset) + i;
    };
    // Entry 0 is "rechnung.txt" and byte 3 turns it into "rec/nung.txt"; folder 1 starts at entry
    // 2, so a count of 5 reaches entry 6 of 3, and firstEntry 0 overlaps the root's entries 0 and
    // 1.
    const std::vector<std::pair<const char *, QByteArray>> bad = {
        {"truncated", good.left(good.size() - 8)},
        {"header only", good.left(sizeof(TIndexHeader))},
        {"empty", QByteArray()},
        {"foreign", QByteArray(good.size(), 'x')},
        {"a byte flipped", [&] { QByteArray b = good; b[b.size() - 12] ^= 1; return b; }()},
        {"other version", resealed([&](QByteArray &b) { header(b)->version = 99; })},
        {"name with a slash", resealed([&](QByteArray &b) { entryName(b, 0)[3] = '/'; })},
        {"name '..'", resealed([&](QByteArray &b) { std::memcpy(entryName(b, 2), "..", 2); header(b); })},
        {"entries past the table", resealed([&](QByteArray &b) { folder(b, 1)->entryCount = 5; })},
        {"overlapping entries", resealed([&](QByteArray &b) { folder(b, 1)->firstEntry = 0; })},
        {"path offset outside", resealed([&](QByteArray &b) { folder(b, 0)->pathOffset = 1u << 30; })},
        {"relative folder", resealed([&](QByteArray &b) { (b.data() + header(b)->bytesOffset)[0] = 'x'; })},
        {"huge count", resealed([&](QByteArray &b) { header(b)->entryCount = ~quint64(0) / 8; })},
    };
    // Each damaged file must be refused and must come with a reason.
    for (const auto &[what, bytes] : bad) {
        QString why;
        EXPECT_FALSE(TNameIndex::FromBytes(bytes, why)) << what;
        EXPECT_FALSE(why.isEmpty()) << what;
    }
}

TEST(NameIndex, ACorruptIndexIsDiscardedWithALogLineAndRebuilt)
{
    TempTree t;
    t.File("rechnung.txt");
    TIndexHome home;
    ASSERT_TRUE(home.Update(t.NativeRoot()));
    const QByteArray file = IndexFileIn(home.folder);
    {
        // The index file is replaced by six bytes that cannot be a valid index.
        const int fd = ::open(file.constData(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "kaputt", 6), 6);
        ::close(fd);
    }
    QStringList logged;
    SetLogSink([&](const QString &line) { logged << line; });
    EXPECT_FALSE(OpenIndexIn(home.folder));
    SetLogSink({});
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("Index beschädigt"))) << logged[0].toStdString();
    // Opening removes the damaged file, so it is not read again.
    EXPECT_NE(::access(file.constData(), F_OK), 0);
    // The next update knows the folders from its list and builds the index anew.
    TIndexUpdate u;
    UpdateIndexIn(home.folder, u);
    const std::shared_ptr<const TNameIndex> rebuilt = OpenIndexIn(home.folder);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->EntryCount(), 1u);
}

TEST(NameIndex, AnIndexOthersMayReadIsRefusedAndTheFileIsPrivate)
{
    TempTree t;
    t.File("rechnung.txt");
    TIndexHome home;
    ASSERT_TRUE(home.Update(t.NativeRoot()));
    const QByteArray file = IndexFileIn(home.folder);
    struct stat st {};
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    // The index file is readable only by its owner, and its folder is private too.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(home.folder.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Once others may read the file, Open refuses it.
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    QString error;
    EXPECT_FALSE(TNameIndex::Open(file, error));
}

TEST(NameIndex, AnUpdateKilledMidWriteLeavesTheOldIndexUsable)
{
    TempTree t;
    // Both %1 take i % 20, so i and i + 20 name the same file: twenty folders d0 to d19 with one
    // file each, such as d3/rechnung-3.txt.
    for (int i = 0; i < 200; ++i)
        t.File(QStringLiteral("d%1/rechnung-%1.txt").arg(i % 20));
    LetTimesSettle();
    TIndexHome home;
    const std::shared_ptr<const TNameIndex> before = home.Update(t.NativeRoot());
    ASSERT_TRUE(before);
    const quint64 entries = before->EntryCount();
    t.File("neu/rechnung.txt");
    // The child does the update by hand and dies by SIGKILL from the callback that WriteIndexFile
    // runs while the new file is being written; _exit is reached only if the callback never runs.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The update as it runs, ended by the system while half of the new file is written.
        TIndexBuildStats stats;
        const std::vector<TBuiltFolder> folders = BuildIndexFolders({t.NativeRoot()}, QString(), nullptr, stats);
        WriteIndexFile(IndexFileIn(home.folder), SerializeIndex(folders, {t.NativeRoot()}, 0),
                       [] { ::raise(SIGKILL); });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have been ended by a signal, not have finished the write.
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::shared_ptr<const TNameIndex> after = OpenIndexIn(home.folder);
    ASSERT_TRUE(after);
    // The old index is still what opens, with its entry count unchanged.
    EXPECT_EQ(after->EntryCount(), entries);
    // The torn temporary file is left; the next update removes it and writes the new index.
    const auto leftovers = [&] {
        int n = 0;
        DIR *dir = ::opendir(home.folder.constData());
        while (const dirent *e = ::readdir(dir))
            n += std::strncmp(e->d_name, ".names.idx.", 11) == 0;
        ::closedir(dir);
        return n;
    };
    EXPECT_EQ(leftovers(), 1);
    ASSERT_TRUE(home.Update(t.NativeRoot()));
    EXPECT_EQ(leftovers(), 0);
    // Two more entries than before: the folder "neu" and its file.
    EXPECT_EQ(OpenIndexIn(home.folder)->EntryCount(), entries + 2);
}

TEST(NameIndex, ListingsTakenTooCloseToAChangeAreNotTrusted)
{
    struct TCase {
        qint64 ctimeSec;
        quint32 ctimeNsec;
        qint64 listedSec;
        quint32 listedNsec;
        bool trusted;
    };
    // With a change at 100.5 s, a listing 40 ms later is refused and one 60 ms later is trusted;
    // with a change time on a whole second the listing must come two full seconds later, and a
    // listing before the change is never trusted.
    const TCase cases[] = {
        {100, 500'000'000, 100, 500'000'000, false}, // the same tick
        {100, 500'000'000, 100, 540'000'000, false}, // a few ticks
        {100, 500'000'000, 100, 560'000'000, true},
        {100, 0, 101, 500'000'000, false}, // whole seconds: two of them
        {100, 0, 102, 0, true},
        {100, 900'000'000, 99, 0, false}, // a time in the future
    };
    for (const TCase &c : cases)
        EXPECT_EQ(TrustedListing(c.ctimeSec, c.ctimeNsec, c.listedSec, c.listedNsec), c.trusted)
            << c.ctimeSec << "." << c.ctimeNsec << " listed " << c.listedSec << "." << c.listedNsec;
}

TEST(NameIndex, RequiredLiteralOfAMask)
{
    // In these cases the literal is the longest run of plain characters, folded to lower case;
    // brackets, '?', '*' and a non-ASCII character all end a run, so "*über*" gives "ber" and
    // "ab*übercd*" gives "bercd".
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"*rechnung*", "rechnung"}, {"*ReChNung*.PDF", "rechnung"}, {"*.txt", ".txt"}, {"b?ld.*", "ld."},
        {"[rR]*", ""},              {"*", ""},                      {"a[xyz]bcd", "bcd"}, {"*[!.]ab*", "ab"},
        {"*über*", "ber"},          {"ab*übercd*", "bercd"},
    };
    for (const auto &[mask, literal] : cases)
        EXPECT_EQ(RequiredLiteralOfMask(QString::fromUtf8(mask)), QByteArray(literal)) << mask;
}

// The candidates of a listing from the index are never fewer than the names the masks fit:
// random masks and names against the mask matcher itself.
TEST(NameIndex, TheLiteralScanNeverDropsANameTheMaskFits)
{
    // A fixed seed, so every run tries the same masks and names.
    std::mt19937 rng(34);
    const char alphabet[] = "abAB.?*[]!x\xc3\xa4";
    const char nameAlphabet[] = "abAB.x-\xc3\xa4\xff";
    int fits = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray mask, name;
        for (int i = int(rng() % 6) + 1; i > 0; --i)
            mask.append(alphabet[rng() % (sizeof alphabet - 1)]);
        for (int i = int(rng() % 8) + 1; i > 0; --i)
            name.append(nameAlphabet[rng() % (sizeof nameAlphabet - 1)]);
        TMaskList masks(QString::fromUtf8(mask));
        // Only masks that parse as exactly one mask with error position 0 are tried.
        if (masks.Masks().size() != 1 || masks.Masks()[0].ErrorPosition() != 0)
            continue;
        bool matches = false;
        // A pair on which the matcher throws is skipped.
        try {
            matches = masks.Matches(QByteArrayView(name));
        } catch (...) {
            continue;
        }
        if (!matches)
            continue;
        ++fits;
        // Names with any byte of 0x80 or above are not checked against the literal.
        bool high = false;
        for (char ch : name)
            high |= quint8(ch) >= 0x80;
        const QByteArray literal = RequiredLiteralOfMask(masks.Masks()[0].Text());
        EXPECT_TRUE(high || ContainsFolded(name, literal)) << mask.toStdString() << " / " << name.toStdString();
    }
    // At least 200 fitting pairs must have been checked, so the test cannot pass on next to
    // nothing.
    EXPECT_GT(fits, 200);
}
