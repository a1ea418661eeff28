// The trash through GIO and the deletion run as the window starts it. GLib reads the home
// and data folders once, at their first use, so this program points HOME and XDG_DATA_HOME
// at a fresh folder in main() before anything else runs; every trashed file lands there.
#include "actions/ui/DeleteFiles.h"
#include "platform/FakeDialogs.h"
#include "platform/FakeTrash.h"
#include "platform/ui/Trash.h"
#include "search/ResultList.h"

#include <QApplication>
#include <QDateTime>
#include <QtTest>

#include <fcntl.h>
#include <numeric>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Set once in main() before the tests run; TrashDir() and init() build their paths from it.
QByteArray g_base; // the fresh folder: home/ and work/ below it, one device

// lstat does not follow links, so a link counts as existing by itself, even if its target is gone.
bool Exists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// True only when the path itself is a symbolic link, because lstat does not follow it.
bool IsLink(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Reads the whole file as bytes; a missing file gives an empty array rather than an error.
QByteArray ReadAll(const QByteArray &path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return QByteArray::fromStdString(s.str());
}

// Creates or truncates the file; binary mode passes names and contents byte for byte.
void WriteFile(const QByteArray &path, const QByteArray &content)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << content.toStdString();
}

// The result is ignored; an existing folder stays as it is.
void MakeDir(const QByteArray &path) { ::mkdir(path.constData(), 0755); }

// Callback for nftw; remove() deletes files, links and folders that are already empty.
int RemoveOne(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path);
}

// FTW_DEPTH visits a folder's content before the folder, so each folder is empty by the time it is
// removed. FTW_PHYS does not follow links, so a link is removed and its target is not. nftw keeps
// at most 16 descriptors open.
void RemoveTree(const QByteArray &path) { ::nftw(path.constData(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS); }

// The home trash below the fake home set up in main(); the trashed files lie in files/ and their
// records in info/ below it.
QByteArray TrashDir() { return g_base + "/home/.local/share/Trash"; }

// Decodes the display texts with QFile::decodeName and keeps the raw bytes in the native fields,
// so names that are not UTF-8 survive.
ResultEntry Row(const QByteArray &folder, const QByteArray &name, bool isFolder)
{
    ResultEntry e;
    e.caption = QFile::decodeName(name);
    e.folder = QFile::decodeName(folder);
    e.sizeText = isFolder ? QString() : QStringLiteral("0 KB");
    e.typeText = isFolder ? QStringLiteral("Dateiordner") : QStringLiteral("TXT-Datei");
    e.nativeFolder = folder;
    e.nativeName = name;
    return e;
}

// Indices 0 to Count()-1 in list order, which selects every row.
std::vector<int> AllRows(const TResultList &list)
{
    std::vector<int> rows(size_t(list.Count()));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}
} // namespace

class TstDeleteFiles : public QObject {
    Q_OBJECT
    QByteArray m_work; // a fresh folder per test

private slots:
    // Qt Test calls this before each test function; the counter gives each test its own folder,
    // and the trailing slash lets names be appended directly.
    void init()
    {
        static int n = 0;
        m_work = g_base + "/work" + QByteArray::number(++n) + "/";
        MakeDir(m_work);
    }
    // Runs after each test; what was moved to the home trash stays there until main() removes the
    // whole base.
    void cleanup() { RemoveTree(m_work); }

    void trashLandsInHomeTrashWithInfo_data();
    void trashLandsInHomeTrashWithInfo();
    void trashedLinkLeavesItsTarget();
    void vanishedFileFails();
    void fileBecomeFolderIsLeft();
    void volumeWithoutTrashFailsAndKeepsTheFile();
    void readOnlyFolderFails();
    void removeFolderOnlyWhenEmpty();

    void oneFileAsksAndReports();
    void fiveWithTwoUndeletable();
    void answerNoChangesNothing();
    void membersOfArchivesAreRefused();
    void fileThenItsFolderOnDisk();
    void folderWithOtherFilesIsLeft();
    void folderAndSubfolderInOrder();
    void hundredThousandEntries();
    void windowKeepsPaintingDuringALongRun();
    void linkToAFolderGoesToTheTrashAsALink();
    void noTrashGivesTheReasonAndOffersDeletingForGood();
};

