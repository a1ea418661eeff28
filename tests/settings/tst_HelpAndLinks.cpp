// Help, manual and links as the window opens them, and the link label's colours.
#include "platform/FakeDialogs.h"
#include "settings/ui/UrlLabel.h"
#include "support/HelpLocation.h"
#include "support/ThemePalettes.h"
#include "support/ui/Help.h"
#include "support/ui/ThemeColors.h"
#include "support/Constants.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

// Tests how help pages, the PDF manual and web links are opened, and how the link label colours
// itself. Each open goes through a recording callback instead of a real browser, so the tests
// compare the URLs that would be opened. Help files are written next to the test program, and
// cleanup removes them again. The label tests switch palettes and send enter, leave, mouse and key
// events to check which colour is shown and when Clicked fires.
class TestHelpAndLinks : public QObject {
    Q_OBJECT
private:
    // URLs handed to the opener, in call order; init empties it before each test function.
    QList<QUrl> m_opened;
    // The returned callback captures this, so it must not outlive the test object; it only appends
    // the URL, nothing is launched.
    TOpenUrl Opener()
    {
        return [this](const QUrl &u) { m_opened.append(u); };
    }
    // This test program's own help place: named after the program file, beside it.
    QString OwnHelpDir() const
    {
        // completeBaseName drops only the last suffix, so "tst_HelpAndLinks.exe" and
        // "tst_HelpAndLinks" both give "<dir>/tst_HelpAndLinks-help/", with the trailing slash
        // file names are appended to.
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
               QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral("-help/");
    }
    QString OwnManual() const
    {
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
               QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".pdf");
    }

    static void Enter(QWidget *w)
    {
        // Local, scene and global positions of one point two pixels inside the widget; sending the
        // event directly makes the label react as if hovered without moving the real cursor.
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &e);
    }
    // A bare Leave event is enough to end the hover state started by Enter.
    static void Leave(QWidget *w)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }

