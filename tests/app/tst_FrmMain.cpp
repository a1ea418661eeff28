// The main window driven as a user would: start-up state, a search run over a temporary
// tree, cancelling from inside the run, sorting by the column headers.
#include "app/FrmMain.h"
#include "app/Widgets.h"
#include "platform/FakeDialogs.h"
#include "platform/Mounts.h"
#include "support/Log.h"
#include "support/ResultRows.h"
#include "support/TempTree.h"
#include "support/WindowDriver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTableView>

namespace {
const QRegularExpression kFinalText(QStringLiteral("^(\\d+) Datei(?:en)? gefunden \\(\\d+,\\ds\\)$"));

QStringList Captions(const TResultList &list)
{
    QStringList names;
    for (const ResultEntry &e : list.Entries())
        names << e.caption;
    return names;
}

QStringList EnabledActions(const TFrmMain &w)
{
    QStringList names;
    for (QAction *a : w.actions())
        if (a->isEnabled())
            names << a->objectName();
    names.sort();
    return names;
}

void ClickHeader(const TWindowDriver &d, int column)
{
    QHeaderView *h = d.Find<QTableView>("LVFiles")->horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

// A tree of folders d00..dNN with files f0..f4 each, for runs long enough to cancel.
void MakeWideTree(TempTree &tree, int folders)
{
    for (int d = 0; d < folders; ++d)
        for (int f = 0; f < 5; ++f)
            tree.File(QStringLiteral("d%1/f%2.txt").arg(d, 2, 10, QLatin1Char('0')).arg(f), "x");
}
} // namespace

class TestFrmMain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void startUpState()
    {
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarnel Zolvane 5.0"));
        QCOMPARE(EnabledActions(w),
                 QStringList({"ActCheckUpdate", "ActEraseHistory", "ActNewProfile", "ActOpenProfile", "ActOptions",
                              "ActSaveProfileAs", "ActSelectFolder", "ActSelectFolders", "ActShowHelp",
                              "ActShowHomepage", "ActShowPDF", "ActStartSearch"}));
        for (QWidget *c : std::initializer_list<QWidget *>{d.Find<QWidget>("PnlMain"), d.Combo("CbxPath"), d.Combo("CbxFileName"), d.Combo("CbxTerm"),
                                                           d.Combo("CbxEncoding"), d.Find<QCheckBox>("ChkDateTo"), d.Find<TDateEdit>("CbxDateTo"), d.Edit("EdtSizeTo"),
                                                           d.Find<QCheckBox>("ChkCaseSensitiv")})
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        for (QWidget *c : std::initializer_list<QWidget *>{d.Find<QSpinBox>("EdtCountSurroundingLines"), d.Find<QLabel>("LblCountSurroundingLines"),
                                                           d.Combo("CbxSearchPreview"), d.Find<QCheckBox>("ChkPreview")})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(d.Find<QMenu>("MnuRecentProfiles")->isEnabled());
        QVERIFY(!d.Enabled("ActSaveProfile"));