// Each row pairs the name as created with its expected form after "Path=": a blank becomes %20, a
// percent sign %25, and bytes outside plain ASCII, including a newline, become percent escapes in
// upper-case hex.
void TstDeleteFiles::trashLandsInHomeTrashWithInfo_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("escaped");
    QTest::newRow("plain") << QByteArray("Brief.txt") << QByteArray("Brief.txt");
    QTest::newRow("blank and percent") << QByteArray("a b%c.txt") << QByteArray("a%20b%25c.txt");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9.txt") << QByteArray("caf%E9.txt");
    QTest::newRow("newline") << QByteArray("zwei\nZeilen") << QByteArray("zwei%0AZeilen");
    QTest::newRow("UTF-8") << QByteArray("\xc3\xa4rger") << QByteArray("%C3%A4rger");
}

void TstDeleteFiles::trashLandsInHomeTrashWithInfo()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, escaped);
    const QByteArray path = m_work + name;
    WriteFile(path, "Inhalt " + name);
    // The deletion date has whole seconds, so the check allows two seconds on either side.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);

    QVERIFY(TSystemTrash().TrashFile(path));
    QVERIFY(!Exists(path));
    // Names are unique per row, so the trash keeps the name as it was.
    const QByteArray trashed = TrashDir() + "/files/" + name;
    QCOMPARE(ReadAll(trashed), "Inhalt " + name);
    const QByteArray info = ReadAll(TrashDir() + "/info/" + name + ".trashinfo");
    // trimmed() drops the final newline, leaving exactly the header, the Path line and the
    // DeletionDate line.
    const QList<QByteArray> lines = info.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QByteArray("[Trash Info]"));
    // The path as a file manager restores it: escaped, so a newline cannot end the line.
    QVERIFY(lines[1].startsWith("Path="));
    QCOMPARE(lines[1].mid(5), m_work + escaped);
    // Decoding the escaped path gives back the exact original bytes.
    QCOMPARE(QByteArray::fromPercentEncoding(lines[1].mid(5)), path);
    QVERIFY(lines[2].startsWith("DeletionDate="));
    // mid(13) skips "DeletionDate=" and parses the rest as an ISO date and time.
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), Qt::ISODate);
    QVERIFY(when.isValid());
    QVERIFY(when >= before && when <= QDateTime::currentDateTime().addSecs(2));
}

void TstDeleteFiles::trashedLinkLeavesItsTarget()
{
    // The hit was a file at search time; since then it was replaced by a link to a file
    // elsewhere. The link goes to the trash; what it points to stays as it was.
    const QByteArray target = m_work + "Ziel.txt";
    WriteFile(target, "bleibt");
    const QByteArray hit = m_work + "Treffer-link.txt";
    WriteFile(hit, "alt");
    ::unlink(hit.constData());
    QVERIFY(::symlink(target.constData(), hit.constData()) == 0);

    QVERIFY(TSystemTrash().TrashFile(hit));
    QVERIFY(!Exists(hit));
    QCOMPARE(ReadAll(target), QByteArray("bleibt"));
    // What lands in the trash is the link itself.
    QVERIFY(IsLink(TrashDir() + "/files/Treffer-link.txt"));
}

void TstDeleteFiles::vanishedFileFails()
{
    // A missing path and an empty path both just return false.
    QVERIFY(!TSystemTrash().TrashFile(m_work + "weg.txt"));
    QVERIFY(!TSystemTrash().TrashFile(QByteArray()));
}

void TstDeleteFiles::fileBecomeFolderIsLeft()
{
    // Listed as a file, now a folder with content: trashing it would take more than the
    // user selected.
    MakeDir(m_work + "war-datei");
    WriteFile(m_work + "war-datei/inhalt.txt", "z");
    // TrashFile refuses a folder that has content, and the content stays in place.
    QVERIFY(!TSystemTrash().TrashFile(m_work + "war-datei"));
    QCOMPARE(ReadAll(m_work + "war-datei/inhalt.txt"), QByteArray("z"));
}

void TstDeleteFiles::volumeWithoutTrashFailsAndKeepsTheFile()
{
    // /proc has no trash and cannot get one; the file must not be removed for good.
    const QByteArray path = "/proc/self/comm";
    // Precondition: the file exists, so a false result below means a refusal, not a missing file.
    QVERIFY(Exists(path));
    QVERIFY(!TSystemTrash().TrashFile(path));
    QVERIFY(Exists(path));
}

