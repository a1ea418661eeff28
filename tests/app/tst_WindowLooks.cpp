// What the user sees of the main window and what a screen reader reads of it: nothing cut
// at the initial and the minimum size, the status panels readable at all times, a name for
// every control.
#include "app/FrmMain.h"
#include "app/StatusBar.h"
#include "app/Widgets.h"
#include "platform/FakeDialogs.h"
#include "support/Globals.h"
#include "support/ResultRows.h"
#include "support/TempTree.h"
#include "support/WindowDriver.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {
QString Describe(const QWidget *w)
{
    return QStringLiteral("%1 (%2) %3x%4, hint %5")
        .arg(w->objectName(), QLatin1String(w->metaObject()->className()))
        .arg(w->width())
        .arg(w->height())
        .arg(w->sizeHint().width());
}

// Internal parts of compound controls, named through their owner.
bool IsInnerPart(const QWidget *w)
{
    const QWidget *p = w->parentWidget();
    return qobject_cast<const QScrollBar *>(w) || (p && (qobject_cast<const QComboBox *>(p) ||
                                                         qobject_cast<const QAbstractSpinBox *>(p))) ||
           (p && p->parentWidget() && qobject_cast<const QAbstractScrollArea *>(p->parentWidget()) &&
            static_cast<const QAbstractScrollArea *>(p->parentWidget())->viewport() == w) ||
           (p && qobject_cast<const QAbstractScrollArea *>(p) &&
            static_cast<const QAbstractScrollArea *>(p)->viewport() == w);
}
} // namespace

