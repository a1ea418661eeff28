// Writing a replace and undoing it: backups first, each file entirely old or entirely new,
// links, hard links, mode and extended attributes kept, files changed meanwhile left alone.
#include "replace/ReplaceWriter.h"
#include "support/Slurp.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Files by their exact bytes: a name that is not UTF-8 need not survive a QString.
bool WriteRaw(const QByteArray &path, QByteArrayView bytes)
{
    // Opens with O_TRUNC so an existing file is replaced wholly; the mode 0644 is still narrowed
    // by the process umask.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Success needs the whole buffer in one write call; a short write counts as failure, as does a
    // failed open.
    const bool ok = fd >= 0 && ::write(fd, bytes.data(), size_t(bytes.size())) == bytes.size();
    // The descriptor is closed whenever open succeeded, even when the write failed.
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Reads the bytes behind a path that may not be valid UTF-8, which a QString round trip could not
// carry.
QByteArray ReadRaw(const QByteArray &path)
{
    // One read of at most 4096 bytes, enough for the few bytes these tests write; anything longer
    // would come back cut.
    QByteArray out(4096, '\0');
    const int fd = ::open(path.constData(), O_RDONLY);
    // A failed open gives n = -1 without trying to read.
    const ssize_t n = fd >= 0 ? ::read(fd, out.data(), size_t(out.size())) : -1;
    if (fd >= 0)
        ::close(fd);
    // A missing or unreadable file gives "<missing>", so a comparison fails with a readable value
    // instead of an empty one; otherwise the buffer is cut to the n bytes read.
    return n < 0 ? QByteArray("<missing>") : out.left(n);
}

// Each test gets its own TempTree, and the backups go inside it under .state/backups, so runs
// never share backups or reach a real state folder.
class ReplaceWriter : public ::testing::Test {
protected:
    TempTree t;
    // The backup root is passed as encoded bytes, the same form as every file path given to the
    // writer.
    QByteArray backups = QFile::encodeName(t.Path(u".state/backups"_qs));

    // Members are initialized in declaration order, so query must stand before matches and
    // replacement, which are built from it.
    TReplaceQuery query = [] {
        TReplaceQuery q;
        q.term = u"alt"_qs;
        return q;
    }();
    // These members stay shared by every Plan call in a test; a test that needs its own match
    // state builds a separate TFileMatches.
    TFileMatches matches{query};
    // Every fixture test replaces "alt" with "neu", with the keep-case flag off; with no case
    // setting given, "ALT" matches as well, as WritesBacksUpAndUndoes shows.
    TReplacement replacement{query, u"neu"_qs, false};

    // Only the backup root is set here; tests change writeData, between or keepMTime on the copy
    // they get.
    TReplaceWriteOptions Options() const
    {
        TReplaceWriteOptions o;
        o.backupRoot = backups;
        return o;
    }
    QByteArray Path(const QString &rel) const { return QFile::encodeName(t.Path(rel)); }
    // The plan records the file as it is at this call, so anything a test changes between Plans
    // and WriteReplace is a change since the search.
    TFilePlan Plan(const QString &rel) { return PlanFile(Path(rel), query, matches, replacement); }
    std::vector<TFilePlan> Plans(const QStringList &rels)
    {
        std::vector<TFilePlan> plans;
        for (const QString &rel : rels)
            plans.push_back(Plan(rel));
        return plans;
    }
    // With follow false this uses lstat and reports a symbolic link itself instead of its target.
    static struct stat Stat(const QByteArray &path, bool follow = true)
    {
        // The result is not checked: a failed call leaves the zeroed struct, so later mode or
        // inode comparisons fail rather than read garbage.
        struct stat st {};
        (follow ? ::stat : ::lstat)(path.constData(), &st);
        return st;
    }
};

TEST_F(ReplaceWriter, WritesBacksUpAndUndoes)
{
    // Two hits with different line ends plus a last line without one; the expected result shows
    // every byte outside the hits kept.
    t.File(u"a.txt"_qs, "alt\nalt\r\nx");
    t.File(u"b.txt"_qs, "kein Treffer\n");
    // A lone 0xE9 byte is not valid UTF-8, so the path must go through exact bytes.
    const QByteArray odd = Path(u"c"_qs) + "\xE9.txt"; // a name that is not UTF-8
    ASSERT_TRUE(WriteRaw(odd, "ALT"));
    std::vector<TFilePlan> plans = Plans({u"a.txt"_qs, u"b.txt"_qs});
    TFileMatches m(query);
    plans.push_back(PlanFile(odd, query, m, replacement));

    // Expected counts: 2 written (a.txt and the odd name, b.txt has no hit) and 3 replacements (2
    // in a.txt plus 1 in the odd file).
    const TReplaceRun run = WriteReplace(plans, Options());
    EXPECT_EQ(run.error, QString());
    EXPECT_EQ(run.Written(), 2);
    EXPECT_EQ(run.Replacements(), 3);
    EXPECT_EQ(Slurp(t.Path(u"a.txt"_qs)), "neu\nneu\r\nx");
    EXPECT_EQ(ReadRaw(odd), "neu");
    // files keeps the order of the plans, so index 1 is b.txt.
    EXPECT_FALSE(run.files[1].written);

    // The backups: private, the originals byte for byte, their paths as exact bytes.
    EXPECT_EQ(Stat(run.backupFolder).st_mode & 0777, 0700u);
    // A backup is named by a six-digit number; 000000 holds a.txt, the first file written.
    EXPECT_EQ(Stat(run.backupFolder + "/000000").st_mode & 0777, 0600u);
    EXPECT_EQ(Slurp(QFile::decodeName(run.backupFolder + "/000000")), "alt\nalt\r\nx");
    // The paths file lists only the written files, each ended by a NUL byte, in the same order as
    // the numbered backups; b.txt is absent.
    EXPECT_EQ(Slurp(QFile::decodeName(run.backupFolder + "/paths")), Path(u"a.txt"_qs) + '\0' + odd + '\0');

    // Undo from the folder alone, as after a restart.
    const QByteArray last = LastReplaceFolder(backups);
    EXPECT_EQ(last, run.backupFolder);
    // Only the folder is passed in, as it would be after a restart.
    const TUndoRun undo = UndoReplace(last);
    EXPECT_EQ(undo.restored.size(), 2u);
    EXPECT_TRUE(undo.refused.empty());
    EXPECT_EQ(Slurp(t.Path(u"a.txt"_qs)), "alt\nalt\r\nx");
    EXPECT_EQ(ReadRaw(odd), "ALT");
    // Undone once, it is no longer the last run to undo.
    EXPECT_EQ(LastReplaceFolder(backups), QByteArray());
}

TEST_F(ReplaceWriter, UndoLeavesFilesEditedAfterTheReplace)
{
    t.File(u"a.txt"_qs, "alt\n");
    t.File(u"b.txt"_qs, "alt\n");
    const TReplaceRun run = WriteReplace(Plans({u"a.txt"_qs, u"b.txt"_qs}), Options());
    ASSERT_EQ(run.Written(), 2);
    // b.txt changes after the write; undo must notice it no longer holds what the replace wrote.
    t.File(u"b.txt"_qs, "neu, und von Hand weiter\n");
    const TUndoRun undo = UndoReplace(LastReplaceFolder(backups));
    // The refused file is reported while a.txt is still restored: one refusal does not stop the
    // rest.
    ASSERT_EQ(undo.refused.size(), 1u);
    EXPECT_EQ(undo.refused[0].path, Path(u"b.txt"_qs));
    EXPECT_EQ(Slurp(t.Path(u"a.txt"_qs)), "alt\n");
    EXPECT_EQ(Slurp(t.Path(u"b.txt"_qs)), "neu, und von Hand weiter\n");
    // The summary names the reason in the user's language.
    EXPECT_TRUE(UndoSummaryText(undo).contains(u"nach dem Ersetzen geändert"_qs));
}

TEST_F(ReplaceWriter, UndoNeverMakesAFileItDidNotWrite)
{
    t.File(u"a.txt"_qs, "alt\n");
    ASSERT_EQ(WriteReplace(Plans({u"a.txt"_qs}), Options()).Written(), 1);
    // The file is removed after the replace; undo must not bring it back from the backup.
    ASSERT_EQ(::unlink(Path(u"a.txt"_qs).constData()), 0);
    const TUndoRun undo = UndoReplace(LastReplaceFolder(backups));
    ASSERT_EQ(undo.refused.size(), 1u);
    // Refusing means the path stays absent.
    EXPECT_FALSE(QFile::exists(t.Path(u"a.txt"_qs)));
}

TEST_F(ReplaceWriter, FilesChangedSinceTheSearchAreSkipped)
{
    t.File(u"size.txt"_qs, "alt\n");
    t.File(u"same-size.txt"_qs, "alt\n");
    t.File(u"gone.txt"_qs, "alt\n");
    t.File(u"touched.txt"_qs, "alt\n");
    // Plans are made here, before each file is changed in a different way.
    std::vector<TFilePlan> plans = Plans({u"size.txt"_qs, u"same-size.txt"_qs, u"gone.txt"_qs, u"touched.txt"_qs});
    // A different size.
    t.File(u"size.txt"_qs, "alt und mehr\n");
    // The same four bytes in another case: a size check alone would not see this change.
    t.File(u"same-size.txt"_qs, "ALT\n");
    ::unlink(Path(u"gone.txt"_qs).constData());
    // Content left as it was, only the modification time moved back, so a time change alone also
    // counts as a change.
    t.SetMTime(u"touched.txt"_qs, QDateTime::currentDateTime().addDays(-3));
    const TReplaceRun run = WriteReplace(plans, Options());
    // None of the four is written, and each gets a reason in the loop below.
    EXPECT_EQ(run.Written(), 0);
    for (const TFileOutcome &f : run.files)
        EXPECT_FALSE(f.reason.isEmpty()) << f.path.constData();
    EXPECT_EQ(Slurp(t.Path(u"size.txt"_qs)), "alt und mehr\n");
    EXPECT_EQ(Slurp(t.Path(u"same-size.txt"_qs)), "ALT\n");
    EXPECT_EQ(Slurp(t.Path(u"touched.txt"_qs)), "alt\n");
}

TEST_F(ReplaceWriter, ReadOnlyFilesAreSkipped)
{
    t.File(u"ro.txt"_qs, "alt\n");
    ::chmod(Path(u"ro.txt"_qs).constData(), 0444);
    const TReplaceRun run = WriteReplace(Plans({u"ro.txt"_qs}), Options());
    EXPECT_EQ(run.Written(), 0);
    EXPECT_TRUE(run.files[0].reason.contains(u"schreibgeschützt"_qs));
    EXPECT_EQ(Slurp(t.Path(u"ro.txt"_qs)), "alt\n");
}

TEST_F(ReplaceWriter, KeepsModeAttributesLinksAndHardLinks)
{
    t.File(u"mode.txt"_qs, "alt\n");
    ::chmod(Path(u"mode.txt"_qs).constData(), 0640 | S_ISGID);
    // Some file systems refuse user extended attributes, so their check below runs only when
    // setting one worked.
    const bool xattrs = ::setxattr(Path(u"mode.txt"_qs).constData(), "user.zolv", "wert", 4, 0) == 0;
    t.File(u"target/real.txt"_qs, "alt\n");
    t.Link(u"link.txt"_qs, u"target/real.txt"_qs);
    t.File(u"hard.txt"_qs, "alt\n");
    ASSERT_EQ(::link(Path(u"hard.txt"_qs).constData(), Path(u"hard2.txt"_qs).constData()), 0);
    // The inode is kept to show below that hard.txt is rewritten in place rather than replaced by
    // a new file.
    const ino_t inode = Stat(Path(u"hard.txt"_qs)).st_ino;

    // One plain file, one reached through a symbolic link, one with a second hard link.
    const TReplaceRun run = WriteReplace(Plans({u"mode.txt"_qs, u"link.txt"_qs, u"hard.txt"_qs}), Options());
    // On failure the summary text is printed to show why.
    EXPECT_EQ(run.Written(), 3) << qPrintable(ReplaceSummaryText(run));

    EXPECT_EQ(Stat(Path(u"mode.txt"_qs)).st_mode & 07777, 0640u | S_ISGID);
    if (xattrs) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(Path(u"mode.txt"_qs).constData(), "user.zolv", value, sizeof value), 4);
        EXPECT_STREQ(value, "wert");
    }
    // The link itself stays a link and its target gets the new text.
    EXPECT_TRUE(S_ISLNK(Stat(Path(u"link.txt"_qs), false).st_mode));
    EXPECT_EQ(Slurp(t.Path(u"target/real.txt"_qs)), "neu\n");
    // Same inode and still two links, so hard2.txt, never named in the plans, sees the new text
    // too.
    EXPECT_EQ(Stat(Path(u"hard.txt"_qs)).st_ino, inode);
    EXPECT_EQ(Stat(Path(u"hard.txt"_qs)).st_nlink, 2u);
    EXPECT_EQ(Slurp(t.Path(u"hard2.txt"_qs)), "neu\n");
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(t.Root()).entryList(QDir::Files | QDir::Hidden).size(), 4);

    // Undo goes through the link and keeps the hard links one file as well.
    ASSERT_EQ(UndoReplace(LastReplaceFolder(backups)).restored.size(), 3u);
    EXPECT_TRUE(S_ISLNK(Stat(Path(u"link.txt"_qs), false).st_mode));
    EXPECT_EQ(Slurp(t.Path(u"target/real.txt"_qs)), "alt\n");
    EXPECT_EQ(Slurp(t.Path(u"hard2.txt"_qs)), "alt\n");
    // Undo keeps the same inode, so the hard link still names the restored file.
    EXPECT_EQ(Stat(Path(u"hard.txt"_qs)).st_ino, inode);
}