void TstDeleteFiles::readOnlyFolderFails()
{
    // Root ignores folder permissions, so the expected failure would not happen.
    if (::geteuid() == 0)
        QSKIP("root moves files out of read-only folders");
    MakeDir(m_work + "nurlesen");
    const QByteArray path = m_work + "nurlesen/fest.txt";
    WriteFile(path, "x");
    ::chmod((m_work + "nurlesen").constData(), 0555);
    const bool trashed = TSystemTrash().TrashFile(path);
    ::chmod((m_work + "nurlesen").constData(), 0755);
    QVERIFY(!trashed);
    QVERIFY(Exists(path));
}

void TstDeleteFiles::removeFolderOnlyWhenEmpty()
{
    // RemoveFolder succeeds only on a real empty folder; a full folder, a link and a missing path
    // all fail.
    TSystemTrash trash;
    MakeDir(m_work + "leer");
    MakeDir(m_work + "voll");
    WriteFile(m_work + "voll/a", "a");
    MakeDir(m_work + "echt");
    QVERIFY(::symlink((m_work + "echt").constData(), (m_work + "verweis").constData()) == 0);

    QVERIFY(trash.RemoveFolder(m_work + "leer"));
    QVERIFY(!Exists(m_work + "leer"));
    QVERIFY(!trash.RemoveFolder(m_work + "voll"));
    QCOMPARE(ReadAll(m_work + "voll/a"), QByteArray("a"));
    // A link standing where a folder hit was is not removed, nor what it points to.
    QVERIFY(!trash.RemoveFolder(m_work + "verweis"));
    QVERIFY(IsLink(m_work + "verweis") && Exists(m_work + "echt"));
    QVERIFY(!trash.RemoveFolder(m_work + "gibtsnicht"));
    // Nothing went to the trash.
    QVERIFY(!Exists(TrashDir() + "/files/voll") && !Exists(TrashDir() + "/files/leer"));
}

// Only row 1 is selected. Creating the fakes is enough for DeleteFiles to use them: the trash
// records each call as "file:" plus the path, and the dialogs record each message shown.
void TstDeleteFiles::oneFileAsksAndReports()
{
    TFakeDialogs dialogs;
    TFakeTrash trash;
    TResultList list;
    list.AppendEntry(Row("/d/", "a.txt", false));
    list.AppendEntry(Row("/d/", "b.txt", false));
    QList<bool> states;
    TDeleteHooks hooks;
    // Gets false when the run starts and true when it ends.
    hooks.updateControlStates = [&](bool on) { states.append(on); };

    const auto result = DeleteFiles(nullptr, list, {1}, hooks);
    QVERIFY(result.has_value());
    QCOMPARE(trash.calls, (QByteArrayList{"file:/d/b.txt"}));
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown[0].kind, mkConfirmation);
    QCOMPARE(dialogs.shown[0].heading, QStringLiteral("Element in den Papierkorb verschieben?"));
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("Soll das markierte Element in den Papierkorb verschoben werden?"));
    QCOMPARE(dialogs.shown[0].buttons, mbYes | mbNo);
    QCOMPARE(dialogs.shown[1].kind, mkInformation);
    QCOMPARE(dialogs.shown[1].heading, QStringLiteral("In den Papierkorb verschoben"));
    QCOMPARE(dialogs.shown[1].text, QStringLiteral("Es wurde 1 Element in den Papierkorb verschoben."));
    QCOMPARE(dialogs.shown[1].buttons, TMessageButtons(mbOK));
    QCOMPARE(states, (QList<bool>{false, true}));
    QCOMPARE(list.Count(), 2); // the rows stay
}

// A file inside an archive cannot go alone: the whole run is refused with one message, before
// any question, and nothing is deleted, not even the plain files selected with it.
void TstDeleteFiles::membersOfArchivesAreRefused()
{
    TFakeDialogs dialogs;
    TFakeTrash trash;
    TResultList list;
    list.AppendEntry(Row("/d/", "a.txt", false));
    ResultEntry member = Row("/d/ablage.zip//2024/", "rechnung.txt", false);
    // A location with a member step marks the row as lying inside the archive; the step names the
    // path inside the archive.
    member.member = std::make_shared<const TEntryLocation>(TEntryLocation{"/d/", "ablage.zip", {{"2024/rechnung.txt", 0}}});
    list.AppendEntry(member);
    const auto result = DeleteFiles(nullptr, list, {0, 1}, {});
    QVERIFY(!result.has_value());
    QVERIFY(trash.calls.isEmpty());
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, mkError);
    QCOMPARE(dialogs.shown[0].heading, QStringLiteral("Löschen nicht möglich"));
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("\"/d/ablage.zip//2024/rechnung.txt\" liegt in einem Archiv und "
                                                   "kann nicht einzeln gelöscht werden. Es wurde nichts gelöscht."));
    QCOMPARE(dialogs.shown[0].buttons, TMessageButtons(mbOK));
}