        // Criteria at their start-up values.
        QCOMPARE(d.Combo("CbxPath")->currentText(), QString());
        QCOMPARE(d.Combo("CbxPath")->itemText(0), DriveListOfTypes({dtFixed}));
        QCOMPARE(d.Combo("CbxEncoding")->currentText(), QStringLiteral("ANSI"));
        QCOMPARE(d.Combo("CbxEncoding")->count(), 6); // the five pages and "Automatisch"
        QVERIFY(d.Find<QCheckBox>("ChkIncludeSubdirs")->isChecked() && d.Find<QCheckBox>("ChkSearchFolders")->isChecked());
        QVERIFY(!d.Find<QCheckBox>("ChkCaseSensitiv")->isChecked() && !d.Find<QCheckBox>("ChkDateFrom")->isChecked() && !d.Find<QCheckBox>("ChkSizeTo")->isChecked());
        QCOMPARE(d.Find<QCheckBox>("ChkSearchDocuments")->text(), QStringLiteral("Auch in Do&kumenten und Archiven suchen"));
        QVERIFY(!d.Find<QCheckBox>("ChkSearchDocuments")->isChecked());
        QCOMPARE(d.Find<QCheckBox>("ChkSkipBinary")->text(), QStringLiteral("Binärdateien übers&pringen"));
        QVERIFY(!d.Find<QCheckBox>("ChkSkipBinary")->isChecked());
        QVERIFY(d.Find<TDateEdit>("CbxDateFrom")->date().isNull() && d.Find<TDateEdit>("CbxDateTo")->text().isEmpty());
        QVERIFY(d.Action("ActShowPreview")->isChecked() && d.Find<QCheckBox>("ChkPreview")->isChecked());
        QCOMPARE(d.Find<QSpinBox>("EdtCountSurroundingLines")->value(), 0);
        QVERIFY(d.Find<QTextEdit>("RichEdit")->isReadOnly());
        QVERIFY(!d.Find<QProgressBar>("Progress")->isVisible());
        QCOMPARE(d.Find<QTableView>("LVFiles")->horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(d.Find<QTableView>("LVFiles")->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

        // Every action shows an icon on a machine without an icon theme.
        for (QAction *a : w.actions())
            QVERIFY2(!a->icon().pixmap(16, 16).isNull(), qPrintable(a->objectName()));
        QCOMPARE(d.Action("ActStartSearch")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
        QCOMPARE(d.Action("ActOpenFolder")->text(), QStringLiteral("Verzeichnis im &Dateimanager öffnen"));
        QCOMPARE(w.findChild<QToolButton *>(QStringLiteral("BtnNewProfile"))->text(), QStringLiteral("Neu"));

        // Icon sets by DPI: 16/32 below 144, 24/48 from there on.
        auto *search = w.findChild<QToolButton *>(QStringLiteral("BtnStartSearch"));
        auto *cancel = w.findChild<QToolButton *>(QStringLiteral("BtnCancelSearch"));
        for (const auto &[dpi, small, large] : {std::tuple{96, 16, 32}, {143, 16, 32}, {144, 24, 48}, {96, 16, 32}}) {
            w.ApplyDpi(dpi);
            QCOMPARE(cancel->iconSize(), QSize(small, small));
            QCOMPARE(search->iconSize(), QSize(large, large));
        }

        w.SetProfileName(QStringLiteral("/home/anna/Profile/Rechnungen.zvp"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarnel Zolvane 5.0 - Rechnungen.zvp"));
        w.SetProfileName(QString());
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarnel Zolvane 5.0"));
        QVERIFY(dialogs.shown.isEmpty());
    }

    void runOverTree()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"), "1234567890");
        tree.File(QStringLiteral("sub/b.txt"), "b");
        tree.File(QStringLiteral("sub/deeper/c.dat"), "c");
        tree.Folder(QStringLiteral("e"));
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        d.Combo("CbxPath")->setEditText(tree.Root());

        // What the window shows while the walk runs, seen at each new row.
        QStringList liveTexts;
        bool busyWhileRunning = true;
        connect(ResultsOf(&w), &QAbstractItemModel::rowsInserted, &w, [&] {
            liveTexts << d.Find<TStatusPanel>("StatusPanel0")->text();
            busyWhileRunning = busyWhileRunning && d.Enabled("ActCancelSearch") && d.Find<QProgressBar>("Progress")->isVisible() &&
                               !d.Action("ActStartSearch")->isEnabled() && d.Action("ActCancelSearch")->isEnabled() &&
                               !d.Combo("CbxPath")->isEnabled() && !d.Find<TStatusPanel>("StatusPanel1")->text().isEmpty();
        });
        // Ctrl+B starts the run, wherever the focus is in the window.
        d.Combo("CbxFileName")->setFocus();
        QTest::keyClick(&w, Qt::Key_B, Qt::ControlModifier);

        QCOMPARE(ResultsOf(&w)->Count(), 6);
        // Rows come in batches, at most once a frame; each batch finds the live count of the
        // rows before it.
        QVERIFY(!liveTexts.isEmpty());
        QCOMPARE(liveTexts.first(), QStringLiteral("Verzeichnisse werden ermittelt..."));
        for (const QString &text : liveTexts.mid(1))
            QVERIFY2(QRegularExpression(QStringLiteral("^(1 Datei|[0-9]+ Dateien) gefunden$")).match(text).hasMatch(),
                     qPrintable(text));
        QVERIFY(busyWhileRunning);
        // Sorted by name at the end; folders and files alike.
        QCOMPARE(Captions(*ResultsOf(&w)), QStringList({"a.txt", "b.txt", "c.dat", "deeper", "e", "sub"}));
        QCOMPARE(ResultsOf(&w)->Entry(0).folder, tree.Root());
        QCOMPARE(ResultsOf(&w)->Entry(0).sizeText, QStringLiteral("0 KB"));
        QCOMPARE(ResultsOf(&w)->Entry(3).typeText, QStringLiteral("Dateiordner"));
        const QRegularExpressionMatch m = kFinalText.match(d.Find<TStatusPanel>("StatusPanel0")->text());
        QVERIFY2(m.hasMatch(), qPrintable(d.Find<TStatusPanel>("StatusPanel0")->text()));
        QCOMPARE(m.captured(1), QStringLiteral("6"));
        QCOMPARE(d.Find<TStatusPanel>("StatusPanel1")->text(), QString());
        QVERIFY(!d.Find<QProgressBar>("Progress")->isVisible());
        QVERIFY(!d.Enabled("ActCancelSearch"));

        // Idle again, with rows and no selection.
        QVERIFY(d.Action("ActStartSearch")->isEnabled() && !d.Action("ActCancelSearch")->isEnabled());
        QVERIFY(d.Action("ActSelectAllFiles")->isEnabled() && d.Action("ActSaveSearchResult")->isEnabled());
        QVERIFY(!d.Action("ActOpenFileStd")->isEnabled() && !d.Action("ActDeleteFiles")->isEnabled() && !d.Action("ActShowPreview")->isEnabled());
        QVERIFY(!d.Action("ActCopyPreview")->isEnabled());
        d.Find<QTableView>("LVFiles")->selectionModel()->select(ResultsOf(&w)->index(1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(d.Action("ActOpenFileStd")->isEnabled() && d.Action("ActDeleteFiles")->isEnabled());
        QVERIFY(d.Find<QSpinBox>("EdtCountSurroundingLines")->isEnabled());
        QVERIFY(!d.Action("ActShowPreview")->isEnabled()); // no content text in the last run

        // Without subfolders, folders are neither walked nor listed.
        d.Find<QCheckBox>("ChkIncludeSubdirs")->setChecked(false);
        d.Action("ActStartSearch")->trigger();
        QCOMPARE(Captions(*ResultsOf(&w)), QStringList({"a.txt"}));
        QVERIFY(d.Find<TStatusPanel>("StatusPanel0")->text().startsWith(QStringLiteral("1 Datei gefunden (")));
        QVERIFY(!d.Action("ActOpenFileStd")->isEnabled()); // the new list has no selection
        QVERIFY(dialogs.shown.isEmpty());
    }

    void contentSearchSkipsFilesItCannotOpen()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"), "needle");
        tree.File(QStringLiteral("locked.txt"), "needle");
        ::chmod(QFile::encodeName(tree.Path(QStringLiteral("locked.txt"))).constData(), 0);
        // A link to itself cannot be opened by anyone, root included.
        tree.Link(QStringLiteral("loop.txt"), tree.Path(QStringLiteral("loop.txt")));
        QStringList log;
        SetLogSink([&](const QString &line) { log << line; });
        TFrmMain w;
        TWindowDriver d(&w);
        d.Combo("CbxPath")->setEditText(tree.Root());
        d.Combo("CbxTerm")->setEditText(QStringLiteral("needle"));
        d.Action("ActStartSearch")->trigger();
        SetLogSink({});
        QStringList expected{QStringLiteral("a.txt")};
        if (::geteuid() == 0)
            expected << QStringLiteral("locked.txt"); // root reads every file
        QCOMPARE(Captions(*ResultsOf(&w)), expected);
        // Skipped with a log line each, and no message box: the run goes on.
        QCOMPARE(log.filter(QStringLiteral("[ERROR]")).filter(QStringLiteral("loop.txt")).size(), 1);
        if (::geteuid() != 0)
            QCOMPARE(log.filter(QStringLiteral("[ERROR]")).filter(QStringLiteral("locked.txt")).size(), 1);
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(d.Action("ActStartSearch")->isEnabled());
    }

    void contentSearch()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"), "ein Needle hier");
        tree.File(QStringLiteral("b.txt"), "nichts");
        tree.File(QStringLiteral("sub/c.txt"), "needle");
        TFrmMain w;
        TWindowDriver d(&w);
        d.Combo("CbxPath")->setEditText(tree.Root());
        d.Combo("CbxTerm")->setEditText(QStringLiteral("needle"));
        d.Action("ActStartSearch")->trigger();
        // Files holding the text; with a content text no folder is a hit.
        QCOMPARE(Captions(*ResultsOf(&w)), QStringList({"a.txt", "c.txt"}));
        d.Find<QCheckBox>("ChkCaseSensitiv")->setChecked(true);
        d.Action("ActStartSearch")->trigger();
        QCOMPARE(Captions(*ResultsOf(&w)), QStringList({"c.txt"}));
        // The term of the last run is what ActShowPreview's state asks for.
        d.Find<QTableView>("LVFiles")->selectRow(0);
        QVERIFY(d.Action("ActShowPreview")->isEnabled());
    }

    void emptyAndOddFolderFields_data()
    {
        QTest::addColumn<QString>("pathText");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("why");
        QTest::newRow("empty") << QString() << 0 << QStringLiteral("Kein Verzeichnis angegeben.");
        QTest::newRow("leading separator") << QStringLiteral(";%1") << 0 << QStringLiteral("Kein Verzeichnis angegeben.");
        QTest::newRow("missing folder") << QStringLiteral("%1missing") << 0
                                        << QStringLiteral("Das Verzeichnis \"%1missing\" existiert nicht.");
        QTest::newRow("a file, searched alone") << QStringLiteral("%1a.txt") << 1 << QString();
        QTest::newRow("twice, stops at empty element") << QStringLiteral("%1;%1;;%1") << 4 << QString();
    }

    void emptyAndOddFolderFields()
    {
        QFETCH(QString, pathText);
        QFETCH(int, rows);
        QFETCH(QString, why);
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"));
        tree.File(QStringLiteral("b.txt"));
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        const QString typed = pathText.contains(QLatin1String("%1")) ? pathText.arg(tree.Root()) : pathText;
        d.Combo("CbxPath")->setFocus(Qt::OtherFocusReason);
        d.Combo("CbxPath")->setEditText(typed);
        d.Action("ActStartSearch")->trigger();
        QCOMPARE(ResultsOf(&w)->Count(), rows);
        const QRegularExpressionMatch m = kFinalText.match(d.Find<TStatusPanel>("StatusPanel0")->text());
        QVERIFY2(m.hasMatch(), qPrintable(d.Find<TStatusPanel>("StatusPanel0")->text()));
        QCOMPARE(m.captured(1).toInt(), rows);
        // The status bar says why (a part of) the field was not searched.
        QCOMPARE(d.Find<TStatusPanel>("StatusPanel1")->text(), why.contains(QLatin1String("%1")) ? why.arg(tree.Root()) : why);
        QVERIFY(d.Action("ActStartSearch")->isEnabled() && !d.Enabled("ActCancelSearch"));
        QVERIFY(dialogs.shown.isEmpty());
        // Leaving the field keeps a folder that is not there out of its history.
        d.Combo("CbxFileName")->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(d.Combo("CbxFileName")->hasFocus());
        QStringList history;
        for (int i = 1; i < d.Combo("CbxPath")->count(); ++i)
            history << d.Combo("CbxPath")->itemText(i);
        QCOMPARE(history, why.isEmpty() ? QStringList{typed} : QStringList{});
    }

    // "~" is the home folder and a relative folder counts from where the program was
    // started, as in a shell; the hits are listed with their whole paths.
    void homeAndRelativeFolders_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("home") << QStringLiteral("~") << QStringList{"%1", "%1sub/"};
        QTest::newRow("below home") << QStringLiteral("~/sub") << QStringList{"%1sub/"};
        // %2: the tree's path relative to the working folder, put after it.
        QTest::newRow("relative") << QStringLiteral("<relative>sub") << QStringList{"%2sub/"};
        QTest::newRow("home and relative") << QStringLiteral("~/sub;<relative>") << QStringList{"%2", "%1sub/", "%2sub/"};
    }

    void homeAndRelativeFolders()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, folders);
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"));
        tree.File(QStringLiteral("sub/b.txt"));
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", tree.NativeRoot());
        const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        const QString relative = QDir::current().relativeFilePath(tree.Root()) + QLatin1Char('/');
        QVERIFY(!relative.startsWith(QLatin1Char('/')));
        typed.replace(QStringLiteral("<relative>"), relative);
        d.SetText("CbxPath", typed);
        d.SetText("CbxFileName", QStringLiteral("*.txt"));
        d.Trigger("ActStartSearch");
        QStringList listed;
        for (const ResultEntry &e : ResultsOf(&w)->Entries())
            listed << e.folder;
        for (QString &f : folders)
            f = f.contains(QLatin1String("%2")) ? f.arg(QDir::currentPath() + QLatin1Char('/') + relative)
                                                : f.arg(tree.Root());
        QCOMPARE(listed, folders);
        QCOMPARE(d.Find<TStatusPanel>("StatusPanel1")->text(), QString());
        QCOMPARE(d.Combo("CbxPath")->currentText(), typed); // the field keeps what was typed
        QVERIFY(dialogs.shown.isEmpty());
    }

