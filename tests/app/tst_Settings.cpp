// The main window and what outlives a run, driven as a user would: the first start, the
// settings written on close and read on the next start, the window placement, the options
// dialog with OK and Abbrechen, the file managers' folder entries, and settings files that
// are no settings files at all.
#include "app/FrmMain.h"
#include "platform/CodePages.h"
#include "platform/FakeDialogs.h"
#include "platform/FakeFileDialogs.h"
#include "platform/FakeLauncher.h"
#include "platform/Mounts.h"
#include "settings/ExplorerMenu.h"
#include "settings/FormPlacement.h"
#include "settings/IniFile.h"
#include "settings/ui/DisplayOptions.h"
#include "settings/ui/FrmInfo.h"
#include "settings/ui/WindowPlacement.h"
#include "support/FreshHome.h"
#include "support/Log.h"
#include "support/UseOptions.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

namespace {

QStringList Items(const QComboBox *c, int from = 0)
{
    QStringList items;
    for (int i = from; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}

QHeaderView *Header(const TWindowDriver &d) { return d.Find<QTableView>("LVFiles")->horizontalHeader(); }

// Whether every file-manager entry of this program is in the data folder.
int EntriesPresent(const QByteArray &dataHome)
{
    int present = 0;
    for (const QByteArray &rel : FileManagerEntryPaths())
        present += QFileInfo::exists(QFile::decodeName(dataHome + '/' + rel)) ? 1 : 0;
    return present;
}

bool RibbonShowsIconsOnly(const TWindowDriver &d)
{
    return d.Find<QToolButton>("BtnStartSearch")->toolButtonStyle() == Qt::ToolButtonIconOnly;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void firstStartHasTheDesignedState()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files; // a question answered wrongly must not open a real dialog
        QDateTime before = QDateTime::currentDateTime();
        before = before.addMSecs(-before.time().msec()); // stored to the second
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarnel Zolvane 5.0"));
        QCOMPARE(Items(d.Combo("CbxPath")), QStringList{DriveListOfTypes({dtFixed})});
        QVERIFY(Items(d.Combo("CbxFileName")).isEmpty() && Items(d.Combo("CbxTerm")).isEmpty());
        QVERIFY(Items(d.Combo("CbxSearchPreview")).isEmpty());
        QCOMPARE(Header(d)->sortIndicatorSection(), 0);
        QCOMPARE(Header(d)->sortIndicatorOrder(), Qt::AscendingOrder);
        for (int c = 0; c < 5; ++c)
            QVERIFY(Header(d)->sectionSize(c) >= int(kDesignedColumnWidths[size_t(c)]));
        QVERIFY(w.Options() == TAppOptions());
        QVERIFY(w.Options().liveUpdate);
        QVERIFY(w.ProfileName().isEmpty() && !d.Enabled("ActSaveProfile"));
        QVERIFY(w.RecentProfiles().isEmpty());
        // A first start takes a good part of the screen, at least the designed size.
        const QRect first = FirstStartBounds(w.screen()->availableGeometry(), QSize(kDesignedClientWidth, kDesignedClientHeight));
        QCOMPARE(w.geometry(), first);
        QVERIFY(w.width() >= kDesignedClientWidth && w.height() >= kDesignedClientHeight);
        // The folder entries are on by default and written at the start.
        QCOMPARE(EntriesPresent(home.DataHome()), FileManagerEntries("/x", home.DataHome()).size());
        QVERIFY(!home.ReadSettings().contains("[FrmMain]")); // nothing written before the close

        QVERIFY(w.close());
        QVERIFY(dialogs.shown.isEmpty());
        const TtnlIniFile ini(home.SettingsFile());
        QCOMPARE(ini.ReadInteger("FrmMain", "SortColumn", -1), 0);
        QCOMPARE(ini.ReadString("FrmMain", "ProfileName", "-"), QString());
        QCOMPARE(ini.ReadInteger("FrmMain", "WindowState", -1), int(wsNormal));
        QCOMPARE(ini.ReadInteger("LVFiles", "Col1", -1), Header(d)->sectionSize(1));
        // The first update check falls due a week after the first start.
        const QDateTime check = ini.ReadDateTime("FrmMain", "DatLastUpdateCheck", {});
        QVERIFY2(check >= before && check <= QDateTime::currentDateTime(), qPrintable(check.toString()));
        QVERIFY(!ini.ValueExists("Options", "WorkDir"));
    }

    void closeWritesWhatTheNextStartShows()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files; // a question answered wrongly must not open a real dialog
        const QStringList paths = {"/srv/daten mit Blank", "/tmp/\"zitiert\"", "/a,b"};
        const QStringList names = {"*.txt;*.doc", "mit  zwei Blanks", "\"Anführung\", Komma", "x"};
        const QStringList terms = {" führend und folgend ", "a\"b"};
        const QStringList previews = {"Suche nach \"x\""};
        {
            TFrmMain w;
            TWindowDriver d(&w);
            QVERIFY(d.Show());
            d.Combo("CbxPath")->addItems(paths);
            d.Combo("CbxFileName")->addItems(names);
            d.Combo("CbxTerm")->addItems(terms);
            d.Combo("CbxSearchPreview")->addItems(previews);
            // "Größe" twice: sorted descending.
            w.LVFilesColumnClick(2);
            w.LVFilesColumnClick(2);
            Header(d)->resizeSection(1, 333);
            w.move(40, 30);
            w.resize(720, 480);
            // The list at half the height it shares with the preview, not the first
            // start's two thirds.
            d.Find<QSplitter>("Splitter")->setSizes({300, 300});
            // The fields changed with their lists: "Nein" to saving them as a profile.
            dialogs.answers << mbNo;
            QVERIFY(w.close());
        }
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].heading, QStringLiteral("Sucheinstellungen speichern?"));
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        QCOMPARE(Items(d.Combo("CbxPath"), 1), paths);
        QCOMPARE(Items(d.Combo("CbxFileName")), names);
        QCOMPARE(Items(d.Combo("CbxTerm")), terms);
        QCOMPARE(Items(d.Combo("CbxSearchPreview")), previews);
        // The fields themselves start empty; the drive entry stays on top.
        QVERIFY(d.Combo("CbxFileName")->currentText().isEmpty());
        QCOMPARE(d.Combo("CbxPath")->itemText(0), DriveListOfTypes({dtFixed}));
        QCOMPARE(Header(d)->sortIndicatorSection(), 2);
        QCOMPARE(Header(d)->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(Header(d)->sectionSize(1), 333);
        QCOMPARE(w.pos(), QPoint(40, 30));
        QCOMPARE(w.size(), QSize(720, 480));
        const QList<int> shares = d.Find<QSplitter>("Splitter")->sizes();
        QVERIFY2(qAbs(shares[0] - shares[1]) <= 2, qPrintable(QStringLiteral("%1 / %2").arg(shares[0]).arg(shares[1])));
    }

    void maximisedWindowKeepsItsNormalBounds()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files; // a question answered wrongly must not open a real dialog
        {
            TFrmMain w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.move(20, 10);
            w.resize(710, 450);
            QVERIFY(w.close());
        }
        {
            TFrmMain w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.showMaximized();
            QTRY_VERIFY(w.isMaximized());
            QVERIFY(w.close());
        }
        const TtnlIniFile ini(home.SettingsFile());
        QCOMPARE(ini.ReadInteger("FrmMain", "WindowState", -1), int(wsMaximized));
        QCOMPARE(ini.ReadInteger("FrmMain", "Width", -1), 710);
        TFrmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.isMaximized());
        w.showNormal();
        QTRY_COMPARE(w.size(), QSize(710, 450));
    }

    void boundsOnAMissingScreenComeBack()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files; // a question answered wrongly must not open a real dialog
        // Stored on a second monitor that is no longer there.
        home.WriteSettings("[FrmMain]\r\nLeft=5000\r\nTop=4000\r\nWidth=900\r\nHeight=700\r\nWindowState=0\r\n");
        TFrmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect limits = PlacementLimits(CurrentScreens());
        QVERIFY2(limits.contains(QRect(w.pos(), w.size())),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())));
        QCOMPARE(w.size(), QSize(kDesignedClientWidth, kDesignedClientHeight));
    }

    void optionsOkStoresAndAbbrechenRestoresFromTheFile()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files; // a question answered wrongly must not open a real dialog
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        auto &info = *d.Find<TFrmInfo>("FrmInfo");
        // The fields' grid: touch mode widens the room between its columns.
        auto *layout = d.Find<QWidget>("PnlMain")->findChild<QGridLayout *>();
        QVERIFY(layout);
        const int designedSpacing = layout->horizontalSpacing();
        QVERIFY(designedSpacing < kTouchSpacing);

        UseOptions(d, [](TFrmInfo &dlg) {
            dlg.ChkLiveUpdate->click();
            dlg.RadTouchMode->Item(1)->click();
            dlg.RadRibbonMode->Item(1)->click();
            dlg.ChkDriveTypes->Item(dkRemovable)->click();
            dlg.BtnOK->click();
        });
        {
            const TtnlIniFile ini(home.SettingsFile());
            QCOMPARE(ini.ReadBool("FrmInfo", "ChkLiveUpdate", true), false);
            QCOMPARE(ini.ReadInteger("Options", "RadTouchMode", -1), 1);
            QCOMPARE(ini.ReadInteger("Options", "RadRibbonMode", -1), 1);
            QCOMPARE(ini.ReadString("FrmInfo", "ChkDriveTypes", {}), QStringLiteral(";0,1"));
        }
        // The window follows at once.
        QVERIFY(!w.Options().liveUpdate);
        QCOMPARE(layout->horizontalSpacing(), kTouchSpacing);
        QVERIFY(RibbonShowsIconsOnly(d));
        QCOMPARE(d.Combo("CbxPath")->itemText(0), DriveListOfTypes({dtFixed, dtRemovable}));

        const QByteArray stored = home.ReadSettings();
        UseOptions(d, [](TFrmInfo &dlg) {
            dlg.ChkLiveUpdate->click();
            dlg.RadTouchMode->Item(0)->click();
            dlg.RadRibbonMode->Item(0)->click();
            dlg.ChkDriveTypes->Item(dkRemovable)->click();
            dlg.BtnCancel->click();
        });
        QCOMPARE(home.ReadSettings(), stored);
        QVERIFY(!info.ChkLiveUpdate->isChecked() && !w.Options().liveUpdate);
        QCOMPARE(info.RadTouchMode->ItemIndex(), 1);
        QCOMPARE(layout->horizontalSpacing(), kTouchSpacing);
        QVERIFY(RibbonShowsIconsOnly(d));
        QCOMPARE(d.Combo("CbxPath")->itemText(0), DriveListOfTypes({dtFixed, dtRemovable}));
        // The large ribbon buttons keep their large icons while they show nothing else, also
        // when the window chooses its icon sizes anew (moved to another screen).
        w.ApplyDpi(0);
        QCOMPARE(d.Find<QToolButton>("BtnStartSearch")->iconSize().width(),
                 d.Find<QToolButton>("BtnOpenProfile")->iconSize().width());
        QVERIFY(d.Find<QToolButton>("BtnStartSearch")->iconSize().width() >
                d.Find<QToolButton>("BtnSaveProfileAs")->iconSize().width());

        // The next start takes the stored options, and switching back restores the design.
        QVERIFY(w.close());
        TFrmMain again;
        TWindowDriver d2(&again);
        QVERIFY(!again.Options().liveUpdate);
        QVERIFY(RibbonShowsIconsOnly(d2));
        UseOptions(d2, [](TFrmInfo &dlg) {
            dlg.RadTouchMode->Item(0)->click();
            dlg.RadRibbonMode->Item(0)->click();
            dlg.BtnOK->click();
        });
        QCOMPARE(d2.Find<QWidget>("PnlMain")->findChild<QGridLayout *>()->horizontalSpacing(), designedSpacing);
        QCOMPARE(d2.Find<QToolButton>("BtnStartSearch")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }

    void optionsLinksAndARefusedWrite()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files; // a question answered wrongly must not open a real dialog
        TFakeLauncher launcher;
        TFrmMain w;
        TWindowDriver d(&w);
        auto &info = *d.Find<TFrmInfo>("FrmInfo");
        QCOMPARE(info.LblDataPath->Path(), QFileInfo(home.SettingsFile()).absolutePath());
        UseOptions(d, [](TFrmInfo &dlg) {
            dlg.PageControl->setCurrentIndex(0);
            QTest::mouseClick(dlg.LblDataPath, Qt::LeftButton);
            dlg.BtnCancel->click();
        });
        QCOMPARE(launcher.launches.size(), 1);
        QCOMPARE(launcher.launches[0].kind, TFakeLauncher::lkDocument);
        QCOMPARE(launcher.launches[0].target, QFile::encodeName(info.LblDataPath->Path()));

        // A settings file that cannot be replaced: OK tells so, and the window goes on
        // without applying the options.
        QVERIFY(QFile::remove(home.SettingsFile()) || !QFileInfo::exists(home.SettingsFile()));
        QVERIFY(QDir().mkpath(home.SettingsFile()));
        UseOptions(d, [](TFrmInfo &dlg) {
            dlg.RadRibbonMode->Item(1)->click();
            dlg.BtnOK->click();
        });
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY2(dialogs.shown[0].text.contains(QStringLiteral("kann nicht geschrieben werden")),
                 qPrintable(dialogs.shown[0].text));
        QVERIFY(!RibbonShowsIconsOnly(d));
    }

    void folderEntriesFollowTheOption()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files; // a question answered wrongly must not open a real dialog
        TFrmMain w;
        TWindowDriver d(&w);
        const int all = int(FileManagerEntries("/x", home.DataHome()).size());
        QVERIFY(all >= 3);
        QCOMPARE(EntriesPresent(home.DataHome()), all);
        // Each names the program where it lies now.
        QFile dolphin(QFile::decodeName(home.DataHome() + "/kio/servicemenus/tarnel-zolvane.desktop"));
        QVERIFY(dolphin.open(QIODevice::ReadOnly));
        QVERIFY(dolphin.readAll().contains(QFile::encodeName(QCoreApplication::applicationFilePath())));

        auto &info = *d.Find<TFrmInfo>("FrmInfo");
        UseOptions(d, [](TFrmInfo &dlg) {
            dlg.ChkExplorerMenu->click();
            dlg.BtnOK->click();
        });
        QCOMPARE(EntriesPresent(home.DataHome()), 0);
        // Ticked but cancelled: the file says off, so they stay away.
        UseOptions(d, [](TFrmInfo &dlg) {
            dlg.ChkExplorerMenu->click();
            dlg.BtnCancel->click();
        });
        QCOMPARE(EntriesPresent(home.DataHome()), 0);
        QVERIFY(!info.ChkExplorerMenu->isChecked());
        UseOptions(d, [](TFrmInfo &dlg) {
            dlg.ChkExplorerMenu->click();
            dlg.BtnOK->click();
        });
        QCOMPARE(EntriesPresent(home.DataHome()), all);
    }

    void folderEntriesThatCannotBeWrittenAreOnlyLogged()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files;
        // A file where the data folder should be: no entry can be made.
        QVERIFY(QDir(QFile::decodeName(home.DataHome())).removeRecursively());
        home.tree.File(QStringLiteral("data"), "kein Ordner");
        QStringList log;
        SetLogSink([&](const QString &line) { log << line; });
        {
            TFrmMain w;
            TWindowDriver d(&w);
            QVERIFY(d.Show());
            QVERIFY(d.Enabled("ActStartSearch"));
            QVERIFY(w.close());
        }
        SetLogSink({});
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(!log.isEmpty());
        for (const QString &line : log)
            QVERIFY2(line.contains(QStringLiteral("[ERROR]")), qPrintable(line));
        // The program went on: its settings were written on close.
        QVERIFY(TtnlIniFile(home.SettingsFile()).ValueExists("FrmMain", "WindowState"));
    }

    void ansiCodePageFromTheSettings()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        for (const int page : {1250, 65001}) {
            home.WriteSettings(QByteArray("[Options]\r\nAnsiCodePage=") + QByteArray::number(page) + "\r\n");
            TFrmMain w;
            QCOMPARE(w.Options().ansiCodePage, page);
            QCOMPARE(TEncodingContext::FromAnsiCodePageSetting(w.Options().ansiCodePage).legacyPage, page);
        }
        home.WriteSettings("[Options]\r\nAnsiCodePage=0\r\n");
        TFrmMain w;
        QCOMPARE(TEncodingContext::FromAnsiCodePageSetting(w.Options().ansiCodePage).legacyPage,
                 LocaleLegacyCodePage());
    }

    void settingsFilesThatAreNone_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("writable");
        QTest::newRow("binary garbage") << QByteArray("garbage") << true;
        QTest::newRow("no sections") << QByteArray("nosections") << true;
        QTest::newRow("10 MB line") << QByteArray("hugeline") << true;
        QTest::newRow("a folder") << QByteArray("folder") << false;
        QTest::newRow("a FIFO") << QByteArray("fifo") << false;
    }
    void settingsFilesThatAreNone()
    {
        QFETCH(QByteArray, kind);
        QFETCH(bool, writable);
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files; // a question answered wrongly must not open a real dialog
        const QString path = home.SettingsFile();
        QVERIFY(QDir().mkpath(home.SettingsFolder()));
        if (kind == "garbage") {
            QByteArray bytes;
            quint32 x = 12345;
            for (int i = 0; i < 100000; ++i) {
                x = x * 1103515245u + 12345u;
                bytes.append(char(x >> 24));
            }
            bytes.append("\n[FrmMain\nSortColumn=\xff\xfe\n=\n");
            home.WriteSettings(bytes);
        } else if (kind == "nosections") {
            home.WriteSettings("SortColumn=3\r\nCbxFileName=*.txt\r\nLeft=5000\r\n");
        } else if (kind == "hugeline") {
            home.WriteSettings("[FrmMain]\r\nCbxFileName=" + QByteArray(10 * 1024 * 1024, 'a') + "\r\nSortColumn=1\r\n");
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        const QByteArray before = home.ReadSettings();

        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        QVERIFY(w.Options() == TAppOptions());
        QCOMPARE(Items(d.Combo("CbxPath")).size(), 1);
        // The huge value gives no entry (none lies whole within the read limit); the keys
        // after it are read.
        QVERIFY(Items(d.Combo("CbxFileName")).isEmpty());
        QCOMPARE(Header(d)->sortIndicatorSection(), kind == "hugeline" ? 1 : 0);
        d.Combo("CbxTerm")->addItem(QStringLiteral("danach"));
        dialogs.answers << mbNo; // not saved as a profile

        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QCOMPARE(dialogs.shown.takeFirst().heading, QStringLiteral("Sucheinstellungen speichern?"));
        if (writable) {
            QVERIFY(dialogs.shown.isEmpty());
            const TtnlIniFile ini(path);
            QCOMPARE(ini.ReadCommaList("FrmMain", "CbxTerm"), QStringList{"danach"});
            QCOMPARE(ini.ReadInteger("LVFiles", "Col0", -1), Header(d)->sectionSize(0));
            QCOMPARE(ini.ReadInteger("FrmMain", "WindowState", -1), int(wsNormal));
        } else {
            // Told once, and the window still closed; what was there stays as it was.
            QCOMPARE(dialogs.shown.size(), 1);
            QCOMPARE(dialogs.shown[0].kind, mkError);
            QVERIFY2(dialogs.shown[0].text.contains(QStringLiteral("kann nicht geschrieben werden")),
                     qPrintable(dialogs.shown[0].text));
            const QFileInfo info(path);
            QVERIFY(kind == "folder" ? info.isDir() : !info.isFile() && info.exists());
            QCOMPARE(home.ReadSettings(), before);
        }
    }

    void settingsFileTooLargeIsNamedAtTheStart()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files; // a question answered wrongly must not open a real dialog
        // Readable keys in front, then a hole up to just past the limit (sparse on disk).
        const QByteArray head = "[FrmMain]\r\nSortColumn=3\r\nCbxFileName=*.txt\r\n[Options]\r\nRadRibbonMode=1\r\n";
        home.WriteSettings(head);
        const QString path = home.SettingsFile();
        QVERIFY(QFile::resize(path, kIniFileLimit + 1));
        const QDateTime written = QFileInfo(path).lastModified();
        {
            TFrmMain w;
            // Said while the window starts, before it is shown, and only once although the
            // settings, the options and the placement each look at the file.
            QCOMPARE(dialogs.shown.size(), 1);
            QCOMPARE(dialogs.shown[0].kind, mkError);
            QCOMPARE(dialogs.shown[0].text, IniFileTooLargeText(path));
            TWindowDriver d(&w);
            QVERIFY(d.Show());
            QCOMPARE(dialogs.shown.size(), 1);
            // Nothing of the file counts: the window has its defaults.
            QCOMPARE(Header(d)->sortIndicatorSection(), 0);
            QVERIFY(Items(d.Combo("CbxFileName")).isEmpty());
            QVERIFY(w.Options() == TAppOptions());
            QVERIFY(!RibbonShowsIconsOnly(d));
            QVERIFY(w.close());
        }
        // The close neither repeats the message nor writes over the file.
        QCOMPARE(dialogs.shown.size(), 1);
        const QFileInfo after(path);
        QCOMPARE(after.size(), kIniFileLimit + 1);
        QCOMPARE(after.lastModified(), written);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(head.size()), head);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_Settings.moc"