void TstDeleteFiles::fiveWithTwoUndeletable()
{
    // Runs once with two failures and once with one, because the report uses a different verb form
    // for one item.
    for (int failing : {2, 1}) {
        TFakeDialogs dialogs;
        TFakeTrash trash;
        TResultList list;
        for (int i = 0; i < 5; ++i)
            list.AppendEntry(Row("/d/", "f" + QByteArray::number(i), false));
        trash.failing = {"/d/f1", "/d/f3"};
        if (failing == 1)
            trash.failing.remove("/d/f3");
        // No answers are set, so the fake dialogs let the run go ahead.
        DeleteFiles(nullptr, list, AllRows(list));
        // Every selected file is attempted, even after a failure.
        QCOMPARE(trash.calls.size(), 5);
        QCOMPARE(dialogs.shown[0].heading, QStringLiteral("Elemente in den Papierkorb verschieben?"));
        QCOMPARE(dialogs.shown[0].text, QStringLiteral("Sollen die 5 markierten Elemente in den Papierkorb verschoben werden?"));
        QCOMPARE(dialogs.shown[1].kind, mkError);
        QCOMPARE(dialogs.shown[1].heading, QStringLiteral("Nicht alles verschoben"));
        QCOMPARE(dialogs.shown[1].text, failing == 2
                                            ? QStringLiteral("2 von 5 Elemente konnten nicht in den Papierkorb verschoben werden.")
                                            : QStringLiteral("1 von 5 Elemente konnte nicht in den Papierkorb verschoben werden."));
    }
}

void TstDeleteFiles::answerNoChangesNothing()
{
    TFakeDialogs dialogs;
    // The question is answered No, so nothing is touched and no hook is called.
    dialogs.answers = {mbNo};
    const QByteArray path = m_work + "bleibt.txt";
    WriteFile(path, "x");
    TResultList list;
    list.AppendEntry(Row(m_work, "bleibt.txt", false));
    bool touched = false;
    TDeleteHooks hooks;
    hooks.updateControlStates = [&](bool) { touched = true; };
    QVERIFY(!DeleteFiles(nullptr, list, {0}, hooks).has_value());
    QVERIFY(Exists(path));
    QCOMPARE(dialogs.shown.size(), 1); // the question only, no report
    QVERIFY(!touched);
    // Nothing selected: not even a question.
    QVERIFY(!DeleteFiles(nullptr, list, {}).has_value());
    QCOMPARE(dialogs.shown.size(), 1);
}

void TstDeleteFiles::fileThenItsFolderOnDisk()
{
    // The folder hit is listed above its only file; the file goes first, so the folder is
    // empty by its turn.
    TFakeDialogs dialogs;
    MakeDir(m_work + "ordner");
    WriteFile(m_work + "ordner/einzig.txt", "x");
    TResultList list;
    list.AppendEntry(Row(m_work, "ordner", true));
    list.AppendEntry(Row(m_work + "ordner/", "einzig.txt", false));
    // No fake trash here, so the real GIO trash and the real folder are used.
    const auto r = DeleteFiles(nullptr, list, AllRows(list));
    QCOMPARE(r->deleted, 2);
    QVERIFY(!Exists(m_work + "ordner"));
    QCOMPARE(dialogs.shown[1].text, QStringLiteral("Es wurden 2 Elemente in den Papierkorb verschoben."));
    QVERIFY(Exists(TrashDir() + "/files/einzig.txt"));
    QVERIFY(!Exists(TrashDir() + "/files/ordner")); // folders never go to the trash
}

void TstDeleteFiles::folderWithOtherFilesIsLeft()
{
    TFakeDialogs dialogs;
    MakeDir(m_work + "voll");
    WriteFile(m_work + "voll/gewaehlt.txt", "x");
    WriteFile(m_work + "voll/andere.txt", "y");
    TResultList list;
    list.AppendEntry(Row(m_work, "voll", true));
    list.AppendEntry(Row(m_work + "voll/", "gewaehlt.txt", false));
    const auto r = DeleteFiles(nullptr, list, AllRows(list));
    QCOMPARE(r->deleted, 1);
    // The folder still holds a file that was not selected, so removing it fails; it is listed by
    // its path without a trailing slash.
    QCOMPARE(r->failures, QByteArrayList{m_work + "voll"});
    QCOMPARE(ReadAll(m_work + "voll/andere.txt"), QByteArray("y"));
    QVERIFY(!Exists(m_work + "voll/gewaehlt.txt"));
    QCOMPARE(dialogs.shown[1].text, QStringLiteral("1 von 2 Elemente konnte nicht in den Papierkorb verschoben werden."));
}

