// The system's message box with outside text in it: markup stays literal, a huge text is
// shortened before the box lays it out, a path of ordinary length and the title fit, and a
// question can default to its second button.
#include "platform/ui/Dialogs.h"
#include "support/BoxText.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

struct TSeen {
    QStringList texts;            // the texts of the box's labels
    QList<Qt::TextFormat> formats; // their formats
    QString defaultCaption;
    bool found = false;
    // The box's size, and the label of the text (below the heading, or the only one): its
    // size, the width of its longest line and the height of one line.
    QSize box;
    QSize textLabel;
    int longestLine = 0;
    int lineSpacing = 0;
    int titleWidth = 0;   // the title in a bold face
    int screenWidth = 0; // the available width of the box's screen
};

// Shows a box through the system dialogs and records it once it is on the screen; closes
// it with Escape.
TSeen ShowAndLook(const QString &heading, const QString &text, TMessageButtons buttons,
                  TMessageButton defaultButton = mbNone)
{
    TSeen seen;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        look.stop();
        seen.found = true;
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue; // the icon
            seen.texts << label->text();
            seen.formats << label->textFormat();
        }
        if (QPushButton *b = box->defaultButton())
            seen.defaultCaption = b->text();
        seen.box = box->size();
        auto *label = box->findChild<QLabel *>(heading.isEmpty() ? QStringLiteral("qt_msgbox_label")
                                                                 : QStringLiteral("qt_msgbox_informativelabel"));
        if (label) {
            const QFontMetrics fm = label->fontMetrics();
            // The text's height, without the room Qt leaves above and below it.
            seen.textLabel = label->contentsRect().size();
            seen.lineSpacing = fm.lineSpacing();
            for (const QString &line : label->text().split(QLatin1Char('\n')))
                seen.longestLine = qMax(seen.longestLine, fm.horizontalAdvance(line));
        }
        QFont bold = box->font();
        bold.setBold(true);
        seen.titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        seen.screenWidth = box->screen()->availableGeometry().width();
        box->reject();
    });
    look.start(10);
    TSystemDialogs().MessageBox(nullptr, mkConfirmation, heading, text, buttons, defaultButton);
    return seen;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void outsideTextIsPlain_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        QTest::newRow("markup in the heading")
            << QStringLiteral("<h1 style='color:red'>Zolvane</h1><a href='file:///etc/passwd'>hier</a>")
            << QStringLiteral("Sie verwenden derzeit Zolvane 5.0.");
        QTest::newRow("markup in the text, no heading")
            << QString() << QStringLiteral("<img src='x' width=30000 height=30000>Neue Version");
        QTest::newRow("file name with <") << QStringLiteral("Löschen unvollständig")
                                          << QStringLiteral("/tmp/a<b>c</b>.txt");
        QTest::newRow("3000 nested tables")
            << QStringLiteral("Neue Programmversion verfügbar")
            << QStringLiteral("<table><tr><td>").repeated(3000) + QStringLiteral("x");
    }
    void outsideTextIsPlain()
    {
        QFETCH(QString, heading);
        QFETCH(QString, text);
        const TSeen seen = ShowAndLook(heading, text, mbYes | mbNo);
        QVERIFY(seen.found);
        QVERIFY(!seen.texts.isEmpty());
        for (Qt::TextFormat f : seen.formats)
            QCOMPARE(f, Qt::PlainText);
        // Each text is shown as written (shortened where long), never interpreted.
        if (!heading.isEmpty())
            QVERIFY2(seen.texts.contains(BoxText(heading)), qPrintable(seen.texts.join(" | ")));
        QVERIFY2(seen.texts.contains(BoxText(text)), qPrintable(seen.texts.join(" | ")));
    }

    void hugeTextIsShortened()
    {
        // A 900 KB name inside the announcement and a 5 MB path in a write error.
        const QString name = QString(900 * 1024, QLatin1Char('N'));
        const QString path = QStringLiteral("/daten/") + QString(5 * 1024 * 1024, QLatin1Char('p')) +
                             QStringLiteral("/Zolvane.ini");
        const TSeen seen = ShowAndLook(QStringLiteral("Fehler"),
                                       QStringLiteral("Sie verwenden derzeit %1 5.0.\nIn %2 kann nicht geschrieben werden")
                                           .arg(name, path),
                                       mbOK);
        QVERIFY(seen.found);
        for (const QString &t : seen.texts)
            QVERIFY2(t.size() < 2 * (kBoxLineChars + 1), qPrintable(QString::number(t.size())));
        const QString shown = seen.texts.join(QLatin1Char('\n'));
        QVERIFY(shown.contains(QStringLiteral("Sie verwenden derzeit NNN")));
        QVERIFY(shown.contains(QStringLiteral("In /daten/ppp")));
        QVERIFY(shown.contains(QStringLiteral("/Zolvane.ini kann nicht geschrieben werden")));
    }

    void pathAndTitleFit_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("oneLine"); // whether the longest line stays unbroken
        const QString path = QStringLiteral("/home/anna/Projekte/Tarnel/Berichte/2026/Dezember/Zusammenfassung.txt");
        QTest::newRow("path below a heading") << QStringLiteral("Löschen unvollständig") << path << true;
        QTest::newRow("path in the only text")
            << QString() << QStringLiteral("Die Datei wurde nicht gefunden:\n") + path << true;
        QTest::newRow("short text") << QString() << QStringLiteral("Fertig.") << true;
        QTest::newRow("long sentence")
            << QStringLiteral("Hinweis") << QStringLiteral("Ein ziemlich langer Satz ohne Ende. ").repeated(12)
            << false;
    }
    void pathAndTitleFit()
    {
        QFETCH(QString, heading);
        QFETCH(QString, text);
        QFETCH(bool, oneLine);
        const TSeen seen = ShowAndLook(heading, text, mbOK);
        QVERIFY(seen.found);
        QVERIFY2(seen.lineSpacing > 0, "no text label");
        if (oneLine) {
            QVERIFY2(seen.textLabel.width() >= seen.longestLine,
                     qPrintable(QStringLiteral("%1 < %2").arg(seen.textLabel.width()).arg(seen.longestLine)));
            QVERIFY(seen.textLabel.height() < (text.count(QLatin1Char('\n')) + 2) * seen.lineSpacing);
        } else {
            // A long text still wraps, within the screen.
            QVERIFY(seen.textLabel.height() >= 2 * seen.lineSpacing);
            QVERIFY(seen.box.width() <= seen.screenWidth);
        }
        // The title bar has room for the title in a bold face beside the window's buttons.
        QVERIFY2(seen.box.width() >= seen.titleWidth + 4 * seen.lineSpacing,
                 qPrintable(QStringLiteral("%1 < %2").arg(seen.box.width()).arg(seen.titleWidth)));
    }

    void defaultButton_data()
    {
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<QString>("caption");
        QTest::newRow("first offered") << int(mbNone) << QStringLiteral("&Ja");
        QTest::newRow("Nein asked for") << int(mbNo) << QStringLiteral("&Nein");
    }
    void defaultButton()
    {
        QFETCH(int, defaultButton);
        QFETCH(QString, caption);
        const TSeen seen = ShowAndLook(QStringLiteral("Endgültig löschen?"), QStringLiteral("x"), mbYes | mbNo,
                                       TMessageButton(defaultButton));
        QVERIFY(seen.found);
        QCOMPARE(seen.defaultCaption, caption);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_Dialogs.moc"