class TestWindowLooks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void nothingCut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("initial") << QSize(746, 543);
        QTest::newRow("minimum") << QSize(700, 200);
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("minimum width") << QSize(700, 600);
    }

    void nothingCut()
    {
        QFETCH(QSize, size);
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        if (size == QSize(746, 543)) // the window opens at least at its designed size
            QVERIFY(w.width() >= size.width() && w.height() >= size.height());
        QCOMPARE(w.minimumSize(), QSize(700, 200));
        w.resize(size);
        QTRY_COMPARE(w.size(), size);

        // Every ribbon button as wide as its caption asks, inside its group; groups side by
        // side; group captions in full.
        QWidget *ribbon = d.Find<QWidget>("Ribbon");
        QRect previousGroup;
        for (const char *name : {"GrpProfile", "GrpSearch", "GrpHelp"}) {
            QWidget *group = d.Find<QWidget>(name);
            QVERIFY2(group->x() >= previousGroup.right(), name);
            previousGroup = group->geometry();
            auto *caption = d.Find<QLabel>(qPrintable(QLatin1String(name) + QStringLiteral("Caption")));
            QVERIFY2(caption->width() >= caption->sizeHint().width(), qPrintable(Describe(caption)));
            for (QToolButton *b : group->findChildren<QToolButton *>()) {
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(Describe(b)));
                QVERIFY2(group->rect().contains(b->geometry()), qPrintable(Describe(b)));
            }
        }
        QVERIFY(ribbon->findChildren<QToolButton *>().size() >= 12);

        // The search panel wraps its switches instead of scrolling the window sideways: every
        // switch and caption in full inside the panel.
        auto *scroller = d.Find<QScrollArea>("ScrMain");
        QTRY_VERIFY2(!scroller->horizontalScrollBar()->isVisible(),
                     qPrintable(QStringLiteral("viewport %1, content needs %2: ribbon %3, panel %4, splitter %5")
                                    .arg(scroller->viewport()->width())
                                    .arg(scroller->widget()->minimumSizeHint().width())
                                    .arg(ribbon->minimumSizeHint().width())
                                    .arg(d.Find<QWidget>("PnlMain")->minimumSizeHint().width())
                                    .arg(d.Find<QWidget>("Splitter")->minimumSizeHint().width())));
        QWidget *panel = d.Find<QWidget>("PnlMain");
        for (QWidget *c : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (c->isVisible() && (qobject_cast<QAbstractButton *>(c) || qobject_cast<QLabel *>(c)))
                QVERIFY2(c->width() >= c->sizeHint().width() && panel->rect().contains(c->geometry()),
                         qPrintable(Describe(c)));

        // A date field shows a whole date: with the caret at the end, the first digit is still
        // where the text starts.
        for (const char *name : {"CbxDateFrom", "CbxDateTo"}) {
            auto *edit = d.Find<TDateEdit>(name);
            edit->setDate(QDate(2021, 12, 30));
            edit->setCursorPosition(edit->text().size());
            const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            QVERIFY2(caret.right() < edit->width(), qPrintable(Describe(edit)));
            edit->setCursorPosition(0);
            const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
            edit->setCursorPosition(edit->text().size());
            QVERIFY2(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() - start >= edit->fontMetrics().horizontalAdvance(edit->text()) - 1,
                     qPrintable(Describe(edit)));
            edit->setCursorPosition(0);
            QCOMPARE(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), start); // no scrolling happened
        }
    }

    void resultsInView()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"), "x");
        // A deep folder and a long name: at their full widths Größe, Typ and Datum would
        // leave the view.
        const QString deep = QStringLiteral("verzeichnis-mit-einem-recht-langen-namen/und-noch-einer-ebene-darunter");
        tree.File(deep + QStringLiteral("/eine-datei-mit-einem-ungewoehnlich-langen-namen-fuer-den-test.txt"), "x");
        const QDateTime late(QDate(2026, 12, 12), QTime(23, 13, 42));
        tree.SetMTime(QStringLiteral("a.txt"), late);
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        auto *list = d.Find<QTableView>("LVFiles");
        QHeaderView *header = list->horizontalHeader();

        // The list has the larger share of the splitter, the preview a third, up to two
        // fifths where it needs them for its lines.
        const QList<int> shares = d.Find<QSplitter>("Splitter")->sizes();
        const double listShare = double(shares[0]) / (shares[0] + shares[1]);
        QVERIFY2(listShare > 0.59 && listShare < 0.7, qPrintable(QStringLiteral("%1 / %2").arg(shares[0]).arg(shares[1])));

        const auto allColumnsInView = [&] {
            int right = 0;
            for (int c = 0; c < TResultList::colCount; ++c)
                right = qMax(right, header->sectionViewportPosition(c) + header->sectionSize(c));
            return right <= list->viewport()->width() && list->horizontalScrollBar()->value() == 0;
        };
        d.SetText("CbxPath", tree.Root());
        d.Trigger("ActStartSearch");
        QCOMPARE(ResultsOf(&w)->Count(), 4);
        QTRY_VERIFY(allColumnsInView());
        const QString dateText = ResultsOf(&w)->Entry(RowOfCaption(*ResultsOf(&w), "a.txt")).timeText;
        QCOMPARE(dateText, DateTimeText(late));
        const QFontMetrics fm = list->fontMetrics();
        QVERIFY(header->sectionSize(TResultList::colDate) > fm.horizontalAdvance(dateText));
        const int designed[] = {150, 250, 80, 120, 120};
        for (int c = TResultList::colSize; c < TResultList::colCount; ++c)
            QVERIFY(header->sectionSize(c) >= designed[c]);
        // Name and Verzeichnis share the rest: the five fill the view.
        int sum = 0;
        for (int c = 0; c < TResultList::colCount; ++c)
            sum += header->sectionSize(c);
        QVERIFY2(qAbs(sum - list->viewport()->width()) <= 1, qPrintable(QString::number(sum)));

        // The columns follow the window's width, also at the minimum width.
        w.resize(w.minimumWidth(), w.height());
        QTRY_VERIFY(allColumnsInView());
        w.resize(1000, w.height());
        QTRY_VERIFY(allColumnsInView());

        // A column widened by hand scrolls the list; the next search starts at the first
        // column again, fitted.
        header->resizeSection(TResultList::colFolder, 3000);
        QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);
        list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
        d.Trigger("ActStartSearch");
        QTRY_VERIFY(allColumnsInView());
        QCOMPARE(list->horizontalScrollBar()->value(), 0);
    }

    void countPanelAsWideAsItsText()
    {
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        auto *panel0 = d.Find<TStatusPanel>("StatusPanel0");
        auto *bar = w.findChild<TStatusBar *>();
        const QString count = QStringLiteral("752.639 Dateien gefunden (1.234,5s)");
        bar->SetCount(count);
        QTRY_VERIFY2(panel0->width() >= panel0->fontMetrics().horizontalAdvance(count) + 6,
                     qPrintable(Describe(panel0)));
        bar->SetCount(QStringLiteral("1 Datei gefunden (0,1s)"));
        QTRY_COMPARE(panel0->width(), 200);
    }

    void hintsLeaveTheStatusPanelsInPlace()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"));
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        d.SetText("CbxPath", tree.Root());
        d.Trigger("ActStartSearch");
        auto *panel0 = d.Find<TStatusPanel>("StatusPanel0");
        auto *panel1 = d.Find<TStatusPanel>("StatusPanel1");
        const QString count = panel0->text();
        QVERIFY2(count.startsWith(QStringLiteral("1 Datei gefunden (")), qPrintable(count));
        panel1->setText(QStringLiteral("/daten/projekte"));

        // The mouse over every button of the window, as the window system reports it: the
        // hover, the enter event and the status tip the toolkit derives from the action.
        const QList<QToolButton *> buttons = w.findChildren<QToolButton *>();
        QVERIFY(buttons.size() > 20);
        for (QToolButton *b : buttons) {
            if (!b->isVisible())
                continue;
            QTest::mouseMove(b);
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(b, &enter);
            QStatusTipEvent tip(b->toolTip().isEmpty() ? QStringLiteral("Hinweis") : b->toolTip());
            QApplication::sendEvent(b, &tip);
            if (b->defaultAction())
                b->defaultAction()->showStatusText(b);
            QVERIFY2(w.statusBar()->currentMessage().isEmpty(), qPrintable(b->objectName()));
            QVERIFY2(panel0->isVisible() && panel1->isVisible(), qPrintable(b->objectName()));
            QCOMPARE(panel0->text(), count);
            QCOMPARE(panel1->text(), QStringLiteral("/daten/projekte"));
        }
        // Side by side, none over another, each painting its own background.
        QList<QWidget *> parts{panel0, panel1, d.Find<QWidget>("LblHomepage")};
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QVERIFY(parts[i]->width() > 0);
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                QVERIFY2(!parts[i]->geometry().intersects(parts[j]->geometry()),
                         qPrintable(Describe(parts[i]) + " / " + Describe(parts[j]) + " " +
                                    QString::number(parts[i]->x()) + " " + QString::number(parts[j]->x())));
        }
        QVERIFY(panel0->autoFillBackground() && panel1->autoFillBackground());
        QVERIFY(panel0->fontMetrics().horizontalAdvance(count) <= panel0->width());
    }

    void everyControlHasAnAccessibleName()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"), "wort");
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        QStringList unnamed;
        int checked = 0;
        for (QWidget *c : w.findChildren<QWidget *>()) {
            const bool control = c->focusPolicy() != Qt::NoFocus || qobject_cast<TStatusPanel *>(c) ||
                                 qobject_cast<QToolButton *>(c) || qobject_cast<QProgressBar *>(c);
            if (!control || !c->isVisibleTo(&w) || IsInnerPart(c) || c->isWindow())
                continue;
            ++checked;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c);
            if (c->accessibleName().isEmpty() || !a || a->text(QAccessible::Name).isEmpty())
                unnamed << Describe(c);
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
        QVERIFY(checked > 40);
        for (const char *name : {"CbxDateFrom", "CbxDateTo", "EdtSizeFrom", "EdtSizeTo", "RichEdit", "LVFiles",
                                 "StatusPanel0", "StatusPanel1", "BtnSelectFolder", "BtnStartSearch"})
            QVERIFY2(!d.Find<QWidget>(name)->accessibleName().isEmpty(), name);

        // After a run a screen reader reads the count from the status panel.
        d.SetText("CbxPath", tree.Root());
        d.SetText("CbxTerm", QStringLiteral("wort"));
        d.Trigger("ActStartSearch");
        auto *panel0 = d.Find<TStatusPanel>("StatusPanel0");
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(panel0);
        QVERIFY(a);
        QVERIFY(panel0->text().startsWith(QStringLiteral("1 Datei gefunden")));
        QCOMPARE(a->text(QAccessible::Name), panel0->text());
        QCOMPARE(a->text(QAccessible::Value), panel0->text());
        QCOMPARE(a->text(QAccessible::Description), panel0->accessibleName());
        // And the analysis result from the other panel.
        d.Find<QTableView>("LVFiles")->selectRow(0);
        auto *panel1 = d.Find<TStatusPanel>("StatusPanel1");
        QCOMPARE(panel1->text(), QStringLiteral("1 Vorkommen gefunden"));
        QCOMPARE(QAccessible::queryAccessibleInterface(panel1)->text(QAccessible::Name), panel1->text());
    }
};

QTEST_MAIN(TestWindowLooks)
#include "tst_WindowLooks.moc"
