// What the user sees of the main window and what a screen reader reads of it: nothing cut
// at the initial and the minimum size, the status panels readable at all times, a name for
// every control.
#include "app/FrmMain.h"
#include "app/Widgets.h"
#include "platform/FakeDialogs.h"
#include "support/Globals.h"
#include "support/ResultRows.h"
#include "support/TempTree.h"
#include "support/WindowDriver.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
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
    }

    void nothingCut()
    {
        QFETCH(QSize, size);
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        if (size == QSize(746, 543))
            QCOMPARE(w.size(), size); // the window opens at its designed size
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

    void resultColumnsFitTheirTexts()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"), "x");
        const QDateTime late(QDate(2026, 12, 12), QTime(23, 13, 42));
        tree.SetMTime(QStringLiteral("a.txt"), late);
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        QHeaderView *header = d.Find<QTableView>("LVFiles")->horizontalHeader();
        const int designed[] = {150, 250, 80, 120, 120};
        d.SetText("CbxPath", tree.Root());
        d.Trigger("ActStartSearch");
        QCOMPARE(ResultsOf(&w)->Count(), 1);
        const QString dateText = ResultsOf(&w)->Entry(0).timeText;
        QCOMPARE(dateText, DateTimeText(late));
        const QFontMetrics fm = d.Find<QTableView>("LVFiles")->fontMetrics();
        QVERIFY2(header->sectionSize(TResultList::colDate) > fm.horizontalAdvance(dateText),
                 qPrintable(QString::number(header->sectionSize(TResultList::colDate))));
        for (int c = 0; c < TResultList::colCount; ++c)
            QVERIFY(header->sectionSize(c) >= designed[c]);
        QCOMPARE(header->sectionSize(TResultList::colName), designed[TResultList::colName]); // "a.txt" fits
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
