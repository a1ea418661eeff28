// The window's search run on threads of its own: while a run over a large tree goes on the
// window's thread handles queued calls and input, and "Abbrechen" ends the run with what it
// found until then, sorted and counted like a finished run.
#include "app/FrmMain.h"
#include "app/Widgets.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeDialogs.h"
#include "settings/ui/UrlLabel.h"
#include "support/ResultRows.h"
#include "support/TempTree.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QTreeWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The final count is grouped in the locale's way ("50,000" in the test locale); one row
// reads "1 Datei gefunden".
const QRegularExpression kFinalText(QStringLiteral("^([0-9.,]+) Datei(?:en)? gefunden \\(\\d+[.,]\\ds\\)(?:, Suche abgebrochen)?$"));

// 50 folders of 999 empty files each: 50,000 entries with the folders.
constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 999;
constexpr int kEntries = kFolders * (kFilesPerFolder + 1);

void MakeLargeTree(const TempTree &tree)
{
    for (int d = 0; d < kFolders; ++d) {
        const QByteArray folder = tree.NativeRoot() + "d" + QByteArray::number(d) + "/";
        ::mkdir(folder.constData(), 0755);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            const int fd = ::open((folder + "f" + QByteArray::number(f) + ".txt").constData(),
                                  O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }
}

qint64 FinalCount(const TWindowDriver &d)
{
    const QRegularExpressionMatch m = kFinalText.match(d.Find<TStatusPanel>("StatusPanel0")->text());
    return m.hasMatch() ? m.captured(1).remove(QLatin1Char('.')).remove(QLatin1Char(',')).toLongLong() : -1;
}
} // namespace

class TestWindowRun : public QObject {
    Q_OBJECT
private slots:
    // The large tree is built once; both runs only read it.
    void initTestCase()
    {
        m_tree = std::make_unique<TempTree>();
        MakeLargeTree(*m_tree);
    }
    void cleanupTestCase() { m_tree.reset(); }

    void windowStaysFreeAndCancelEndsTheRun()
    {
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        d.Combo("CbxPath")->setEditText(m_tree->Root());

        // A call queued when the first rows show is handled while the run goes on.
        bool called = false;
        bool calledWhileRunning = false;
        int rowsAtCall = -1;
        const QMetaObject::Connection firstRows = connect(ResultsOf(&w), &QAbstractItemModel::rowsInserted, &w, [&] {
            if (rowsAtCall >= 0)
                return;
            rowsAtCall = ResultsOf(&w)->Count();
            QMetaObject::invokeMethod(
                &w,
                [&] {
                    called = true;
                    calledWhileRunning = d.Enabled("ActCancelSearch") && !d.Action("ActStartSearch")->isEnabled() &&
                                         d.Action("ActCancelSearch")->isEnabled();
                },
                Qt::QueuedConnection);
        });
        d.Action("ActStartSearch")->trigger();
        QVERIFY(called && calledWhileRunning);
        QVERIFY2(rowsAtCall < kEntries, qPrintable(QString::number(rowsAtCall)));
        QCOMPARE(ResultsOf(&w)->Count(), kEntries);
        QCOMPARE(FinalCount(d), qint64(kEntries));
        QVERIFY(!d.Enabled("ActCancelSearch"));
        disconnect(firstRows);

        // A click on "Abbrechen" as soon as the first rows show: the run ends long before the
        // end of the tree, with the rows found so far sorted and counted, and the window idle.
        auto *cancel = w.findChild<QToolButton *>(QStringLiteral("BtnCancelSearch"));
        QVERIFY(cancel);
        bool clicked = false;
        connect(ResultsOf(&w), &QAbstractItemModel::rowsInserted, &w, [&] {
            if (clicked)
                return;
            clicked = true;
            QMetaObject::invokeMethod(
                &w, [&] { QTest::mouseClick(cancel, Qt::LeftButton); }, Qt::QueuedConnection);
        });
        d.Action("ActStartSearch")->trigger();
        QVERIFY(clicked);
        const int rows = ResultsOf(&w)->Count();
        QVERIFY2(rows > 0 && rows < kEntries / 2, qPrintable(QString::number(rows)));
        QCOMPARE(FinalCount(d), qint64(rows));
        QVERIFY(!d.Enabled("ActCancelSearch") && !d.Find<QProgressBar>("Progress")->isVisible());
        QVERIFY(d.Action("ActStartSearch")->isEnabled() && !d.Action("ActCancelSearch")->isEnabled());
        QVERIFY(d.Combo("CbxPath")->isEnabled());
        QVERIFY(dialogs.shown.isEmpty());
    }

    void closingDuringTheRunStopsIt()
    {
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        d.Combo("CbxPath")->setEditText(m_tree->Root());
        // Asked whether to save the changed criteria as a profile, the user says no.
        QMetaObject::invokeMethod(
            &w,
            [&] {
                dialogs.answers << mbNo;
                w.close();
            },
            Qt::QueuedConnection);
        d.Action("ActStartSearch")->trigger();
        QVERIFY(!d.Enabled("ActCancelSearch"));
        QVERIFY(ResultsOf(&w)->Count() < kEntries / 2);
        QCOMPARE(FinalCount(d), qint64(ResultsOf(&w)->Count()));
    }

    // What a run could not search is one click from the status bar: "Nicht durchsucht (N)"
    // opens the list of paths and reasons; a run without such entries hides the button.
    void skippedEntriesAreListedFromTheStatusBar()
    {
        TFakeDialogs dialogs;
        TFakeClipboard clipboard;
        TempTree tree;
        tree.File("da/a.txt", "x");
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        const QString missing = tree.Path("fehlt");
        d.Combo("CbxPath")->setEditText(missing + ";" + tree.Path("da"));
        d.Action("ActStartSearch")->trigger();
        QTRY_VERIFY(d.Enabled("ActStartSearch"));
        auto *button = d.Find<TUrlLbl>("LblSkipped");
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Nicht durchsucht (1)"));
        QCOMPARE(button->accessibleName(), button->text());
        QTest::mouseClick(button, Qt::LeftButton);
        auto *list = w.findChild<QDialog *>(QStringLiteral("DlgSkipped"));
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        auto *rows = list->findChild<QTreeWidget *>(QStringLiteral("TvSkipped"));
        QCOMPARE(rows->topLevelItemCount(), 1);
        QCOMPARE(rows->topLevelItem(0)->text(0), missing);
        QCOMPARE(rows->topLevelItem(0)->text(1), QStringLiteral("Ordner nicht gefunden"));
        list->findChild<QAbstractButton *>(QStringLiteral("BtnCopySkipped"))->click();
        QCOMPARE(clipboard.text, missing + QStringLiteral("\tOrdner nicht gefunden\n"));
        list->reject();

        d.Combo("CbxPath")->setEditText(tree.Path("da"));
        d.Action("ActStartSearch")->trigger();
        QTRY_VERIFY(d.Enabled("ActStartSearch"));
        QVERIFY(!button->isVisible());
    }

private:
    std::unique_ptr<TempTree> m_tree;
};

QTEST_MAIN(TestWindowRun)
#include "tst_WindowRun.moc"