void TstDeleteFiles::folderAndSubfolderInOrder()
{
    TFakeDialogs dialogs;
    MakeDir(m_work + "oben");
    MakeDir(m_work + "oben/unten");
    WriteFile(m_work + "oben/unten/f.txt", "x");
    TResultList list;
    list.AppendEntry(Row(m_work, "oben", true));
    list.AppendEntry(Row(m_work + "oben/", "unten", true));
    list.AppendEntry(Row(m_work + "oben/unten/", "f.txt", false));
    const auto r = DeleteFiles(nullptr, list, AllRows(list));
    QCOMPARE(r->deleted, 3);
    QVERIFY(!Exists(m_work + "oben"));
    // Rows stay after the run, so the same list can be run again below.
    QCOMPARE(list.Count(), 3);

    // The same order seen from the trash's side.
    TFakeTrash fake;
    DeleteFiles(nullptr, list, AllRows(list));
    // Deepest first: the file, then its folder, then the folder above.
    QCOMPARE(fake.calls, (QByteArrayList{"file:" + m_work + "oben/unten/f.txt", "folder:" + m_work + "oben/unten",
                                         "folder:" + m_work + "oben"}));
}

void TstDeleteFiles::hundredThousandEntries()
{
    TFakeDialogs dialogs;
    TFakeTrash trash;
    TResultList list;
    for (int i = 0; i < 100000; ++i) {
        const QByteArray name = "n" + QByteArray::number(i);
        list.AppendEntry(Row("/viel/", name, false));
        // One name in every 1000 fails: 100 failures, so 100000 - 100 = 99900 deleted.
        if (i % 1000 == 0)
            trash.failing.insert("/viel/" + name);
    }
    qsizetype lastDone = -1;
    TDeleteHooks hooks;
    // Returns true only when total is the full selection size; the last report has done equal to
    // total minus one.
    hooks.progress = [&](qsizetype done, qsizetype total) {
        lastDone = done;
        return total == 100000;
    };
    const auto r = DeleteFiles(nullptr, list, AllRows(list), hooks);
    QCOMPARE(trash.calls.size(), 100000);
    QCOMPARE(lastDone, 99999);
    QCOMPARE(r->deleted, 99900);
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("Sollen die 100000 markierten Elemente in den Papierkorb verschoben werden?"));
    QCOMPARE(dialogs.shown[1].text, QStringLiteral("100 von 100000 Elemente konnten nicht in den Papierkorb verschoben werden."));
}

void TstDeleteFiles::windowKeepsPaintingDuringALongRun()
{
    // 3 ms per file over 60 files keeps the run busy for about 180 ms.
    struct TSlowTrash : TFakeTrash {
        bool TrashFile(const QByteArray &path) override
        {
            ::usleep(3000);
            return TFakeTrash::TrashFile(path);
        }
    } trash;
    struct TPainted : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent *) override { ++paints; }
    } window;
    window.resize(200, 100);
    window.show();
    // Waits for the window to appear and flushes pending paints, then the counter is reset so only
    // paints during the run count.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    TFakeDialogs dialogs;
    TResultList list;
    for (int i = 0; i < 60; ++i)
        list.AppendEntry(Row("/langsam/", "n" + QByteArray::number(i), false));
    window.paints = 0;
    window.update(); // a repaint becomes due while the run is busy
    int paintsBeforeLast = -1;
    TDeleteHooks hooks;
    hooks.progress = [&](qsizetype done, qsizetype total) {
        // Takes the count at the last progress report; a positive number shows that paint events
        // were handled before the run ended.
        if (done == total - 1)
            paintsBeforeLast = window.paints;
        return true;
    };
    DeleteFiles(&window, list, AllRows(list), hooks);
    QCOMPARE(trash.trashed.size(), 60);
    QVERIFY(paintsBeforeLast > 0);
}

