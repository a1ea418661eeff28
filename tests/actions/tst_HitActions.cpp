// The list and preview actions on hits, driven through THitActions with the platform fakes,
// and printed for real into PDF files that poppler reads back.
#include "actions/HitRows.h"
#include "actions/ui/HitActions.h"
#include "actions/ui/ResultListInteraction.h"
#include "actions/ui/StyledDocument.h"
#include "documents/DocumentFixtures.h"
#include "documents/MemberAccess.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeDialogs.h"
#include "platform/FakeFileDialogs.h"
#include "platform/FakeLauncher.h"
#include "platform/FakePrinter.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Launcher.h"
#include "preview/ui/PreviewView.h"
#include "search/ResultList.h"
#include "support/AtomicFile.h"
#include "support/Errors.h"
#include "support/Globals.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>

#include <cerrno>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Nesting depth of the busy cursor. The handler installed in initTestCase raises it on begin and
// lowers it on end, and cleanup requires it to be zero after every test, so any action that turns
// the hourglass on must also turn it off, including on error paths.
int g_busy = 0;      // cursor depth now
// Counts every begin of the busy cursor and is never decreased. init resets it before each test,
// so a test can compare it with how many of its actions should show the hourglass.
int g_busyCalls = 0; // how often it went on

// Returns the whole file, or the marker "<missing>" when the file cannot be opened, so a file that
// is absent never compares equal to expected content. The path stays in bytes until decodeName
// maps it to the local file name.
QByteArray ReadFile(const QByteArray &path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Starts a command-line tool, waits up to sixty seconds and returns its standard output decoded as
// UTF-8. If the tool does not finish in time or does not start, it returns "<program failed>",
// which none of the texts the tests look for contains. Standard error is dropped.
QString Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from the "Pages:" line that pdfinfo prints. If no such line appears, for
// example because the tool failed, it returns -1, which no real page count equals.
int PdfPages(const QString &pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A small file system of its own below a folder, mounted for the length of a test; tests
// that need one skip where the system does not let them mount.
class TMountScope {
public:
    // Mounts a tmpfs over dir with the given options and flags. m_ok records whether the mount
    // call returned 0, which usually needs privileges.
    TMountScope(const QByteArray &dir, const char *options, unsigned long flags)
        : m_dir(dir), m_ok(::mount("tmpfs", dir.constData(), "tmpfs", flags, options) == 0)
    {
    }
    // Unmounts only after a successful mount, so a failed mount never takes down whatever was
    // already mounted at dir. The result of umount is not checked.
    ~TMountScope()
    {
        if (m_ok)
            ::umount(m_dir.constData());
    }
    // Lets a test skip itself when the mount was refused.
    bool Ok() const { return m_ok; }

private:
    QByteArray m_dir;
    bool m_ok;
};

} // namespace

// Each slot builds its own fakes and Window, runs actions on them and then checks what the fakes
// recorded. The busy-cursor counters are the only state shared between tests, and init and cleanup
// reset and check them.
class TestHitActions : public QObject {
    Q_OBJECT

    // One window's worth of state: the list, its selection, the preview and the actions.
    struct Window {
        // Must stay declared above selection and actions. Members are built in declaration order,
        // and both of those take a reference to the list when they are constructed.
        TResultList list;
        // The selection model works over list. Rows are selected by row index in the list's
        // present order.
        QItemSelectionModel selection{&list};
        QTextEdit preview;
        // Gets the list, selection and preview declared above it, so all three exist before the
        // actions do. Its first argument is null.
        THitActions actions{nullptr, list, selection, preview};

        // Adds each row to the selection without clearing earlier ones. That is why tests call
        // clearSelection first when they want exactly one row. The order of the rows given does
        // not decide which row counts as first.
        void Select(std::initializer_list<int> rows)
        {
            for (int r : rows)
                selection.select(list.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Writes two file headers and three text lines into the preview. Each line marks one
        // occurrence four characters long starting at at. For example, at 9 in "Preis in Euro für
        // Bücher 𝄞" marks 9 to 13, which is "Euro", and at 0 in "EURO <b>&amp;" marks "EURO".
        void FillPreview()
        {
            auto line = [](const QString &text, qsizetype at) {
                TShownLine shown;
                shown.text = text;
                shown.occurrences = {{at, at + 4}};
                // length is counted in UTF-16 units, so the musical symbol at the end counts as
                // two.
                shown.length = text.size();
                return shown;
            };
            TPreviewWriter w(&preview);
            // The headers and lines hold non-ASCII characters, a character outside the BMP and
            // literal markup ("<b>&amp;"). This lets the copy, save and print tests see how each
            // of these comes through. The markup must stay plain text, not formatting.
            w.AppendHeader(QStringLiteral("/daten/Größe €.txt"));
            w.AppendLine(3, line(QStringLiteral("Preis in Euro für Bücher 𝄞"), 9));
            w.AppendLine(4, line(QStringLiteral("EURO <b>&amp;"), 0));
            w.AppendHeader(QStringLiteral("/daten/b.txt"));
            w.AppendLine(12, line(QStringLiteral("euro"), 0));
            w.Finish();
        }
    };

private slots:
    // Installs the busy-cursor hooks once for all tests. Begin raises both counters, and end
    // lowers only the depth.
    void initTestCase()
    {
        SetBusyCursorHandler([] { ++g_busy, ++g_busyCalls; }, [] { --g_busy; });
    }
    void init() { g_busyCalls = 0; }
    // Runs after every test and every data row, so an action that returns without ending its busy
    // cursor fails the test that used it.
    void cleanup() { QCOMPARE(g_busy, 0); }

    // With nothing selected, CurrentRow is -1 and opening launches nothing. After rows 2, 0 and 1
    // are selected, the current row is 0: the lowest selected row in the list's present order, not
    // the first one selected.
    void openingTakesTheFirstSelectedRowInPresentOrder()
    {
        TFakeLauncher launcher;
        TFakeDialogs dialogs;
        Window w;
        w.list.AppendEntry(HitRow("/c/", "c.txt"));
        w.list.AppendEntry(HitRow("/a/", "a.txt"));
        w.list.AppendEntry(HitRow("/b/", "b.txt"));
        QCOMPARE(w.actions.CurrentRow(), -1);
        w.actions.OpenFileStd();
        QVERIFY(launcher.launches.isEmpty());

        w.Select({2, 0, 1});
        QCOMPARE(w.actions.CurrentRow(), 0);
        w.actions.OpenFileStd();
        // The folder action records the file itself as target and its folder, with trailing slash,
        // as argument.
        w.actions.OpenFolder();
        // A bare program name is looked up, and the launch target is a full path ending in "/sh",
        // while the file goes in as the argument.
        w.actions.OpenFileAlternative(QStringLiteral("sh"));
        QCOMPARE(launcher.launches.size(), 3);
        QCOMPARE(launcher.launches[0].kind, TFakeLauncher::lkDocument);
        QCOMPARE(launcher.launches[0].target, QByteArray("/c/c.txt"));
        QCOMPARE(launcher.launches[1].kind, TFakeLauncher::lkFolder);
        QCOMPARE(launcher.launches[1].target, QByteArray("/c/c.txt"));
        QCOMPARE(launcher.launches[1].argument, QByteArray("/c/"));
        QCOMPARE(launcher.launches[2].kind, TFakeLauncher::lkProgram);
        QVERIFY(launcher.launches[2].target.endsWith("/sh"));
        QCOMPARE(launcher.launches[2].argument, QByteArray("/c/c.txt"));

        // After sorting the first selected row is another one.
        w.selection.select(w.list.index(0, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        // With c deselected, b and a stay selected. After the descending sort the order is c, b,
        // a, so the first selected row is now b, which the open below must follow.
        w.list.Sort(TResultList::colName, sdDescending); // c, b, a; selected b and a
        launcher.launches.clear();
        w.actions.OpenFileStd();
        QCOMPARE(launcher.launches.value(0).target, QByteArray("/b/b.txt"));
        // None of the opens above showed a message.
        QVERIFY(dialogs.shown.isEmpty());
    }

    // A file inside an archive opens (and drags) as a copy in the private folder, which no
    // name in the archive can leave; its folder action shows the archive.
    void membersOpenAsPrivateCopiesAndShowTheirArchive()
    {
        TFakeLauncher launcher;
        TFakeDialogs dialogs;
        TempTree t;
        // The second member's name climbs out with "../../". The private copy made for it must
        // still land inside the private folder.
        t.File("ablage.tar", MakeArchive("ustar", "", {{"d/a.txt", "Inhalt A"}, {"../../boese.txt", "b\xC3\xB6se"}}));
        const QByteArray archive = t.NativeRoot() + "ablage.tar";
        Window w;
        w.list.AppendEntry(MemberRow(archive, {{"d/a.txt", 0}}));
        w.list.AppendEntry(MemberRow(archive, {{"../../boese.txt", 1}}));
        w.list.AppendEntry(MemberRow(archive, {{"fehlt.txt", 2}}));
        const QByteArray privateFolder = PrivateExtractFolder();
        // Rows 0 and 1 exist in the archive. Row 2 names a member that is absent and is checked
        // separately below.
        for (int row : {0, 1}) {
            w.selection.clearSelection();
            w.Select({row});
            launcher.launches.clear();
            w.actions.OpenFileStd();
            w.actions.OpenFolder();
            QCOMPARE(launcher.launches.size(), 2);
            const QByteArray copy = launcher.launches[0].target;
            QCOMPARE(launcher.launches[0].kind, TFakeLauncher::lkDocument);
            // The copy must sit below the private folder and its path must hold no "/../", so the
            // climbing name cannot place it anywhere else.
            QVERIFY2(copy.startsWith(privateFolder + "/") && !copy.contains("/../"), copy.constData());
            QCOMPARE(ReadFile(copy), row == 0 ? QByteArray("Inhalt A") : QByteArray("b\xC3\xB6se"));
            QCOMPARE(launcher.launches[1].kind, TFakeLauncher::lkFolder);
            // For a member, the folder action opens the archive file as target, with the archive's
            // own folder as argument.
            QCOMPARE(launcher.launches[1].target, archive);
            QCOMPARE(launcher.launches[1].argument, t.NativeRoot());
        }
        // The drag data for row 0 has a file URL pointing into the private folder, percent-encoded
        // with "/" left as is. The plain text is the archive path, then "//", then the member
        // name.
        std::unique_ptr<QMimeData> mime(BuildDragMimeData(w.list, {0}));
        const QByteArray uris = mime->data(QStringLiteral("text/uri-list"));
        QVERIFY2(uris.startsWith("file://" + privateFolder.toPercentEncoding("/")), uris.constData());
        QCOMPARE(mime->text(), QString::fromUtf8(archive + "//d/a.txt"));
        QVERIFY(dialogs.shown.isEmpty());

        // A member that is not in the archive (any more) is told, nothing is opened.
        w.selection.clearSelection();
        // Row 2 names a member the archive does not hold. Opening it must show one "Entpacken
        // nicht möglich" message and launch nothing.
        w.Select({2});
        launcher.launches.clear();
        w.actions.OpenFileStd();
        QVERIFY(launcher.launches.isEmpty());
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].heading, QStringLiteral("Entpacken nicht möglich"));
    }

    // Members of one name are told apart by their place in the archive: opening and dragging
    // each one gives its own bytes, whatever the others are called.
    void duplicateMembersOpenAndDragTheirOwnBytes()
    {
        TFakeLauncher launcher;
        TFakeDialogs dialogs;
        TempTree t;
        // The first two members share the name "dup.txt" and the third differs only by a "./"
        // prefix. All three rows name "dup.txt", so only the index in the pair tells them apart.
        t.File("dup.tar", MakeArchive("ustar", "", {{"dup.txt", "erste"}, {"dup.txt", "zweite"}, {"./dup.txt", "dritte"}}));
        const QByteArray archive = t.NativeRoot() + "dup.tar";
        Window w;
        for (qint64 i = 0; i < 3; ++i)
            w.list.AppendEntry(MemberRow(archive, {{"dup.txt", i}}));
        const QList<QByteArray> expected{"erste", "zweite", "dritte"};
        for (int row = 0; row < 3; ++row) {
            w.selection.clearSelection();
            w.Select({row});
            launcher.launches.clear();
            w.actions.OpenFileStd();
            QCOMPARE(launcher.launches.size(), 1);
            QCOMPARE(ReadFile(launcher.launches[0].target), expected[row]);
            std::unique_ptr<QMimeData> mime(BuildDragMimeData(w.list, {row}));
            const QByteArray uri = mime->data(QStringLiteral("text/uri-list")).trimmed();
            QCOMPARE(ReadFile(QByteArray::fromPercentEncoding(uri.mid(int(strlen("file://"))))), expected[row]);
        }
        QVERIFY(dialogs.shown.isEmpty());
    }

    void folderHitOpensItsContainingFolder()
    {
        TFakeLauncher launcher;
        Window w;
        // The last argument marks the hit as a folder, whose folder field is its parent.
        w.list.AppendEntry(HitRow("/daten/", "Projekte", true));
        w.Select({0});
        // A folder hit opens its parent with the folder itself as target. The standard open then
        // opens the folder directly.
        w.actions.OpenFolder();
        w.actions.OpenFileStd();
        QCOMPARE(launcher.launches.size(), 2);
        QCOMPARE(launcher.launches[0].target, QByteArray("/daten/Projekte"));
        QCOMPARE(launcher.launches[0].argument, QByteArray("/daten/"));
        QCOMPARE(launcher.launches[1].target, QByteArray("/daten/Projekte"));
    }

    // Each row names an alternative program that cannot be used, with the exact heading and text
    // of the error expected.
    void alternativeProgramErrors_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        // Held in m_keep because QTest runs the rows after this function returns. A local tree
        // would already have deleted the folder and the script by then. Resetting m_keep drops any
        // tree kept earlier.
        TempTree *tree = new TempTree; // kept for the rows below
        const QString folder = tree->Folder(QStringLiteral("ordner"));
        // A script file that the "not executable" row uses as a program that cannot be run.
        const QString plain = tree->File(QStringLiteral("kein-programm.sh"), "#!/bin/sh\n");
        // %1 is filled with the program exactly as configured, whether a path or a bare name.
        const QString notFound = QStringLiteral("Die in den Einstellungen definierte alternative Anwendung \"%1\" "
                                                "konnte nicht gefunden werden!");
        QTest::newRow("empty") << QString() << QStringLiteral("Keine alternative Anwendung definiert")
                               << QStringLiteral("Um die Datei mit einer alternativen Anwendung zu öffnen, müssen Sie "
                                                 "diese zuvor einmalig in den Einstellungen definieren.");
        QTest::newRow("folder") << folder << QStringLiteral("Anwendung nicht gefunden") << notFound.arg(folder);
        QTest::newRow("not executable") << plain << QStringLiteral("Anwendung nicht gefunden") << notFound.arg(plain);
        QTest::newRow("missing") << QStringLiteral("/nirgends/editor") << QStringLiteral("Anwendung nicht gefunden")
                                 << notFound.arg(QStringLiteral("/nirgends/editor"));
        // A name without a slash is looked up in PATH, and this one is expected to be found
        // nowhere.
        QTest::newRow("name not in PATH") << QStringLiteral("kein-solcher-editor-xyz")
                                          << QStringLiteral("Anwendung nicht gefunden")
                                          << notFound.arg(QStringLiteral("kein-solcher-editor-xyz"));
        m_keep.reset(tree);
    }
    // Every row must yield exactly one error message with only an OK button, and no launch at all.
    void alternativeProgramErrors()
    {
        QFETCH(QString, program);
        QFETCH(QString, heading);
        QFETCH(QString, text);
        TFakeLauncher launcher;
        TFakeDialogs dialogs;
        Window w;
        w.list.AppendEntry(HitRow("/a/", "a.txt"));
        w.Select({0});
        w.actions.OpenFileAlternative(program);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].kind, mkError);
        QCOMPARE(dialogs.shown[0].heading, heading);
        QCOMPARE(dialogs.shown[0].text, text);
        QCOMPARE(dialogs.shown[0].buttons, TMessageButtons(mbOK));
        QVERIFY(launcher.launches.isEmpty());
    }

    void alternativeProgramThatCannotStartIsReported()
    {
        TFakeLauncher launcher;
        TFakeDialogs dialogs;
        // The lookup succeeds, but the fake launcher reports ENOEXEC when starting. The launch is
        // still recorded, and the message must carry the system text for that error.
        launcher.startError = ENOEXEC;
        Window w;
        w.list.AppendEntry(HitRow("/a/", "a.txt"));
        w.Select({0});
        w.actions.OpenFileAlternative(QStringLiteral("/bin/sh"));
        QCOMPARE(launcher.launches.size(), 1);
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY(dialogs.shown[0].text.contains(SystemErrorText(ENOEXEC)));
    }

    void doubleClick_data()
    {
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<bool>("alternativeChosen");
        QTest::addColumn<QString>("program");
        // -1 means no launch is expected. Otherwise it is the launch kind as an int, because QTest
        // columns need a registered type.
        QTest::addColumn<int>("launchKind"); // -1: nothing
        QTest::addColumn<int>("messages");
        QTest::newRow("associated") << true << false << QStringLiteral("sh") << int(TFakeLauncher::lkDocument) << 0;
        QTest::newRow("alternative") << true << true << QStringLiteral("sh") << int(TFakeLauncher::lkProgram) << 0;
        // Choosing the alternative with no program named falls back to the associated application,
        // and no message is shown.
        QTest::newRow("alternative chosen, none named")
            << true << true << QString() << int(TFakeLauncher::lkDocument) << 0;
        // A folder named as program gives the not-found message and no launch.
        QTest::newRow("alternative chosen, a folder named") << true << true << QStringLiteral("/tmp") << -1 << 1;
        // An invalid index, a click below the rows, does nothing whatever the settings, even with
        // a row selected.
        QTest::newRow("below the rows") << false << true << QStringLiteral("sh") << -1 << 0;
        QTest::newRow("below the rows, associated") << false << false << QString() << -1 << 0;
    }
    void doubleClick()
    {
        QFETCH(bool, onRow);
        QFETCH(bool, alternativeChosen);
        QFETCH(QString, program);
        QFETCH(int, launchKind);
        QFETCH(int, messages);
        TFakeLauncher launcher;
        TFakeDialogs dialogs;
        Window w;
        w.list.AppendEntry(HitRow("/a/", "a b.txt"));
        w.Select({0});
        // Column 1 is used to show that a double click on any column of a row counts.
        w.actions.LVFilesDblClick(onRow ? w.list.index(0, 1) : QModelIndex(), alternativeChosen, program);
        QCOMPARE(dialogs.shown.size(), messages);
        if (messages)
            QCOMPARE(dialogs.shown[0].heading, QStringLiteral("Anwendung nicht gefunden"));
        QCOMPARE(launcher.launches.size(), launchKind < 0 ? 0 : 1);
        if (launchKind >= 0) {
            QCOMPARE(int(launcher.launches[0].kind), launchKind);
            const TFakeLauncher::Launch &l = launcher.launches[0];
            // A program launch carries the path as its argument, and the other kinds carry it as
            // target. The space in "a b.txt" must stay inside the one path.
            QCOMPARE(l.kind == TFakeLauncher::lkProgram ? l.argument : l.target, QByteArray("/a/a b.txt"));
        }
    }

    // No fake launcher is built here, so the real one starts the helper, which records the
    // arguments it receives into out.
    void alternativeProgramGetsThePathAsOneArgument()
    {
        // The real launcher and a program that writes down its arguments.
        TempTree tree;
        TFakeDialogs dialogs;
        const QByteArray out = tree.NativeRoot() + "argv.out";
        const QString helper = QFile::decodeName(ArgvRecorder(tree, out));
        Window w;
        // The name holds a leading dash, quotes, a semicolon, a dollar sign, backquotes, a space
        // and bytes that are not valid UTF-8.
        const QByteArray name = "-a \"b\" 'c'; $d `e` \xe4\xff.txt";
        w.list.AppendEntry(HitRow("/eigene dateien/", name));
        w.Select({0});
        w.actions.OpenFileAlternative(helper);
        // The launch does not wait for the program, so this polls for up to ten seconds until the
        // output file appears.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QFile::decodeName(out)), 10000);
        // The expected bytes are the whole path and one terminating NUL. Every byte of the name
        // must therefore arrive unchanged in a single argument, with no splitting or quoting.
        QCOMPARE(ReadFile(out), "/eigene dateien/" + name + '\0');
        QVERIFY(dialogs.shown.isEmpty());
    }

    void fileUrlsKeepEveryByte()
    {
        const QByteArray path = "/d/a b#c?d%e/caf\xe9\xff \xe2\x82\xac.txt";
        // Space, "#", "?", "%" and each non-ASCII byte are percent-encoded byte by byte, so the
        // raw bytes survive even where they are not UTF-8.
        const QUrl url = FileUrlFromPath(path);
        QVERIFY(url.isValid());
        QVERIFY(url.isLocalFile());
        QCOMPARE(url.toEncoded(), QByteArray("file:///d/a%20b%23c%3Fd%25e/caf%E9%FF%20%E2%82%AC.txt"));
        QCOMPARE(QByteArray::fromPercentEncoding(url.toEncoded().mid(7)), path);
    }

    // Pairs of "description|patterns" become Qt filters. "*.*" becomes "*", a description without
    // a parenthesis gets its patterns appended, and ";" between patterns becomes a space.
    void filterPairsBecomeQtFilters()
    {
        QCOMPARE(QtNameFilters(QStringLiteral("Textdatei (*.txt)|*.txt|Alle Dateien (*.*)|*.*")),
                 QStringList({QStringLiteral("Textdatei (*.txt)"), QStringLiteral("Alle Dateien (*)")}));
        QCOMPARE(QtNameFilters(QStringLiteral("Profile|*.zvp;*.ini")), QStringList({QStringLiteral("Profile (*.zvp *.ini)")}));
    }

    // The list copies take every row in the present order, whatever is selected. CopyPath takes
    // the folder of the current row.
    void copiesTakeEveryRowInPresentOrder()
    {
        TFakeClipboard clipboard;
        Window w;
        w.actions.CopySearchResult();
        w.actions.CopySearchResultIncludingPath();
        w.actions.CopyPath();
        // On an empty list, none of the three copies writes to the clipboard.
        QCOMPARE(clipboard.copies, 0); // an empty list copies nothing
        // Resets the counter so that only the hourglass use of the copies below is counted.
        g_busyCalls = 0;

        w.list.AppendEntry(HitRow("/y/", "b.txt"));
        w.list.AppendEntry(HitRow("/daten/", "Projekte", true));
        w.list.AppendEntry(HitRow("/x/", "a.txt"));
        w.Select({1}); // only some rows selected: the list copies still take all
        w.actions.CopySearchResult();
        QCOMPARE(clipboard.text, QStringLiteral("b.txt\nProjekte\na.txt\n"));
        w.actions.CopySearchResultIncludingPath();
        QCOMPARE(clipboard.text, QStringLiteral("/y/b.txt\n/daten/Projekte\n/x/a.txt\n"));
        w.actions.CopyPath();
        // A folder hit's folder field is its parent, so CopyPath gives "/daten/".
        QCOMPARE(clipboard.text, QStringLiteral("/daten/")); // the folder hit's parent
        // The two list copies turned the hourglass on once each, and CopyPath did not turn it on.
        QCOMPARE(g_busyCalls, 2); // the folder copy runs without the hourglass

        // After the sort, both list copies follow the new order: a.txt, b.txt, then Projekte.
        w.list.Sort(TResultList::colName, sdAscending);
        w.actions.CopySearchResultIncludingPath();
        QCOMPARE(clipboard.text, QStringLiteral("/x/a.txt\n/y/b.txt\n/daten/Projekte\n"));
        w.actions.CopySearchResult();
        QCOMPARE(clipboard.text, QStringLiteral("a.txt\nb.txt\nProjekte\n"));
    }

    // CopyPreview copies the whole preview, not just the selected characters 30 to 33, and leaves
    // that selection as it was.
    void copyPreviewTakesAllAndKeepsTheSelection()
    {
        TFakeClipboard clipboard;
        Window w;
        w.FillPreview();
        QTextCursor c = w.preview.textCursor();
        c.setPosition(30);
        c.setPosition(33, QTextCursor::KeepAnchor);
        w.preview.setTextCursor(c);
        w.actions.CopyPreview();
        QCOMPARE(w.preview.textCursor().selectionStart(), 30);
        QCOMPARE(w.preview.textCursor().selectionEnd(), 33);
        // The plain text is the view's text with one closing newline added.
        QCOMPARE(clipboard.text, w.preview.toPlainText() + QLatin1Char('\n'));
        QVERIFY(clipboard.rtf.startsWith("{\\rtf1"));
        // In the RTF, a line number is bold in colour 1 and right-aligned in six characters before
        // the colon. An occurrence is bold in colour 2, whatever its case.
        QVERIFY(clipboard.rtf.contains("{\\b\\cf1      3:}"));
        QVERIFY(clipboard.rtf.contains("{\\b\\cf2 Euro}"));
        QVERIFY(clipboard.rtf.contains("{\\b\\cf2 EURO}"));
        QVERIFY(clipboard.html.contains(QStringLiteral("color:#ff0000;\">Euro</span>")));
        // Markup in the text is escaped in the HTML, so "<b>&amp;" arrives as
        // "&lt;b&gt;&amp;amp;".
        QVERIFY(clipboard.html.contains(QStringLiteral("&lt;b&gt;&amp;amp;")));
        // One copy, one hourglass.
        QCOMPARE(g_busyCalls, 1);
    }

    // PreviewText splits the preview into five lines, two headers and three text lines, each a
    // list of spans with their own bold flag and optional colour.
    void previewDocumentBecomesStyledLines()
    {
        Window w;
        w.FillPreview();
        const TStyledText t = w.actions.PreviewText();
        // Two headers plus three text lines give five.
        QCOMPARE(t.lines.size(), size_t(5));
        QCOMPARE(t.pointSize, w.preview.document()->defaultFont().pointSizeF());
        QCOMPARE(t.lines[0].size(), size_t(1));
        // A header is a single bold span, and its text ends with a colon.
        QCOMPARE(t.lines[0][0].text, QStringLiteral("/daten/Größe €.txt:"));
        QVERIFY(t.lines[0][0].bold);
        QVERIFY(!t.lines[0][0].rgb); // the view's own text colour is no colour of its own
        // Span 0 of a text line is its number, span 1 the plain text before the occurrence, and
        // span 2 the occurrence.
        QCOMPARE(t.lines[1][0].text, QStringLiteral("     3:"));
        QCOMPARE(t.lines[1][0].rgb, std::optional<quint32>(kNumberRgb));
        QCOMPARE(t.lines[1][2].text, QStringLiteral("Euro"));
        QCOMPARE(t.lines[1][2].rgb, std::optional<quint32>(kOccurrenceRgb));
        QVERIFY(t.lines[1][2].bold);
        QVERIFY(!t.lines[1][1].bold && !t.lines[1][1].rgb);
        QCOMPARE(PlainFromStyledText(t), w.preview.toPlainText() + QLatin1Char('\n'));
        QTextEdit empty;
        // An empty document yields no lines at all, not one empty line.
        QVERIFY(StyledTextFromDocument(*empty.document(), Qt::black).lines.empty());
    }

    // SaveSearchResult asks for no file on an empty list. A cancelled dialog writes nothing and
    // shows no hourglass. A chosen file gets one path per line with the bytes unchanged.
    void saveListWritesEveryPathWithItsBytes()
    {
        TempTree tree;
        TFakeFileDialogs files;
        TFakeDialogs dialogs;
        Window w;
        w.actions.SaveSearchResult();
        QVERIFY(files.asked.isEmpty()); // nothing to save, no dialog

        w.list.AppendEntry(HitRow("/d/", "caf\xe9.txt"));
        w.list.AppendEntry(HitRow("/d/", "\xc3\x84rger.txt"));
        // No answer is queued, so the fake dialog is cancelled.
        w.actions.SaveSearchResult(); // cancelled
        QCOMPARE(files.asked.size(), 1);
        QVERIFY(files.asked[0].save);
        QCOMPARE(files.asked[0].request.title, QStringLiteral("Suchergebnisliste als Datei speichern"));
        QCOMPARE(files.asked[0].request.filter,
                 QStringLiteral("Textdatei (*.txt)|*.txt|CSV-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*"));
        QCOMPARE(QtNameFilters(files.asked[0].request.filter),
                 (QStringList{"Textdatei (*.txt)", "CSV-Datei (*.csv)", "Alle Dateien (*)"}));
        QCOMPARE(files.asked[0].request.defaultExtension, QStringLiteral("txt"));
        QVERIFY(files.asked[0].request.startFolder.isEmpty());
        QCOMPARE(g_busyCalls, 0);

        const QByteArray target = tree.NativeRoot() + "liste.txt";
        files.answers << target;
        w.actions.SaveSearchResult();
        // The non-UTF-8 byte in "caf\xe9" is written as is, and every line, the last included,
        // ends in "\n".
        QCOMPARE(ReadFile(target), QByteArray("/d/caf\xe9.txt\n/d/\xc3\x84rger.txt\n"));
        QVERIFY(dialogs.shown.isEmpty());
        // Only the save that wrote a file turned the hourglass on.
        QCOMPARE(g_busyCalls, 1);

        // A name ending with ".csv" gets the columns, in the order shown.
        w.list.Sort(TResultList::colName, sdDescending);
        // The upper-case ".CSV" ending still selects the column format.
        const QByteArray csv = tree.NativeRoot() + "liste.CSV";
        files.answers << csv;
        w.actions.SaveSearchResult();
        const QByteArray saved = ReadFile(csv);
        // The CSV starts with a UTF-8 byte-order mark and a header separated by semicolons, and
        // ends its lines with CRLF. Its first row is the first row after the descending sort.
        // ListCsv gives the full expected bytes.
        QVERIFY(saved.startsWith("\xEF\xBB\xBFName;Verzeichnis;Gr\xc3\xb6\xc3\x9f" "e (Bytes);Typ;Datum\r\n"
                                 "\xc3\x84rger.txt;/d/;"));
        QCOMPARE(saved, ListCsv(w.list.Entries()));
    }

    // RTF is expected whenever the path holds a lower-case ".rtf", even in a folder name. "X.RTF"
    // and ".txt" names get plain text.
    void savePreviewPicksRtfByTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("rtf");
        QTest::newRow("rtf") << QStringLiteral("fund.rtf") << true;
        QTest::newRow("rtf in the folder") << QStringLiteral("Daten.rtf/fund.txt") << true;
        QTest::newRow("capitals") << QStringLiteral("X.RTF") << false;
        QTest::newRow("text") << QStringLiteral("fund.txt") << false;
    }
    void savePreviewPicksRtfByTheName()
    {
        QFETCH(QString, name);
        QFETCH(bool, rtf);
        TempTree tree;
        TFakeFileDialogs files;
        TFakeDialogs dialogs;
        Window w;
        w.FillPreview();
        // Creates the "Daten.rtf" folder so that the row writing into it has a folder to write
        // into.
        tree.Folder(QStringLiteral("Daten.rtf"));
        const QByteArray target = tree.NativeRoot() + name.toUtf8();
        files.answers << target;
        w.actions.SavePreview();
        QCOMPARE(files.asked.size(), 1);
        QCOMPARE(files.asked[0].request.title, QStringLiteral("Fundstellen als Datei speichern"));
        QCOMPARE(files.asked[0].request.filter,
                 QStringLiteral("Rich-Text Format (*.rtf)|*.rtf|Textdatei (*.txt)|*.txt|Alle Dateien (*.*)|*.*"));
        QCOMPARE(files.asked[0].request.defaultExtension, QStringLiteral("rtf"));
        const QByteArray written = ReadFile(target);
        if (rtf) {
            QVERIFY(written.startsWith("{\\rtf1"));
            QVERIFY(written.contains("{\\b\\cf2 Euro}"));
        } else {
            // Plain text is the view's text with a closing newline, encoded as UTF-8.
            QCOMPARE(written, (w.preview.toPlainText() + QLatin1Char('\n')).toUtf8());
        }
        QVERIFY(dialogs.shown.isEmpty());
    }

    // Four ways a save can fail, each with the errno whose system text the message must show.
    void failedSaveShowsTheSystemTextAndKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("name is a folder") << QStringLiteral("folder");
        QTest::newRow("folder without write permission") << QStringLiteral("readonly");
        QTest::newRow("full disk") << QStringLiteral("full");
        QTest::newRow("missing folder") << QStringLiteral("missing");
    }
    void failedSaveShowsTheSystemTextAndKeepsTheOldFile()
    {
        QFETCH(QString, how);
        TempTree tree;
        TFakeFileDialogs files;
        TFakeDialogs dialogs;
        Window w;
        // A list big enough to fill a small disk.
        for (int i = 0; i < 4000; ++i)
            w.list.AppendEntry(HitRow("/ein/recht/langer/ordner/", "datei-" + QByteArray::number(i) + ".txt"));
        // The target folder. Depending on the row, it is made read-only, mounted over or used as
        // the target itself.
        const QByteArray dir = QFile::encodeName(tree.Folder(QStringLiteral("ziel")));
        QByteArray target = dir + "/liste.txt";
        // Lives until the end of the test, so the mount is undone after the save and its checks.
        std::unique_ptr<TMountScope> mount;
        int expected = 0;
        if (how == QLatin1String("folder")) {
            // Using the folder itself as target must fail with EISDIR.
            target = dir;
            expected = EISDIR;
        } else if (how == QLatin1String("missing")) {
            target = dir + "/fehlt/liste.txt";
            expected = ENOENT;
        } else if (how == QLatin1String("readonly")) {
            // Without root, the old file is written first and the folder is then made unwritable.
            // Replacing the file must fail with EACCES while the old content stays.
            if (::geteuid() != 0) {
                tree.File(QStringLiteral("ziel/liste.txt"), "alt\n");
                ::chmod(dir.constData(), 0555);
                expected = EACCES;
            } else {
                // root writes anywhere; a file system mounted read-only stops it as well.
                mount = std::make_unique<TMountScope>(dir, "size=64k", 0);
                if (!mount->Ok())
                    QSKIP("cannot mount a file system here");
                tree.File(QStringLiteral("ziel/liste.txt"), "alt\n");
                ::mount("tmpfs", dir.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k");
                expected = EROFS;
            }
        } else {
            // About 40 bytes per line times 4000 lines is roughly 160 KB, well beyond the 64 KB
            // tmpfs, so writing runs out of space with ENOSPC.
            mount = std::make_unique<TMountScope>(dir, "size=64k", 0);
            if (!mount->Ok())
                QSKIP("cannot mount a small file system here");
            tree.File(QStringLiteral("ziel/liste.txt"), "alt\n");
            expected = ENOSPC;
        }
        // Whatever the target held before, or "<missing>". It must be unchanged after the failed
        // save.
        const QByteArray before = ReadFile(target);
        files.answers << target;
        w.actions.SaveSearchResult();
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].kind, mkError);
        // The message is the target path, a colon and a space, then the system text of the
        // expected error.
        QCOMPARE(dialogs.shown[0].text,
                 QStringLiteral("%1: %2").arg(QFile::decodeName(target), SystemErrorText(expected)));
        QCOMPARE(ReadFile(target), before);
        // No temporary file is left behind.
        const QStringList left = QDir(QFile::decodeName(dir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // At most the old liste.txt may remain in the folder. Any other entry would be a temporary
        // file left behind by the failed write.
        QVERIFY2(left.size() <= 1, qPrintable(left.join(QLatin1Char(' '))));
        ::chmod(dir.constData(), 0755);
    }

    // The printed list is one document holding the paths joined by newlines, in 10 point, with
    // every block 10 from the left and no first-line indent.
    void printedListIsIndentedTenPixelsInTenPoints()
    {
        TFakePrinter printer;
        Window w;
        w.list.AppendEntry(HitRow("/x/", "a.txt"));
        w.list.AppendEntry(HitRow("/y/", "b.txt"));
        w.actions.PrintSearchResult();
        QCOMPARE(printer.printed.size(), size_t(1));
        const QTextDocument &doc = *printer.printed[0];
        QCOMPARE(doc.toPlainText(), QStringLiteral("/x/a.txt\n/y/b.txt"));
        QCOMPARE(doc.defaultFont().pointSizeF(), 10.0);
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            QCOMPARE(b.blockFormat().leftMargin(), 10.0);
            QCOMPARE(b.blockFormat().textIndent(), 0.0);
        }
        // One print, one hourglass.
        QCOMPARE(g_busyCalls, 1);
    }

    void printedListInPdfHasEveryLineInOrderOnItsPages()
    {
        TempTree tree;
        const QString pdf = tree.Path(QStringLiteral("liste.pdf"));
        // While this scope lives, printing goes into the file pdf, which poppler's tools then read
        // back.
        TPdfPrinterScope scope(pdf);
        Window w;
        QStringList expected;
        for (int i = 0; i < 500; ++i) {
            // The folders cycle through seven names, and the names are zero-padded, so each
            // printed line is unique and easy to compare.
            const QByteArray folder = "/daten/ordner-" + QByteArray::number(i % 7) + "/";
            const QByteArray name = "zeile-" + QByteArray::number(i).rightJustified(3, '0') + ".txt";
            w.list.AppendEntry(HitRow(folder, name));
            expected << QString::fromUtf8(folder + name);
        }
        w.actions.PrintSearchResult();
        // The layout text is split on newlines and form feeds, the page breaks. Lines are then
        // trimmed and empty ones dropped.
        QStringList lines = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                .split(QRegularExpression(QStringLiteral("[\n\f]")), Qt::SkipEmptyParts);
        for (QString &l : lines)
            l = l.trimmed();
        lines.removeAll(QString());
        // Compares line by line before the counts, so a failure names the first line that differs
        // rather than only a length.
        for (int i = 0; i < std::min(lines.size(), expected.size()); ++i)
            QCOMPARE(lines[i], expected[i]);
        QCOMPARE(lines.size(), expected.size());

        // Every line starts ten screen pixels (7.5 points) inside the printable area, and each
        // page takes as many lines as fit on the printable height at the line step on paper.
        QPrinter printer(QPrinter::HighResolution);
        // The printable area of the default printer's page in points. The PDF pages are expected
        // to share this geometry.
        const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
        const QString boxes = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        // Matches either a page start, where group 1 stays empty, or a word with its left edge and
        // top.
        const QRegularExpression word(QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\""));
        QList<QList<double>> pages; // top of each line, per page
        int words = 0;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // A page start opens a new list for the tops of the lines on that page.
            if (m.captured(1).isEmpty()) {
                pages.append(QList<double>());
                continue;
            }
            ++words;
            // Ten pixels at 96 per inch is 10 × 72 / 96 = 7.5 points, so every word must start
            // within one point of the area's left edge plus 7.5.
            QVERIFY2(std::abs(m.captured(1).toDouble() - (area.left() + 7.5)) < 1.0, qPrintable(m.captured(0)));
            pages.last().append(m.captured(2).toDouble());
        }
        // The paths contain no spaces, so each line is exactly one word.
        QCOMPARE(words, 500);
        QCOMPARE(PdfPages(pdf), int(pages.size()));
        QVERIFY(pages.size() > 1 && pages[0].size() > 1);
        const double step = pages[0][1] - pages[0][0];
        // For example, an area 770 points high with a 12-point step gives int(64.2) = 64 lines per
        // page, and 500 lines then need (500 + 63) / 64 = 8 pages.
        const int perPage = int(area.height() / step);
        QCOMPARE(int(pages.size()), (500 + perPage - 1) / perPage);
        // Every page but the last must be full.
        for (qsizetype p = 0; p + 1 < pages.size(); ++p)
            QCOMPARE(int(pages[p].size()), perPage);
    }

    // PrintPreview prints a copy of the preview with its formats, adds the 10 margin to the copy
    // only, and leaves the view's selection and margins as they were.
    void printedPreviewKeepsFormatsAndLeavesTheViewAlone()
    {
        TFakePrinter printer;
        Window w;
        w.FillPreview();
        QTextCursor c = w.preview.textCursor();
        c.setPosition(5);
        c.setPosition(9, QTextCursor::KeepAnchor);
        w.preview.setTextCursor(c);
        w.actions.PrintPreview();
        QCOMPARE(printer.printed.size(), size_t(1));
        const QTextDocument &doc = *printer.printed[0];
        QCOMPARE(doc.toPlainText(), w.preview.toPlainText());
        QCOMPARE(doc.defaultFont().pointSizeF(), w.preview.document()->defaultFont().pointSizeF());
        // Block 1 is the first text line, just after the header.
        const QTextBlock line = doc.findBlockByNumber(1);
        QCOMPARE(line.blockFormat().leftMargin(), 10.0);
        QTextCursor at(const_cast<QTextDocument *>(&doc));
        // One character into the line lies inside the line number, which must be blue and bold.
        at.setPosition(line.position() + 1);
        QCOMPARE(at.charFormat().foreground().color(), QColor(0, 0, 255));
        QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
        // One character into "Euro" lies inside the occurrence, which must be red.
        at.setPosition(line.position() + line.text().indexOf(QStringLiteral("Euro")) + 1);
        QCOMPARE(at.charFormat().foreground().color(), QColor(255, 0, 0));
        QCOMPARE(w.preview.textCursor().selectionStart(), 5);
        QCOMPARE(w.preview.textCursor().selectionEnd(), 9);
        QCOMPARE(w.preview.document()->firstBlock().blockFormat().leftMargin(), 0.0);

        // And on paper.
        TempTree tree;
        const QString pdf = tree.Path(QStringLiteral("fundstellen.pdf"));
        // Renders the printed copy to a real PDF. The short preview must fit on a single page and
        // keep its non-ASCII text.
        TPdfFilePrinter(pdf).Print(doc);
        const QString text = Run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("3: Preis in Euro für Bücher")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("/daten/Größe €.txt:")));
        QCOMPARE(PdfPages(pdf), 1);
    }

    void printingFailureShowsTheErrorAndChangesNothing()
    {
        TFakePrinter printer;
        TFakeDialogs dialogs;
        // Every print through the fake fails with this text.
        printer.failure = QStringLiteral("Es ist kein Standarddrucker eingerichtet.");
        Window w;
        w.list.AppendEntry(HitRow("/x/", "a.txt"));
        w.FillPreview();
        const QString before = w.preview.toHtml();
        w.actions.PrintSearchResult();
        w.actions.PrintPreview();
        // Both the list print and the preview print show the failure as an error, and the
        // preview's content and formats stay unchanged.
        QCOMPARE(dialogs.shown.size(), 2);
        QCOMPARE(dialogs.shown[0].text, printer.failure);
        QCOMPARE(dialogs.shown[1].kind, mkError);
        QCOMPARE(w.preview.toHtml(), before);
    }

    void withoutDefaultPrinterTheSystemPrinterSaysSo()
    {
        // Runs only on a system with no default printer, where the real printer must refuse.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this system has a default printer");
        QTextDocument doc(QStringLiteral("x"));
        // Print must throw EZolvError, and the message must begin with the no-default-printer
        // text.
        try {
            TDefaultPrinter().Print(doc);
            QFAIL("printed without a printer");
        } catch (const EZolvError &e) {
            QVERIFY(e.Message().startsWith(QStringLiteral("Es ist kein Standarddrucker eingerichtet.")));
        }
    }

private:
    // Holds the tree made by alternativeProgramErrors_data until the next reset or the end of the
    // test object, so its rows can use the files.
    std::unique_ptr<TempTree> m_keep;
};

QTEST_MAIN(TestHitActions)
#include "tst_HitActions.moc"