TEST_F(ReplaceWriter, KeepsTheModificationTimeWhenAsked)
{
    const QDateTime then(QDate(2020, 5, 17), QTime(8, 30));
    // Both settings run in one test on the same file, which is rewritten with the old text and
    // time on each pass.
    for (const bool keep : {true, false}) {
        t.File(u"a.txt"_qs, "alt\n");
        t.SetMTime(u"a.txt"_qs, then);
        TReplaceWriteOptions o = Options();
        o.keepMTime = keep;
        ASSERT_EQ(WriteReplace(Plans({u"a.txt"_qs}), o).Written(), 1);
        // Without keepMTime the write sets a current time, so the comparison must be false.
        EXPECT_EQ(QFileInfo(t.Path(u"a.txt"_qs)).lastModified() == then, keep);
    }
}

// A disk that fills up in the middle: the files before are entirely new, the one that failed
// and those after it entirely old, and undo restores what was written.
TEST_F(ReplaceWriter, AFailedWriteLeavesEveryFileWhole)
{
    // The second pass gives each file a second hard link; the trace labels it "in place" and the
    // first pass "renamed".
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "in place" : "renamed");
        t.File(u"1.txt"_qs, "alt 1\n");
        t.File(u"2.txt"_qs, "alt 2 und ein langer Rest, der nicht mehr passt\n");
        t.File(u"3.txt"_qs, "alt 3\n");
        if (hardLinked) {
            for (const char *n : {"1", "2", "3"})
                ::link(Path(QString::fromLatin1(n) + u".txt"_qs).constData(),
                       Path(u"h"_qs + QString::fromLatin1(n)).constData());
        }
        TReplaceWriteOptions o = Options();
        int calls = 0;
        // writeData takes over each raw write; the test expects the second call to be the one for
        // 2.txt, planned second.
        o.writeData = [&](int fd, QByteArrayView bytes) {
            if (++calls == 2) {
                // Half of it goes out, then the disk is full.
                (void)!::write(fd, bytes.data(), size_t(bytes.size() / 2));
                // ENOSPC is set so the failure reads as a full disk to the writer.
                errno = ENOSPC;
                return false;
            }
            // Every other call must write all bytes at once to count as success.
            return ::write(fd, bytes.data(), size_t(bytes.size())) == bytes.size();
        };
        const TReplaceRun run = WriteReplace(Plans({u"1.txt"_qs, u"2.txt"_qs, u"3.txt"_qs}), o);
        EXPECT_TRUE(run.files[0].written);
        EXPECT_FALSE(run.files[1].written);
        EXPECT_FALSE(run.files[1].reason.isEmpty());
        // The writer goes on after the failed file: 3.txt is still written.
        EXPECT_TRUE(run.files[2].written);
        EXPECT_EQ(Slurp(t.Path(u"1.txt"_qs)), "neu 1\n");
        // Although half its new bytes went out, 2.txt still shows only its old content.
        EXPECT_EQ(Slurp(t.Path(u"2.txt"_qs)), "alt 2 und ein langer Rest, der nicht mehr passt\n");
        EXPECT_EQ(Slurp(t.Path(u"3.txt"_qs)), "neu 3\n");
        // The summary names the failed file.
        EXPECT_TRUE(ReplaceSummaryText(run).contains(QString::fromUtf8(Path(u"2.txt"_qs))));
        const TUndoRun undo = UndoReplace(LastReplaceFolder(backups));
        // Only the two files written are restored; the failed one has nothing to undo.
        EXPECT_EQ(undo.restored.size(), 2u);
        EXPECT_EQ(Slurp(t.Path(u"1.txt"_qs)), "alt 1\n");
        EXPECT_EQ(Slurp(t.Path(u"3.txt"_qs)), "alt 3\n");
        // The files and hard links are removed so the next pass can create them again; link would
        // fail on an existing name.
        for (const char *n : {"1", "2", "3", "h1", "h2", "h3"})
            ::unlink(Path(QString::fromLatin1(n) + (n[0] == 'h' ? QString() : u".txt"_qs)).constData());
    }
}