void TstDeleteFiles::linkToAFolderGoesToTheTrashAsALink()
{
    // A link to a folder is listed as a folder hit; deleting it moves the link into the trash
    // and leaves the folder it points to with everything in it.
    TFakeDialogs dialogs;
    MakeDir(m_work + "echt");
    WriteFile(m_work + "echt/inhalt.txt", "bleibt");
    QVERIFY(::symlink((m_work + "echt").constData(), (m_work + "verweis").constData()) == 0);
    TResultList list;
    // The link is listed as a folder hit.
    list.AppendEntry(Row(m_work, "verweis", true));

    const auto result = DeleteFiles(nullptr, list, {0});
    QVERIFY(result.has_value());
    QCOMPARE(result->deleted, qsizetype(1));
    QVERIFY(result->failures.isEmpty());
    QVERIFY(!Exists(m_work + "verweis"));
    QVERIFY(IsLink(TrashDir() + "/files/verweis"));
    QCOMPARE(ReadAll(m_work + "echt/inhalt.txt"), QByteArray("bleibt"));
    QCOMPARE(dialogs.shown.last().text, QStringLiteral("Es wurde 1 Element in den Papierkorb verschoben."));
}

void TstDeleteFiles::noTrashGivesTheReasonAndOffersDeletingForGood()
{
    // A tmpfs has no trash (GIO refuses it). The file stays unless the user agrees, in a
    // second question whose default is Nein, to delete it for good.
    const QByteArray mountPoint = m_work + "ram";
    MakeDir(mountPoint);
    // Mounting needs privileges; without them the test is skipped.
    if (::mount("zolv-test", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("no permission to mount a tmpfs here");
    // Detaches the mount when the scope ends, also when a failing QVERIFY returns early;
    // MNT_DETACH unmounts even if the mount is still busy.
    struct TUnmount {
        QByteArray at;
        ~TUnmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{mountPoint};
    const QByteArray file = mountPoint + "/fluechtig.txt";

    for (const TMessageButton second : {mbNo, mbYes}) {
        // The file is written again for each round.
        WriteFile(file, "x");
        TFakeDialogs dialogs;
        // Answers in order: first the trash question, then the delete-for-good question.
        dialogs.answers = {mbYes, second};
        TResultList list;
        list.AppendEntry(Row(mountPoint + "/", "fluechtig.txt", false));
        const auto result = DeleteFiles(nullptr, list, {0});
        QVERIFY(result.has_value());
        // The trash question, the delete-for-good question and the report.
        QCOMPARE(dialogs.shown.size(), 3);
        QCOMPARE(dialogs.shown[1].heading, QStringLiteral("Endgültig löschen?"));
        QVERIFY(dialogs.shown[1].text.contains(QStringLiteral("ohne Papierkorb")));
        QCOMPARE(dialogs.shown[1].buttons, mbYes | mbNo);
        QCOMPARE(dialogs.shown[1].defaultButton, mbNo);
        if (second == mbNo) {
            QVERIFY(Exists(file));
            QCOMPARE(dialogs.shown[2].heading, QStringLiteral("Nicht alles verschoben"));
            QCOMPARE(dialogs.shown[2].text, QStringLiteral("1 von 1 Elemente konnte nicht in den Papierkorb verschoben werden.\n\n"
                                                           "Ein Element liegt auf einem Datenträger ohne Papierkorb."));
        } else {
            QVERIFY(!Exists(file));
            QCOMPARE(dialogs.shown[2].heading, QStringLiteral("Gelöscht"));
            QCOMPARE(dialogs.shown[2].text, QStringLiteral("In den Papierkorb verschoben: 0, endgültig gelöscht: 1."));
            QCOMPARE(result->deleted, qsizetype(1));
        }
    }
}

int main(int argc, char **argv)
{
    // mkdtemp replaces XXXXXX in place, so the array must be writable; the program exits with 2
    // when it fails.
    QByteArray base = QDir::tempPath().toLocal8Bit() + "/zolv-trash-XXXXXX";
    if (!::mkdtemp(base.data()))
        return 2;
    g_base = base;
    MakeDir(g_base + "/home");
    // Before the first use of GLib's folder functions: they cache what they read. The data
    // folder is left missing on purpose, as on a fresh account; the trash must create it.
    ::setenv("HOME", (g_base + "/home").constData(), 1);
    ::setenv("XDG_DATA_HOME", (g_base + "/home/.local/share").constData(), 1);
    // Widgets and the exposure wait need a QApplication.
    QApplication app(argc, argv);
    TstDeleteFiles test;
    const int rc = QTest::qExec(&test, argc, argv);
    // Removes the base, trash included, after all tests, and returns qExec's result.
    RemoveTree(g_base);
    return rc;
}

#include "tst_DeleteFiles.moc"
