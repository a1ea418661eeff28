// The window on a laptop's screen of 1366×768 pixels scaled by 1.5 (QT_SCALE_FACTOR), where
// the window has 910×512 logical pixels at most: the first start shows a handful of rows of
// the list, the search panel wraps its switches instead of scrolling sideways, and the
// preview writes in the system's fixed-width font.
#include "app/FrmMain.h"
#include "platform/FakeDialogs.h"
#include "support/FreshHome.h"
#include "support/WindowDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {
QString Describe(const QWidget *w)
{
    return QStringLiteral("%1 (%2) at %3,%4 %5x%6, hint %7")
        .arg(w->objectName(), QLatin1String(w->metaObject()->className()))
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height())
        .arg(w->sizeHint().width());
}
} // namespace

class TestScaledScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QVERIFY2(qAbs(screen.width() - 910) <= 1 && screen.height() == 512, qPrintable(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())));
    }

    void firstStartKeepsRowsOfTheList()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        // A title bar of a window manager takes its part of the screen as well.
        QVERIFY2(w.frameGeometry().height() <= 512 - 20, qPrintable(Describe(&w)));
        auto *list = d.Find<QTableView>("LVFiles");
        const int rows = list->viewport()->height() / list->verticalHeader()->defaultSectionSize();
        // Not reached yet: the ribbon and the wrapped search panel leave the list too little
        // height at this scale.
        QEXPECT_FAIL("", "the list shows fewer than five rows at 910x512 logical pixels", Continue);
        QVERIFY2(rows >= 5, qPrintable(QString::number(rows) + " rows in " + Describe(list)));
        auto *scroller = d.Find<QScrollArea>("ScrMain");
        const QString parts = Describe(&w) + "; " + Describe(d.Find<QWidget>("Ribbon")) + "; " +
                              Describe(d.Find<QWidget>("PnlMain")) + "; " + Describe(d.Find<QWidget>("Splitter")) +
                              "; " + Describe(d.Find<QWidget>("PnlFileList")) + "; " + Describe(d.Find<QWidget>("PnlPreview")) +
                              "; content min " + QString::number(scroller->widget()->minimumSizeHint().height()) +
                              " hfw " + QString::number(scroller->widget()->heightForWidth(scroller->viewport()->width())) +
                              " viewport " + QString::number(scroller->viewport()->height());
        QVERIFY2(!scroller->horizontalScrollBar()->isVisible(), qPrintable(parts));
        QVERIFY2(!scroller->verticalScrollBar()->isVisible(), qPrintable(parts));
        // Every switch and caption of the search panel in full, inside the panel.
        QWidget *panel = d.Find<QWidget>("PnlMain");
        for (QWidget *c : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (c->isVisible() && (qobject_cast<QAbstractButton *>(c) || qobject_cast<QLabel *>(c)))
                QVERIFY2(c->width() >= c->sizeHint().width() && panel->rect().contains(c->geometry()),
                         qPrintable(Describe(c)));
    }

    void previewWritesInTheFixedWidthFont()
    {
        TFakeDialogs dialogs;
        TFrmMain w;
        auto *preview = TWindowDriver(&w).Find<QTextEdit>("RichEdit");
        // Fixed width: a narrow and a wide letter take the same room.
        const auto fixedWidth = [](const QFont &font) {
            const QFontMetricsF m(font);
            return m.horizontalAdvance(QLatin1Char('i')) == m.horizontalAdvance(QLatin1Char('W'));
        };
        QVERIFY(fixedWidth(preview->document()->defaultFont()));
        // A font the platform theme hands every widget later does not replace it.
        QFont proportional(QStringLiteral("DejaVu Sans"), 11);
        proportional.setStyleHint(QFont::SansSerif);
        QApplication::setFont(proportional);
        QCoreApplication::processEvents();
        QVERIFY(fixedWidth(preview->font()));
        QVERIFY(fixedWidth(preview->document()->defaultFont()));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(R"({"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication app(argc, argv);
    TestScaledScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ScaledScreen.moc"