// The same on a real file system that fills up: a small one in memory, where the system lets
// the test mount one.
TEST_F(ReplaceWriter, AFullFileSystemLeavesEveryFileWhole)
{
    // The mount point lies inside the temporary tree.
    const QByteArray disk = QFile::encodeName(t.Folder(u"disk"_qs));
    // Mounting usually needs privileges the test may lack, so failure skips the test instead of
    // failing it; tmpfs lives in memory and is capped at 64 KiB.
    if (::mount("tmpfs", disk.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system to fill: " << std::strerror(errno);
    // The destructor unmounts on every way out of the test, failed assertions included; MNT_DETACH
    // detaches it even while still busy.
    struct TUnmount {
        QByteArray path;
        ~TUnmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{disk};
    t.File(u"disk/a.txt"_qs, "alt\n");
    // About 20 KB, which needs as much again for the new copy.
    t.File(u"disk/b.txt"_qs, QByteArray(20000, 'x') + "alt\n");
    t.File(u"disk/c.txt"_qs, "alt alt\n");
    // Room for the small ones, not for a second copy of the large one.
    t.File(u"disk/filler"_qs, QByteArray(24 * 1024, 'f'));
    const TReplaceRun run = WriteReplace(Plans({u"disk/a.txt"_qs, u"disk/b.txt"_qs, u"disk/c.txt"_qs}), Options());
    EXPECT_TRUE(run.files[0].written);
    EXPECT_FALSE(run.files[1].written);
    // failed marks an error during writing, as against a file skipped before it.
    EXPECT_TRUE(run.files[1].failed);
    EXPECT_TRUE(run.files[2].written);
    EXPECT_EQ(Slurp(t.Path(u"disk/a.txt"_qs)), "neu\n");
    EXPECT_EQ(Slurp(t.Path(u"disk/b.txt"_qs)), QByteArray(20000, 'x') + "alt\n");
    EXPECT_EQ(Slurp(t.Path(u"disk/c.txt"_qs)), "neu neu\n");
    // No temporary file is left to fill the disk further.
    EXPECT_EQ(QDir(t.Path(u"disk"_qs)).entryList(QDir::Files | QDir::Hidden).size(), 4);
    // Undo restores a.txt and c.txt; the backups lie outside the full disk.
    EXPECT_EQ(UndoReplace(LastReplaceFolder(backups)).restored.size(), 2u);
    EXPECT_EQ(Slurp(t.Path(u"disk/c.txt"_qs)), "alt alt\n");
}

TEST_F(ReplaceWriter, NoBackupNoWrite)
{
    t.File(u"a.txt"_qs, "alt\n");
    // A regular file where a folder is needed makes creating the backup folder fail.
    t.File(u"blocker"_qs, "a file where the backup folder should be");
    TReplaceWriteOptions o = Options();
    o.backupRoot = Path(u"blocker/backups"_qs);
    // Backups are made before any file is touched, so without them nothing is written and
    // run.error says why.
    const TReplaceRun run = WriteReplace(Plans({u"a.txt"_qs}), o);
    EXPECT_FALSE(run.error.isEmpty());
    EXPECT_EQ(run.Written(), 0);
    EXPECT_EQ(Slurp(t.Path(u"a.txt"_qs)), "alt\n");
}

TEST_F(ReplaceWriter, CancelledRunsLeaveTheRestOld)
{
    t.File(u"a.txt"_qs, "alt\n");
    t.File(u"b.txt"_qs, "alt\n");
    TReplaceWriteOptions o = Options();
    // between receives the count of files done and the total; returning false cancels, so the run
    // stops once one file is done.
    o.between = [](qsizetype done, qsizetype) { return done < 1; };
    const TReplaceRun run = WriteReplace(Plans({u"a.txt"_qs, u"b.txt"_qs}), o);
    EXPECT_TRUE(run.cancelled);
    // The file finished before the cancel keeps its new text and b.txt is never touched.
    EXPECT_EQ(Slurp(t.Path(u"a.txt"_qs)), "neu\n");
    EXPECT_EQ(Slurp(t.Path(u"b.txt"_qs)), "alt\n");
}

TEST(ReplaceBackups, StateFolderOfTheUser)
{
    // The variable is saved and set back at the end so later tests see the environment as it was.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/x/state");
    // An absolute XDG_STATE_HOME is used as the base.
    EXPECT_EQ(BackupRootFolder(), "/x/state/zolvfind/backups");
    qputenv("XDG_STATE_HOME", "relativ");
    // A relative value is ignored and the default under HOME is used.
    EXPECT_EQ(BackupRootFolder(), qgetenv("HOME") + "/.local/state/zolvfind/backups");
    qputenv("XDG_STATE_HOME", saved);
}

} // namespace

// A file the hit list names twice (two hard links, a link and its target) is planned and
// written once, under its first name; the other names are no failure.
TEST_F(ReplaceWriter, AFileReachedByTwoNamesIsChangedOnce)
{
    // One file reached three ways: two hard links and a symbolic link to the first; other.txt is
    // separate.
    t.File(u"hard.txt"_qs, "alt alt\n");
    ASSERT_EQ(::link(Path(u"hard.txt"_qs).constData(), Path(u"hard2.txt"_qs).constData()), 0);
    t.Link(u"link.txt"_qs, u"hard.txt"_qs);
    t.File(u"other.txt"_qs, "alt\n");
    // TPlannedFiles remembers files already planned across the calls to Repeat.
    TPlannedFiles planned;
    std::vector<TFilePlan> plans = Plans({u"hard.txt"_qs, u"hard2.txt"_qs, u"link.txt"_qs, u"other.txt"_qs});
    std::vector<bool> repeats;
    for (TFilePlan &plan : plans)
        repeats.push_back(planned.Repeat(plan));
    // Only the first name of the shared file and other.txt are new; the later names repeat it.
    EXPECT_EQ(repeats, (std::vector<bool>{false, true, true, false}));
    EXPECT_TRUE(plans[1].edits.empty());
    EXPECT_FALSE(plans[1].failed);
    // A repeated name is left without edits and not failed; its skip text names the first name.
    EXPECT_TRUE(plans[1].skipped.contains(QString::fromUtf8(Path(u"hard.txt"_qs)))) << qPrintable(plans[1].skipped);

    const TReplaceRun run = WriteReplace(plans, Options());
    // Written 2 is the shared file once plus other.txt; 3 replacements are its two hits plus one.
    EXPECT_EQ(run.Written(), 2) << qPrintable(ReplaceSummaryText(run));
    EXPECT_EQ(run.Replacements(), 3);
    for (const TFileOutcome &f : run.files)
        EXPECT_FALSE(f.failed) << f.path.constData() << " " << qPrintable(f.reason);
    EXPECT_EQ(Slurp(t.Path(u"hard2.txt"_qs)), "neu neu\n");
    struct stat st {};
    ASSERT_EQ(::stat(Path(u"hard.txt"_qs).constData(), &st), 0);
    // Still two links, so the shared file was written in place under its first name.
    EXPECT_EQ(st.st_nlink, 2u);
}