    void tickedDateWithoutADate_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        QTest::newRow("Datum von") << QStringLiteral("ChkDateFrom") << QStringLiteral("Für \"Datum von\" ist kein Datum angegeben.");
        QTest::newRow("Datum bis") << QStringLiteral("ChkDateTo") << QStringLiteral("Für \"Datum bis\" ist kein Datum angegeben.");
    }

    void tickedDateWithoutADate()
    {
        QFETCH(QString, box);
        QFETCH(QString, message);
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"));
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        d.SetText("CbxPath", tree.Root());
        d.SetChecked(qPrintable(box), true);
        d.Trigger("ActStartSearch");
        // Said, not run: an empty "Datum bis" would find nothing, an empty "Datum von" limit nothing.
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].text, message);
        QVERIFY(d.Find<TStatusPanel>("StatusPanel0")->text().isEmpty());
        d.SetChecked(qPrintable(box), false);
        d.Trigger("ActStartSearch");
        QCOMPARE(ResultsOf(&w)->Count(), 1);
    }

    void cancelInsideRun_data()
    {
        QTest::addColumn<bool>("byClosing");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Abbrechen") << false << false;
        QTest::newRow("closing the window") << true << false;
        QTest::newRow("Escape") << false << true;
    }

    void cancelInsideRun()
    {
        QFETCH(bool, byClosing);
        QFETCH(bool, byEscape);
        TFakeDialogs dialogs;
        TempTree tree;
        MakeWideTree(tree, 40); // 40 folders and 200 files
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        if (byEscape) { // keys reach the active window
            w.activateWindow();
            QTRY_VERIFY(w.isActiveWindow());
        }
        d.Combo("CbxPath")->setEditText(tree.Root());
        // At the 7th row the user presses "Abbrechen" (or closes the window); the click is
        // handled when the run next lets pending messages through.
        bool posted = false;
        connect(ResultsOf(&w), &QAbstractItemModel::rowsInserted, &w, [&] {
            if (posted || ResultsOf(&w)->Count() < 7)
                return;
            posted = true;
            QTimer::singleShot(0, &w, [&] {
                if (byClosing) {
                    // The typed folder changed the criteria: "Nein" to saving them.
                    dialogs.answers << mbNo;
                    w.close();
                } else if (byEscape) {
                    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
                    QTest::keyClick(target, Qt::Key_Escape);
                } else {
                    d.Action("ActCancelSearch")->trigger();
                }
            });
        });
        d.Action("ActStartSearch")->trigger();

        QVERIFY(posted);
        const int rows = ResultsOf(&w)->Count();
        QVERIFY2(rows >= 7 && rows < 240, qPrintable(QString::number(rows)));
        // Ends like a finished run (sorted partial list, count and time, idle), and says
        // that it was cancelled.
        QStringList names = Captions(*ResultsOf(&w));
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.toUpper() < b.toUpper(); });
        QCOMPARE(names, sorted);
        QString count = d.Find<TStatusPanel>("StatusPanel0")->text();
        QVERIFY2(count.endsWith(QStringLiteral(", Suche abgebrochen")), qPrintable(count));
        count.chop(QStringLiteral(", Suche abgebrochen").size());
        const QRegularExpressionMatch m = kFinalText.match(count);
        QVERIFY2(m.hasMatch(), qPrintable(count));
        QCOMPARE(m.captured(1).toInt(), rows);
        QVERIFY(!d.Enabled("ActCancelSearch") && !d.Find<QProgressBar>("Progress")->isVisible());
        QVERIFY(d.Action("ActStartSearch")->isEnabled() && !d.Action("ActCancelSearch")->isEnabled());

        if (!byClosing) {
            // The next run clears the flag and walks everything.
            d.Action("ActStartSearch")->trigger();
            QCOMPARE(ResultsOf(&w)->Count(), 240);
            QVERIFY(kFinalText.match(d.Find<TStatusPanel>("StatusPanel0")->text()).hasMatch());
        }
    }

    void sortByHeaderClicks()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.SizedFile(QStringLiteral("b.txt"), 5000);
        tree.SizedFile(QStringLiteral("A.txt"), 3000);
        tree.SizedFile(QStringLiteral("c.txt"), 1000);
        tree.Folder(QStringLiteral("Z"));
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        d.Combo("CbxPath")->setEditText(tree.Root());
        d.Action("ActStartSearch")->trigger();
        QCOMPARE(Captions(*ResultsOf(&w)), QStringList({"A.txt", "b.txt", "c.txt", "Z"}));
        QHeaderView *header = d.Find<QTableView>("LVFiles")->horizontalHeader();

        struct Step {
            int column;
            QStringList order;
            Qt::SortOrder arrow;
        };
        // Size: the folder sorts with the small files; a second click turns the order; back
        // on "Name" the order is ascending again.
        const Step steps[] = {
            {TResultList::colSize, {"Z", "c.txt", "A.txt", "b.txt"}, Qt::AscendingOrder},
            {TResultList::colSize, {"b.txt", "A.txt", "c.txt", "Z"}, Qt::DescendingOrder},
            {TResultList::colName, {"A.txt", "b.txt", "c.txt", "Z"}, Qt::AscendingOrder},
            {TResultList::colName, {"Z", "c.txt", "b.txt", "A.txt"}, Qt::DescendingOrder},
        };
        for (const Step &s : steps) {
            ClickHeader(d, s.column);
            QCOMPARE(Captions(*ResultsOf(&w)), s.order);
            QCOMPARE(header->sortIndicatorSection(), s.column);
            QCOMPARE(header->sortIndicatorOrder(), s.arrow);
        }
        // The next run sorts its rows by the chosen column and direction.
        ClickHeader(d, TResultList::colSize);
        ClickHeader(d, TResultList::colSize);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        d.Action("ActStartSearch")->trigger();
        QCOMPARE(Captions(*ResultsOf(&w)), QStringList({"b.txt", "A.txt", "c.txt", "Z"}));
        QCOMPARE(header->sortIndicatorSection(), int(TResultList::colSize));
    }

    void errorEndsRunAndRestoresIdleState()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"));
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        d.Combo("CbxPath")->setEditText(tree.Root());
        QStringList log;
        SetLogSink([&](const QString &line) { log << line; });
        d.Combo("CbxFileName")->setEditText(QStringLiteral("[abc;*.txt"));
        d.Action("ActStartSearch")->trigger();
        SetLogSink({});
        // Shown in a box, so not written to the log as well.
        QVERIFY2(log.isEmpty(), qPrintable(log.join('\n')));

        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].kind, mkError);
        QCOMPARE(dialogs.shown[0].text, QStringLiteral("'[abc' ist eine ungültige Maske für (5)"));
        // The window is usable again; the progress bar and status text stay as they were.
        QVERIFY(!d.Enabled("ActCancelSearch"));
        QVERIFY(d.Action("ActStartSearch")->isEnabled() && !d.Action("ActCancelSearch")->isEnabled());
        QVERIFY(d.Find<QWidget>("PnlMain")->isEnabled() && d.Combo("CbxFileName")->isEnabled());
        QVERIFY(d.Find<QTableView>("LVFiles")->updatesEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(d.Find<QProgressBar>("Progress")->isVisible());
        QVERIFY(!kFinalText.match(d.Find<TStatusPanel>("StatusPanel0")->text()).hasMatch());

        // A valid mask runs as usual afterwards.
        d.Combo("CbxFileName")->setEditText(QStringLiteral("*.txt"));
        d.Action("ActStartSearch")->trigger();
        QCOMPARE(Captions(*ResultsOf(&w)), QStringList({"a.txt"}));
        QVERIFY(!d.Find<QProgressBar>("Progress")->isVisible());
        QCOMPARE(dialogs.shown.size(), 1);
    }

    void tabRunsThroughTheWindowAsItReads()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"), "ein Text");
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        // A row with found lines, so the preview's tool row is enabled.
        d.SetText("CbxPath", tree.Root());
        d.SetText("CbxTerm", QStringLiteral("Text"));
        d.Trigger("ActStartSearch");
        d.Find<QTableView>("LVFiles")->selectRow(0);
        QTRY_VERIFY(d.Enabled("CbxSearchPreview"));

        const QStringList order = {"CbxPath",         "BtnSelectFolder", "BtnSelectFolders", "CbxFileName",
                                   "CbxExclude",      "CbxTerm",         "EdtReplace",       "CbxEncoding",
                                   "ChkDateFrom",     "CbxDateFrom",     "ChkDateTo",        "CbxDateTo",
                                   "CbxDatePreset",   "ChkSizeFrom",     "EdtSizeFrom",      "ChkSizeTo",
                                   "EdtSizeTo",       "ChkIncludeSubdirs", "ChkSearchFolders", "ChkCaseSensitiv",
                                   "ChkRegex",        "ChkSearchDocuments", "ChkSkipBinary",
                                   "LVFiles",         "ChkPreview",      "EdtCountSurroundingLines",
                                   "CbxSearchPreview", "RichEdit"};
        // The control that has the focus, named by itself or by the compound control whose
        // inner field it is.
        const auto focused = [&] {
            for (QWidget *f = QApplication::focusWidget(); f && f != &w; f = f->parentWidget())
                if (order.contains(f->objectName()))
                    return f->objectName();
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() + QStringLiteral("?")
                                               : QStringLiteral("none");
        };
        d.Combo("CbxPath")->setFocus(Qt::TabFocusReason);
        QCOMPARE(focused(), order.first());
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focused(), order[i]);
        }
        for (qsizetype i = order.size() - 2; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(focused(), order[i]);
        }
        // Moving between rows stays the arrow keys' work in the list.
        QVERIFY(!d.Find<QTableView>("LVFiles")->tabKeyNavigation());
    }

    void escapeAndAltLetters()
    {
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        // The tooltips name the keys of the run's two commands.
        QVERIFY2(d.Action("ActStartSearch")->toolTip().startsWith(QStringLiteral("Suche starten (")) &&
                     d.Action("ActStartSearch")->toolTip().contains(QLatin1Char('B')),
                 qPrintable(d.Action("ActStartSearch")->toolTip()));
        QVERIFY2(d.Action("ActCancelSearch")->toolTip().startsWith(QStringLiteral("Suche abbrechen (Esc")),
                 qPrintable(d.Action("ActCancelSearch")->toolTip()));

        // Idle, Escape does nothing: the field keeps its text and the focus, nothing is asked.
        QLineEdit *term = d.Combo("CbxTerm")->lineEdit();
        d.Type("CbxTerm", QStringLiteral("abc"));
        QTest::keyClick(term, Qt::Key_Escape);
        QCOMPARE(term->text(), QStringLiteral("abc"));
        QVERIFY(term->hasFocus());
        // Alt with letters that are no access key types nothing; plain letters still type.
        QTest::keyClicks(term, QStringLiteral("jlmpqwxy"), Qt::AltModifier);
        QCOMPARE(term->text(), QStringLiteral("abc"));
        QTest::keyClicks(term, QStringLiteral("de"));
        QCOMPARE(term->text(), QStringLiteral("abcde"));
        // An access key still works: Alt+N goes to the name field.
        QTest::keyClick(term, Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(d.Combo("CbxFileName")->hasFocus());
        QCOMPARE(term->text(), QStringLiteral("abcde"));
        QVERIFY(dialogs.shown.isEmpty());
    }

    void dateFieldMayBeEmpty()
    {
        TDateEdit edit;
        QVERIFY(edit.date().isNull());
        edit.setDate(QDate(2021, 3, 30));
        QCOMPARE(edit.text(), QStringLiteral("30.03.2021"));
        // Typed without leading zeros or with a two-digit year: shown in the list's form
        // once the field is left.
        edit.setText(QStringLiteral("1.2.21"));
        QCOMPARE(edit.date(), QDate(2021, 2, 1));
        emit edit.editingFinished();
        QCOMPARE(edit.text(), QStringLiteral("01.02.2021"));
        // Text that names no date stays as typed and is marked, not put back silently.
        edit.setText(QStringLiteral("31.02.2021"));
        emit edit.editingFinished();
        QCOMPARE(edit.text(), QStringLiteral("31.02.2021"));
        QVERIFY(!edit.HasValidText());
        QVERIFY(edit.date().isNull());
        QCOMPARE(edit.toolTip(), QStringLiteral("Ungültiges Datum"));
        QVERIFY(edit.styleSheet().contains(QStringLiteral("border")));
        edit.clear();
        emit edit.editingFinished();
        QVERIFY(edit.date().isNull());
        QVERIFY(edit.text().isEmpty());
        QVERIFY(edit.HasValidText());
        QVERIFY(edit.toolTip().isEmpty() && edit.styleSheet().isEmpty());
        // Choosing a day in the calendar fills the field.
        edit.ShowCalendar();
        emit edit.Calendar()->clicked(QDate(2020, 12, 24));
        QCOMPARE(edit.date(), QDate(2020, 12, 24));
    }
};

QTEST_MAIN(TestFrmMain)
#include "tst_FrmMain.moc"