private slots:
    void init() { m_opened.clear(); }
    // Runs after every test function, so each one starts with neither help folder nor manual
    // present, which the "not installed" checks rely on.
    void cleanup()
    {
        QDir(OwnHelpDir()).removeRecursively();
        QFile::remove(OwnManual());
    }

    void helpFollowsTheProgramsName()
    {
        // While this object lives, message boxes are recorded in its shown list instead of
        // appearing.
        TFakeDialogs dialogs;
        // Not installed: said so, nothing opened.
        ShowHelpTopic(nullptr, htMainWindow, Opener());
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(dialogs.shown.size(), 1);
        // The report must name the folder that was looked for.
        QVERIFY(dialogs.shown[0].text.contains(OwnHelpDir()));

        // Empty files suffice: only their presence decides whether a topic opens.
        QVERIFY(QDir().mkpath(OwnHelpDir()));
        for (const int topic : HelpTopics()) {
            QFile page(OwnHelpDir() + HelpTopicFileName(topic));
            QVERIFY(page.open(QIODevice::WriteOnly));
        }
        ShowHelpTopic(nullptr, htMainWindow, Opener());
        ShowHelpTopic(nullptr, htOptionsGeneral, Opener());
        QCOMPARE(m_opened, (QList<QUrl>{QUrl::fromLocalFile(OwnHelpDir() + QStringLiteral("hauptfenster.html")),
                                        QUrl::fromLocalFile(OwnHelpDir() + QStringLiteral("allgemein.html"))}));
        // Still one message: with the pages present, neither call reports anything.
        QCOMPARE(dialogs.shown.size(), 1);
    }

    void manualOpensOnlyWhenThere()
    {
        ShowManual(Opener());
        QVERIFY(m_opened.isEmpty()); // missing: nothing reported, nothing opened
        QFile pdf(OwnManual());
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        ShowManual(Opener());
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(OwnManual())});
    }

    void webLinks()
    {
        ShowHomepage(Opener());
        // The link is opened as given, without being rewritten.
        ShowLinkTarget(QStringLiteral("http://www.tarnel.example/kontakt"), Opener());
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(QLatin1String(MakerAddresses::kHomepageUrl)),
                                        QUrl(QStringLiteral("http://www.tarnel.example/kontakt"))}));
    }

    void f1OpensTheNearestNumberedTopic()
    {
        QVERIFY(QDir().mkpath(OwnHelpDir()));
        for (const int topic : HelpTopics()) {
            QFile page(OwnHelpDir() + HelpTopicFileName(topic));
            QVERIFY(page.open(QIODevice::WriteOnly));
        }
        // An options-like dialog: the window 12, its pages 12, 14 and 15.
        QWidget dialog;
        SetHelpTopic(&dialog, htOptions);
        auto *tabs = new QTabWidget(&dialog);
        auto *general = new QWidget;
        SetHelpTopic(general, htOptionsGeneral);
        auto *field = new QLineEdit(general);
        tabs->addTab(general, QStringLiteral("&Allgemein"));
        auto *unnumbered = new QLineEdit(&dialog);
        unnumbered->move(0, 300);
        // F1 anywhere in the dialog looks up the focused widget's topic via its nearest numbered
        // ancestor.
        InstallHelpKey(&dialog, Opener());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The field has no topic of its own and inherits its page's; the unnumbered field sits
        // directly on the dialog and gets the dialog's; no widget gives 0.
        QCOMPARE(HelpTopicOf(field), int(htOptionsGeneral));
        QCOMPARE(HelpTopicOf(unnumbered), int(htOptions));
        QCOMPARE(HelpTopicOf(nullptr), 0);

        field->setFocus();
        QTest::keyClick(field, Qt::Key_F1);
        unnumbered->setFocus();
        QTest::keyClick(unnumbered, Qt::Key_F1);
        QCOMPARE(m_opened, (QList<QUrl>{QUrl::fromLocalFile(OwnHelpDir() + QStringLiteral("allgemein.html")),
                                        QUrl::fromLocalFile(OwnHelpDir() + QStringLiteral("info.html"))}));
    }

    // In a light and a dark theme every colour of the link stands out from the window.
    void urlLabelIsReadableInEveryTheme_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << LightPalette();
        QTest::newRow("dark") << DarkPalette();
        // A dark window given a pure blue link colour; the label's colours must still reach a
        // contrast ratio of at least 4.5 against it.
        QTest::newRow("dark with a light theme's blue") << DarkPalette(QColor(0, 0, 255));
    }
    void urlLabelIsReadableInEveryTheme()
    {
        QFETCH(QPalette, palette);
        QWidget window;
        window.setPalette(palette);
        TUrlLbl label(QStringLiteral("http://www.tarnel.example/"), &window);
        const QColor background = palette.color(QPalette::Window);
        // The pressed colour is checked too, since it is shown while the button is held.
        for (const QColor &c : {label.FontColor(), label.FontColorMouseMove(), label.FontColorMouseDown(),
                                label.FontColorActiveLbl()})
            QVERIFY2(ContrastRatio(c, background) >= 4.5, qPrintable(c.name() + " on " + background.name()));
    }

    void urlLabelColours()
    {
        // Set application-wide before the label is built, so the label and the ThemeInks call
        // below read the same palette.
        QApplication::setPalette(LightPalette());
        TUrlLbl label(QStringLiteral("http://www.tarnel.example/"));
        label.resize(200, 20);
        label.show();
        QSignalSpy clicks(&label, &TUrlLbl::Clicked);
        // The colours come from the theme (the light one here): its link blue at rest, a red
        // under the mouse, a purple for the active link, the highlight while pressed.
        const TThemeInks inks = ThemeInks(QApplication::palette());
        const QColor blue = inks.link, red = inks.linkHover, purple = inks.linkActive;
        // Taken from the label rather than the theme; the test only checks it is shown while
        // pressed.
        const QColor white = label.FontColorMouseDown();
        QCOMPARE(blue, QColor(0, 0, 255));
        QVERIFY(red.red() > 150 && red.green() < 30 && red.blue() < 30);
        QVERIFY(purple.red() > 80 && purple.green() < 30 && purple.blue() > 80);
        QVERIFY(label.font().underline());
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(label.FontColor(), blue);
        QCOMPARE(label.FontColorActiveLbl(), purple);
        QCOMPARE(label.FontColorMouseMove(), red);
        QVERIFY(!label.ActiveLbl());

        Enter(&label);
        // Hovering switches the shown colour to the hover colour.
        QCOMPARE(label.FontColor(), red);
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(label.FontColor(), white);
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(label.FontColor(), red);
        QCOMPARE(clicks.count(), 1);
        Leave(&label);
        QCOMPARE(label.FontColor(), blue);

        // Released with the mouse gone: resting colour, no click.
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
        // x = 500 lies outside the 200 pixel wide label, so the release counts as cancelled.
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(500, 5));
        QCOMPARE(label.FontColor(), blue);
        QCOMPARE(clicks.count(), 1);

        // The active link stays purple except while the button is held.
        label.SetActiveLbl(true);
        QCOMPARE(label.FontColor(), purple);
        Enter(&label);
        QCOMPARE(label.FontColor(), purple);
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(label.FontColor(), white);
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(label.FontColor(), purple);
        QCOMPARE(clicks.count(), 2);
        Leave(&label);
        QCOMPARE(label.FontColor(), purple);
        label.SetActiveLbl(false);
        QCOMPARE(label.FontColor(), blue);

        // Changed colours take effect; the resting colour stays the one from creation.
        label.SetFontColorMouseMove(QColor(0, 128, 0));
        Enter(&label);
        QCOMPARE(label.FontColor(), QColor(0, 128, 0));
        Leave(&label);
        // OldColor is the resting blue recorded at creation, not the changed hover green.
        QCOMPARE(label.FontColor(), label.OldColor());
        label.SetFontColorActiveLbl(QColor(10, 20, 30));
        label.SetActiveLbl(true);
        QCOMPARE(label.FontColor(), QColor(10, 20, 30));

        // The keyboard reaches the link too.
        label.setFocus();
        // Space on the focused label emits Clicked like a mouse click, making the third.
        QTest::keyClick(&label, Qt::Key_Space);
        QCOMPARE(clicks.count(), 3);
    }
};

QTEST_MAIN(TestHelpAndLinks)
#include "tst_HelpAndLinks.moc"
