// The main window's folder pickers, update check, help, manual and web links, driven as a
// user would: through the actions, the keys and the status-bar link, with every dialog,
// request and launch answered by the fakes.
#include "app/FrmMain.h"
#include "app/Widgets.h"
#include "platform/FakeDialogs.h"
#include "platform/FakeFolderDialogs.h"
#include "platform/FakeHttp.h"
#include "platform/FakeLauncher.h"
#include "settings/IniFile.h"
#include "settings/ui/FrmSelectDirs.h"
#include "support/Constants.h"
#include "support/FreshHome.h"
#include "support/HelpLocation.h"
#include "support/TempTree.h"
#include "support/WindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

namespace {

QByteArray Pad(const QByteArray &version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_DIZ_INFO><Program_Info>"
           "<Program_Name>Tarnel Zolvane</Program_Name><Program_Version>" + version + "</Program_Version>"
           "<Program_Release_Month>3</Program_Release_Month><Program_Release_Day>5</Program_Release_Day>"
           "<Program_Release_Year>2021</Program_Release_Year></Program_Info><Web_Info><Download_URLs>"
           "<Primary_Download_URL>http://www.tarnel.example/z.tar.gz</Primary_Download_URL>"
           "</Download_URLs></Web_Info></XML_DIZ_INFO>";
}

// This test program's own help place: named after the program file, beside it.
QString OwnHelpDir()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
           QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral("-help/");
}
QString OwnManual()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
           QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".pdf");
}
QUrl PageUrl(const char *page) { return QUrl::fromLocalFile(OwnHelpDir() + QLatin1String(page)); }

QList<QUrl> OpenedUrls(const TFakeLauncher &launcher)
{
    QList<QUrl> urls;
    for (const TFakeLauncher::Launch &l : launcher.launches)
        if (l.kind == TFakeLauncher::lkUrl)
            urls << l.url;
    return urls;
}

QStringList Headings(const TFakeDialogs &dialogs)
{
    QStringList out;
    for (const TFakeDialogs::Shown &s : dialogs.shown)
        out << (s.heading.isEmpty() ? s.text : s.heading);
    return out;
}

// Runs the folder-list dialog the action opens, acting in it through `act` once it is up.
void WithFolderListDialog(const TWindowDriver &d, const std::function<void(TFrmSelectDirs &)> &act)
{
    bool acted = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TFrmSelectDirs *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        acted = true;
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    d.Trigger("ActSelectFolders");
    QVERIFY2(acted, "the folder-list dialog did not open modally");
}

QStringList Entries(const TFrmSelectDirs &dialog)
{
    QStringList out;
    for (int i = 0; i < dialog.LbxDirs->count(); ++i)
        out << dialog.LbxDirs->item(i)->text();
    return out;
}
} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(QDir().mkpath(OwnHelpDir()));
        for (const int topic : HelpTopics()) {
            QFile page(OwnHelpDir() + HelpTopicFileName(topic));
            QVERIFY(page.open(QIODevice::WriteOnly));
        }
    }
    void cleanupTestCase()
    {
        QDir(OwnHelpDir()).removeRecursively();
        QFile::remove(OwnManual());
    }

    void selectFolderStartsAtTheFieldOrTheLastChoice()
    {
        TFakeDialogs dialogs;
        TFakeFolderDialogs folders;
        TFrmMain w;
        TWindowDriver d(&w);
        QComboBox *path = d.Combo("CbxPath");

        d.SetText("CbxPath", QStringLiteral("/srv/daten"));
        w.SetModified(false);
        folders.answers = {QStringLiteral("/home/anna/Projekte")};
        d.Trigger("ActSelectFolder");
        QCOMPARE(path->currentText(), QStringLiteral("/home/anna/Projekte"));
        QVERIFY(d.Enabled("ActSaveProfile")); // a chosen folder changes the criteria as typing would

        // An empty field: the chooser opens at the folder chosen last; cancelling changes nothing.
        d.SetText("CbxPath", QString());
        folders.answers = {std::nullopt};
        d.Trigger("ActSelectFolder");
        QCOMPARE(path->currentText(), QString());

        // A list of folders goes to the chooser as it stands (it opens where it can).
        d.SetText("CbxPath", QStringLiteral("/a;/b"));
        folders.answers = {std::nullopt};
        d.Trigger("ActSelectFolder");
        QCOMPARE(path->currentText(), QStringLiteral("/a;/b"));

        QCOMPARE(folders.startFolders,
                 (QStringList{"/srv/daten", "/home/anna/Projekte", "/a;/b"}));
        QVERIFY(dialogs.shown.isEmpty());
    }

    void selectFoldersRoundTrip()
    {
        TFakeDialogs dialogs;
        TFakeLauncher launcher;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        QComboBox *path = d.Combo("CbxPath");

        // OK without changes writes the same list back; the first entry is selected and shown.
        d.SetText("CbxPath", QStringLiteral("/srv/daten;/home/anna/Dokumente"));
        QStringList shown;
        QString inBox;
        WithFolderListDialog(d, [&](TFrmSelectDirs &dialog) {
            shown = Entries(dialog);
            inBox = dialog.LbxDirs->currentItem() ? dialog.LbxDirs->currentItem()->text() : QString();
            dialog.BtnOK->click();
        });
        QCOMPARE(shown, (QStringList{"/srv/daten", "/home/anna/Dokumente"}));
        QCOMPARE(inBox, QStringLiteral("/srv/daten"));
        QCOMPARE(path->currentText(), QStringLiteral("/srv/daten;/home/anna/Dokumente"));

        // The second entry replaced, then OK: the field takes the new list.
        WithFolderListDialog(d, [](TFrmSelectDirs &dialog) {
            dialog.LbxDirs->setCurrentRow(1);
            dialog.LbxDirsClick();
            dialog.CbxDirPropertiesChange(QStringLiteral("/srv/archiv"));
            dialog.BtnOK->click();
        });
        QCOMPARE(path->currentText(), QStringLiteral("/srv/daten;/srv/archiv"));

        // Abbrechen leaves the field as it was, whatever was done in the dialog; F1 there
        // opens the main window's page, which describes the folder field.
        WithFolderListDialog(d, [](TFrmSelectDirs &dialog) {
            dialog.LbxDirs->clear();
            dialog.CbxDirPropertiesChange(QStringLiteral("/anderswo"));
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClick(dialog.LbxDirs, Qt::Key_F1);
            dialog.BtnCancel->click();
        });
        QCOMPARE(path->currentText(), QStringLiteral("/srv/daten;/srv/archiv"));
        QCOMPARE(OpenedUrls(launcher), QList<QUrl>{PageUrl("hauptfenster.html")});

        // OK on an empty list empties the field.
        WithFolderListDialog(d, [](TFrmSelectDirs &dialog) {
            dialog.LbxDirs->clear();
            dialog.BtnOK->click();
        });
        QCOMPARE(path->currentText(), QString());
        QVERIFY(dialogs.shown.isEmpty());
    }

    void checkUpdateByHandTellsTheOutcome()
    {
        TFakeDialogs dialogs;
        TFakeHttp http;
        TFrmMain w;
        TWindowDriver d(&w);
        // No answer (no network), then the current version, then a newer one declined.
        http.answers = {std::nullopt, Pad("5.0"), Pad("5.01")};
        dialogs.answers = {mbOK, mbOK, mbNo};
        TFakeLauncher launcher;
        for (int i = 0; i < 3; ++i)
            d.Trigger("ActCheckUpdate");
        QCOMPARE(http.requested, QList<QUrl>(3, QUrl(MakerAddresses::PadUrl())));
        QCOMPARE(Headings(dialogs), (QStringList{"Die Versionsinformationen konnten nicht geladen werden.",
                                                 "Keine neue Programmversion verfügbar",
                                                 "Neue Programmversion verfügbar"}));
        QVERIFY(launcher.launches.isEmpty());
        // Ja to the announcement writes to the support mailbox.
        http.answers = {Pad("5.01")};
        dialogs.answers = {mbYes};
        d.Trigger("ActCheckUpdate");
        QCOMPARE(OpenedUrls(launcher), QList<QUrl>{QUrl(MakerAddresses::SupportMailUrl())});
    }

    void weeklyCheckWhenShown_data()
    {
        QTest::addColumn<bool>("autoStart");
        QTest::addColumn<bool>("optionTicked");
        QTest::addColumn<int>("daysAgo"); // -1: no time stored
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("checks");
        QTest::addColumn<QStringList>("boxes");

        QTest::newRow("due, no network: silent") << false << true << 8 << QByteArray() << true << QStringList();
        QTest::newRow("due, current version: silent") << false << true << 8 << Pad("5.0") << true << QStringList();
        QTest::newRow("due, newer version: announced")
            << false << true << 8 << Pad("5.01") << true << QStringList{"Neue Programmversion verfügbar"};
        QTest::newRow("started for a search") << true << true << 8 << Pad("5.01") << false << QStringList();
        QTest::newRow("checked a day ago") << false << true << 1 << Pad("5.01") << false << QStringList();
        QTest::newRow("option off") << false << false << 30 << Pad("5.01") << false << QStringList();
        QTest::newRow("no time stored") << false << true << -1 << Pad("5.01") << false << QStringList();
    }

    void weeklyCheckWhenShown()
    {
        QFETCH(bool, autoStart);
        QFETCH(bool, optionTicked);
        QFETCH(int, daysAgo);
        QFETCH(QByteArray, answer);
        QFETCH(bool, checks);
        QFETCH(QStringList, boxes);

        TempTree tree; // an empty folder for the search the auto start runs
        TFreshHome home;
        TFakeDialogs dialogs;
        dialogs.answers = {mbNo};
        TFakeHttp http;
        http.answers = {answer.isEmpty() ? std::nullopt : std::optional<QByteArray>(answer)};
        // The option and the time of the last check as the settings file holds them; the
        // file keeps times to the second.
        QDateTime stored = QDateTime::currentDateTime().addDays(-qMax(daysAgo, 0));
        stored = stored.addMSecs(-stored.time().msec());
        {
            QVERIFY(QDir().mkpath(home.SettingsFolder()));
            TtnlIniFile ini(home.SettingsFile());
            ini.WriteBool("Options", "ChkAutoCheckUpdates", optionTicked);
            if (daysAgo >= 0)
                ini.WriteDateTime("FrmMain", "DatLastUpdateCheck", stored);
            ini.UpdateFile();
        }
        QDateTime before = QDateTime::currentDateTime();
        before = before.addMSecs(-before.time().msec());
        TFrmMain w(nullptr, autoStart ? QList<QByteArray>{"-S"} : QList<QByteArray>{});
        TWindowDriver d(&w);
        d.SetText("CbxPath", tree.Root());
        w.show();
        // Posted: nothing is asked before the window is on the screen.
        QVERIFY(http.requested.isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        if (autoStart) // the posted search has run
            QTRY_VERIFY(d.Find<TStatusPanel>("StatusPanel0")->text().contains(QStringLiteral("gefunden")));

        QCOMPARE(http.requested, checks ? QList<QUrl>{QUrl(MakerAddresses::PadUrl())} : QList<QUrl>{});
        QCOMPARE(Headings(dialogs), boxes);
        dialogs.answers << mbNo; // the changed folder is not saved as a profile
        QVERIFY(w.close());
        const QDateTime check = TtnlIniFile(home.SettingsFile()).ReadDateTime("FrmMain", "DatLastUpdateCheck", {});
        // Stored as done, also when the check failed; a file without a time counts from now.
        if (checks || daysAgo < 0)
            QVERIFY2(check >= before && check <= QDateTime::currentDateTime(), qPrintable(check.toString()));
        else
            QCOMPARE(check, stored);
    }

    void helpManualAndHomepageOpenTheirAddresses()
    {
        TFakeDialogs dialogs;
        TFakeLauncher launcher;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        QFile::remove(OwnManual());

        d.Trigger("ActShowHelp");
        QTest::keyClick(d.Combo("CbxFileName"), Qt::Key_F1);
        d.Trigger("ActShowPDF"); // no manual: nothing opened, nothing said
        QCOMPARE(OpenedUrls(launcher), (QList<QUrl>{PageUrl("hauptfenster.html"), PageUrl("hauptfenster.html")}));
        QVERIFY(dialogs.shown.isEmpty());

        QFile pdf(OwnManual());
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        launcher.launches.clear();
        d.Trigger("ActShowPDF");
        d.Trigger("ActShowHomepage");
        d.Click("LblHomepage");
        const QUrl homepage(MakerAddresses::HomepageUrl());
        QCOMPARE(OpenedUrls(launcher), (QList<QUrl>{QUrl::fromLocalFile(OwnManual()), homepage, homepage}));
        QVERIFY(dialogs.shown.isEmpty());

        // A desktop with no program for the address: the user is told instead of nothing.
        launcher.urlOpens = false;
        d.Trigger("ActShowHomepage");
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].kind, mkError);
        QVERIFY(dialogs.shown[0].text.contains(homepage.toDisplayString()));
    }

    void optionsDialogHelp()
    {
        TFakeDialogs dialogs;
        TFakeLauncher launcher;
        TFrmMain w;
        TWindowDriver d(&w);
        auto *options = d.Find<QDialog>("FrmInfo");
        options->show();
        QVERIFY(QTest::qWaitForWindowExposed(options));
        auto *tabs = options->findChild<QTabWidget *>();
        QVERIFY(tabs);

        // F1 on the first page ("Info") and its "Hilfe" on another page open topic 12; F1 on
        // "Allgemein" opens that page's topic.
        tabs->setCurrentIndex(0);
        QTest::keyClick(options->focusWidget() ? options->focusWidget() : options, Qt::Key_F1);
        tabs->setCurrentIndex(1);
        d.Click("BtnHelp");
        QTest::keyClick(options->focusWidget() ? options->focusWidget() : options, Qt::Key_F1);
        QCOMPARE(OpenedUrls(launcher),
                 (QList<QUrl>{PageUrl("info.html"), PageUrl("info.html"), PageUrl("allgemein.html")}));
        QVERIFY(dialogs.shown.isEmpty());

        // The window's icon sizes for the screen leave the dialog's own buttons alone.
        w.ApplyDpi(144);
        QCOMPARE(d.Find<QToolButton>("BtnLogo")->iconSize(), QSize(32, 32));
        QCOMPARE(d.Find<QToolButton>("BtnSelectFolder")->iconSize(), QSize(24, 24));
    }
};

QTEST_MAIN(TestHelpWindow)
#include "tst_HelpWindow.moc"
