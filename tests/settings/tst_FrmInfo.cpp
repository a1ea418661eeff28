// The options dialog driven as a user would: its controls, OK and Abbrechen against a real
// settings file, the tab it reopens on, its links and the browse button; the display
// options and the window placement applied to real widgets.
#include "settings/ui/FrmInfo.h"

#include "platform/FakeDialogs.h"
#include "settings/ExplorerMenu.h"
#include "settings/IniFile.h"
#include "settings/SettingsSamples.h"
#include "settings/ui/DisplayOptions.h"
#include "settings/ui/WindowPlacement.h"
#include "support/Constants.h"
#include "support/Errors.h"
#include "support/TempTree.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A file that cannot be opened gives empty bytes, so a missing file compares equal to an empty
// one.
QByteArray Slurp(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs Step once the modal dialog is up.
void WhileOpen(std::function<void()> step)
{
    // The zero-delay timer runs only once an event loop turns. Here that is inside the modal
    // dialog's loop, so the step acts on the open dialog. WhileOpen must therefore be called
    // before RunOptionsDialog.
    QTimer::singleShot(0, [step] { step(); });
}
} // namespace

// init and cleanup wrap every test, giving each one a fresh temporary tree and an XDG data home
// inside it, so that file-manager entries are created there and vanish with the tree.
class TestFrmInfo : public QObject {
    Q_OBJECT

private:
    // Created in init and deleted in cleanup.
    TempTree *m_tree = nullptr;
    QString m_ini;
    QByteArray m_dataHome;
    // Handed to RunOptionsDialog and LoadAppOptionsFromFile as the program path. No file is
    // created for it.
    const QByteArray m_program = "/opt/zolv/zolvfind";

private slots:
    void init()
    {
        m_tree = new TempTree;
        m_ini = m_tree->Path("config/zolvfind.ini");
        m_tree->Folder("config");
        // The data folder itself is not created here.
        m_dataHome = m_tree->NativeRoot() + "data";
        qputenv("XDG_DATA_HOME", m_dataHome);
    }
    void cleanup()
    {
        delete m_tree;
        qunsetenv("XDG_DATA_HOME");
    }

    void designedValuesCaptionsAndNames()
    {
        TFrmInfo dlg("/opt/zolv/", "/home/u/.config/Tarnel/Zolvane/");
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Info/Einstellungen"));
        QVERIFY(dlg.Options() == TAppOptions());
        QCOMPARE(dlg.PageControl->count(), 3);
        QCOMPARE(dlg.PageControl->tabText(0), QStringLiteral("&Info"));
        QCOMPARE(dlg.PageControl->tabText(1), QStringLiteral("&Allgemein"));
        QCOMPARE(dlg.PageControl->tabText(2), QStringLiteral("&Einstellungen"));
        QCOMPARE(dlg.RadTouchMode->title(), QStringLiteral("Darstellungsmodus"));
        QCOMPARE(dlg.RadTouchMode->Item(1)->text(), QStringLiteral("&Touch (Große Abstände zwischen Elementen)"));
        QCOMPARE(dlg.RadRibbonMode->Item(1)->text(), QStringLiteral("Ta&blet (Nur Symbole)"));
        QCOMPARE(dlg.ChkDriveTypes->Item(dkLocal)->text(), QStringLiteral("&Lokale Laufwerke"));
        // With the default options, the set of ticked tags is just {3}.
        QCOMPARE(dlg.ChkDriveTypes->Tags(), QSet<int>({3}));
        QCOMPARE(dlg.ChkDriveTypes->Item(dkCdRom)->property("tag").toInt(), 5);
        QCOMPARE(dlg.LblVersion->text(), QStringLiteral("Version 5.0"));
        QVERIFY(dlg.LblToolChain->text().contains(QStringLiteral(", Qt ")));
        QVERIFY(dlg.BtnOK->isDefault());
        QCOMPARE(dlg.BtnCancel->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(dlg.BtnHelp->text(), QStringLiteral("Hilfe"));
    }

    // A control with visible text is announced by that text ("Version 5.0", the address, the
    // compiler), never by a name that replaces it; controls without text carry a name. A
    // folder link shortened to fit is announced with its whole path.
    void controlsAreAnnouncedByTheirText()
    {
        TFrmInfo dlg("/p/", "/ein/sehr/langer/Pfad/zu/den/Daten/des/Programms/der/nicht/in/die/Zeile/passt/");
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        int withText = 0;
        // Widgets on the tab bar are skipped. Text is taken from label text (converting rich text
        // to plain), from button text with "&" removed, or from group-box titles.
        for (QWidget *w : dlg.findChildren<QWidget *>()) {
            if (qobject_cast<QTabBar *>(w->parentWidget()))
                continue;
            QString text;
            if (auto *label = qobject_cast<QLabel *>(w))
                text = label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())
                           ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                           : label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                text = QString(button->text()).remove(QLatin1Char('&'));
            else if (auto *box = qobject_cast<QGroupBox *>(w))
                text = box->title();
            const QString what = w->objectName() + QLatin1Char(' ') + w->metaObject()->className();
            // "..." on a button is a sign, not a text; such a button is named.
            if (text.contains(QRegularExpression(QStringLiteral("\\w")))) {
                ++withText;
                // A shortened folder link is the exception: it must announce its whole path.
                if (auto *link = qobject_cast<TFolderLinkLbl *>(w); link && link->text() != link->Path()) {
                    QCOMPARE(w->accessibleName(), link->Path());
                    continue;
                }
                QVERIFY2(w->accessibleName().isEmpty() || w->accessibleName() == text,
                         qPrintable(what + ": " + w->accessibleName() + " / " + text));
            } else if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                       (qobject_cast<QLabel *>(w) && w->focusPolicy() != Qt::NoFocus)) {
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(what));
            }
        }
        // This guards against a loop that passes only because it found almost nothing.
        QVERIFY(withText > 20);
        QVERIFY(dlg.LblVersion->accessibleName().isEmpty());
        QVERIFY(dlg.LblToolChain->accessibleName().isEmpty());
        QVERIFY(dlg.LblDataPath->text() != dlg.LblDataPath->Path()); // the long path was shortened
        QVERIFY(dlg.LblProgramPath->accessibleName().isEmpty());
    }

    void optionsRoundTripThroughTheControls()
    {
        TFrmInfo dlg("/p/", "/d/");
        TAppOptions o = OptionsUnlikeTheDesign();
        dlg.SetOptions(o);
        QVERIFY(dlg.Options() == o);
        QVERIFY(!dlg.ChkLiveUpdate->isChecked());
        QCOMPARE(dlg.RadTouchMode->ItemIndex(), 1);
        // Neither double-click choice is a state of its own.
        o.openFileAlternative = false;
        dlg.SetOptions(o);
        QVERIFY(!dlg.RadOpenFileStd->isChecked() && !dlg.RadOpenFileAlternative->isChecked());
        QVERIFY(dlg.Options() == o);
    }

    // The first run switches to tab 2, unticks live update, ticks network drives, picks the
    // alternative editor and presses OK. The resulting ";0,2" shows that the default local kind
    // stays and network is index 2.
    void okStoresAndReopensOnTheLastTab()
    {
        TFrmInfo dlg("/p/", "/d/");
        TAppOptions options;
        // No control shows this field, so the dialog must hand it back as it came.
        options.ansiCodePage = 1250; // no control: handed back as it came
        WhileOpen([&] {
            dlg.PageControl->setCurrentIndex(2);
            QTest::mouseClick(dlg.ChkLiveUpdate, Qt::LeftButton);
            dlg.ChkDriveTypes->Item(dkNetwork)->click();
            dlg.RadOpenFileAlternative->click();
            dlg.BtnOK->click();
        });
        QVERIFY(RunOptionsDialog(dlg, options, m_ini, m_program));
        QVERIFY(!options.liveUpdate && options.openFileAlternative && options.driveKinds[dkNetwork]);
        QCOMPARE(options.ansiCodePage, 1250);
        const TtnlIniFile ini(m_ini);
        QCOMPARE(ini.ReadString("FrmInfo", "ChkLiveUpdate", "?"), QStringLiteral("0"));
        QCOMPARE(ini.ReadString("FrmInfo", "ChkDriveTypes", "?"), QStringLiteral(";0,2"));
        QCOMPARE(ini.ReadString("FrmInfo", "RadOpenFileAlternative", "?"), QStringLiteral("1"));
        QCOMPARE(ini.ReadString("FrmInfo", "RadOpenFileStd", "?"), QStringLiteral("0"));
        // The file-manager entries follow the (ticked) option.
        QVERIFY(QFile::exists(QFile::decodeName(m_dataHome + "/nautilus/scripts/Tarnel Zolvane...")));

        // The second run reads the tab at opening time, which must be the one left at OK last
        // time. It then unticks the file-manager menu, so every entry path must be gone
        // afterwards.
        int tabWhenOpened = -1;
        WhileOpen([&] {
            tabWhenOpened = dlg.PageControl->currentIndex();
            dlg.PageControl->setCurrentIndex(1);
            dlg.ChkExplorerMenu->click(); // untick: the entries go
            dlg.BtnOK->click();
        });
        QVERIFY(RunOptionsDialog(dlg, options, m_ini, m_program));
        QVERIFY(!options.explorerMenu);
        QCOMPARE(tabWhenOpened, 2);
        QCOMPARE(dlg.PageControl->currentIndex(), 1);
        for (const QByteArray &relative : FileManagerEntryPaths())
            QVERIFY(!QFile::exists(QFile::decodeName(m_dataHome + '/' + relative)));
    }

    // The options come from the file, as at start-up, and Abbrechen reloads them from the same
    // file. Keys present in the file win back (touch mode 1, live update off), while the editor,
    // which has no key, keeps what was typed. ChkExplorerMenu=0 means no file-manager script is
    // created.
    void cancelRestoresFromTheFile()
    {
        m_tree->File("config/zolvfind.ini", "[Options]\r\nRadTouchMode=1\r\n[FrmInfo]\r\nChkLiveUpdate=0\r\n"
                                            "ChkExplorerMenu=0\r\n");
        TFrmInfo dlg("/p/", "/d/");
        TAppOptions options = LoadAppOptionsFromFile(m_ini, m_program, TAppOptions()); // start-up
        QCOMPARE(options.touchMode, 1);
        QVERIFY(!options.liveUpdate);
        const QByteArray before = Slurp(m_ini);
        WhileOpen([&] {
            QCOMPARE(dlg.RadTouchMode->ItemIndex(), 1); // opened on the window's options
            dlg.RadTouchMode->Item(0)->click();
            dlg.ChkLiveUpdate->click();
            dlg.EdtAlternativeEditor->setText("/usr/bin/vi"); // the file has no such key
            dlg.BtnCancel->click();
        });
        QVERIFY(!RunOptionsDialog(dlg, options, m_ini, m_program));
        QCOMPARE(options.touchMode, 1);
        QVERIFY(!options.liveUpdate);
        QCOMPARE(options.alternativeEditor, QStringLiteral("/usr/bin/vi"));
        // The bytes are compared so that any rewrite counts, even one with equal values.
        QCOMPARE(Slurp(m_ini), before); // nothing written
        QVERIFY(!QFile::exists(QFile::decodeName(m_dataHome + "/nautilus/scripts/Tarnel Zolvane...")));
    }

    void refusedWriteOnOk()
    {
        TFrmInfo dlg("/p/", "/d/");
        // The folder does not exist, so OK cannot write.
        const QString missing = m_tree->Path("no/folder/zolvfind.ini");
        TAppOptions options;
        WhileOpen([&] {
            dlg.ChkLiveUpdate->click();
            dlg.BtnOK->click();
        });
        try {
            RunOptionsDialog(dlg, options, missing, m_program);
            // Reached only if RunOptionsDialog returns instead of throwing.
            QFAIL("no error");
        } catch (const EZolvError &e) {
            QCOMPARE(e.Message(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(missing));
        }
        // After a failed write, the clicked change must not reach the caller's options.
        QVERIFY(options == TAppOptions()); // not stored, not taken
    }

    void helpLinksAndFolders()
    {
        TFrmInfo dlg("/opt/zolv/bin/", "/home/u/.config/Tarnel/Zolvane/");
        QList<int> topics;
        QStringList urls, folders;
        dlg.onHelp = [&](int t) { topics << t; };
        dlg.onOpenUrl = [&](const QString &u) { urls << u; };
        dlg.onOpenFolder = [&](const QString &f) { folders << f; };
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The Hilfe button, and then F1 after switching to tab 1, give topics 12 and 14 in that
        // order.
        dlg.BtnHelp->click();
        dlg.PageControl->setCurrentIndex(1);
        QTest::keyClick(&dlg, Qt::Key_F1);
        QCOMPARE(topics, QList<int>({12, 14}));

        dlg.LblEMailLinkClick();
        dlg.BtnLogo->click();
        QCOMPARE(urls.size(), 2);
        // The subject must be percent-encoded, with blanks as %20 and none left raw.
        QVERIFY(urls[0].startsWith(QStringLiteral("mailto:")));
        QVERIFY(urls[0].endsWith(QStringLiteral("?subject=Tarnel%20Zolvane%205.0")));
        QVERIFY(!urls[0].contains(QLatin1Char(' ')));
        QCOMPARE(urls[1], MakerAddresses::HomepageUrl());

        QCOMPARE(dlg.LblDataPath->toolTip(), QStringLiteral("/home/u/.config/Tarnel/Zolvane/"));
        dlg.PageControl->setCurrentIndex(0);
        // A folder link opens by mouse click, and also by Space once it has the focus.
        QTest::mouseClick(dlg.LblProgramPath, Qt::LeftButton);
        dlg.LblDataPath->setFocus();
        QTest::keyClick(dlg.LblDataPath, Qt::Key_Space);
        QCOMPARE(folders, QStringList({"/opt/zolv/bin/", "/home/u/.config/Tarnel/Zolvane/"}));
        // Too narrow: shortened at the front.
        dlg.LblDataPath->resize(QFontMetrics(dlg.LblDataPath->font()).horizontalAdvance(".../Zolvane/x"),
                                dlg.LblDataPath->height());
        QCOMPARE(dlg.LblDataPath->text(), QStringLiteral(".../Zolvane/"));
    }

    // The fit test in each row is a plain character count no greater than room. "/aaaa/bb/cc/" has
    // 12 characters, more than 10, while ".../bb/cc/" has exactly 10. With a room of 6, ".../cc/"
    // (7 characters) still does not fit, but the last name is kept anyway. "/" is returned
    // unchanged.
    void shortenPathFront_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "/a/b/c/" << 10 << "/a/b/c/";
        QTest::newRow("one name gives way") << "/aaaa/bb/cc/" << 10 << ".../bb/cc/";
        QTest::newRow("down to the last name") << "/aa/bb/cc/" << 6 << ".../cc/";
        QTest::newRow("last name stays when nothing fits") << "/aa/bb/cc/" << 2 << ".../cc/";
        QTest::newRow("file path") << "/aa/bb/zolvfind.ini" << 16 << ".../zolvfind.ini";
        QTest::newRow("root") << "/" << 0 << "/";
    }
    void shortenPathFront()
    {
        QFETCH(QString, path);
        QFETCH(int, room);
        QFETCH(QString, shown);
        // The predicate decides what fits, so the shortening works in characters here rather than
        // pixels.
        QCOMPARE(ShortenPathFront(path, [&](const QString &t) { return t.size() <= room; }), shown);
    }

    void browseTakesOnlyExecutables()
    {
        // Holding TFakeDialogs records the messages the dialog would show, so the rejection of a
        // plain file can be counted.
        TFakeDialogs dialogs;
        TFrmInfo dlg("/p/", "/d/");
        const QString plain = m_tree->File("notes.txt", "x");
        const QString program = m_tree->File("tools/my editor", "#!/bin/sh\n");
        // The owner execute bit is what marks this file as a program to the browse check.
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        QString answer = plain, title, start;
        QStringList filters;
        dlg.onChooseFile = [&](QWidget *, const QString &t, const QString &s, const QStringList &f) {
            title = t;
            start = s;
            filters = f;
            return answer;
        };
        dlg.EdtAlternativeEditor->setText("/usr/bin/old");
        dlg.BtnAlternativeEditor->click();
        QCOMPARE(title, QStringLiteral("Alternative Anwendung auswählen"));
        // The chooser starts at the editor path that is already entered.
        QCOMPARE(start, QStringLiteral("/usr/bin/old"));
        QCOMPARE(filters, QStringList({"Anwendungen (*)", "Alle Dateien (*)"}));
        // A file that is not executable is refused: the text stays as it was and one message is
        // shown.
        QCOMPARE(dlg.EdtAlternativeEditor->text(), QStringLiteral("/usr/bin/old"));
        QCOMPARE(dialogs.shown.size(), 1);
        answer = program;
        dlg.BtnAlternativeEditor->click();
        QCOMPARE(dlg.EdtAlternativeEditor->text(), program);
        // An empty answer stands for a cancelled chooser and leaves the text alone.
        answer.clear(); // abandoned dialog
        dlg.BtnAlternativeEditor->click();
        QCOMPARE(dlg.EdtAlternativeEditor->text(), program);
    }

    void touchAndRibbonModesSwitchBack()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The spacing values 3 and 2 differ from kTouchSpacing, so switching back must restore
        // each layout's own earlier value.
        layout->setSpacing(3);
        auto *inner = new QHBoxLayout;
        inner->setSpacing(2);
        layout->addLayout(inner);
        auto *ribbon = new QWidget(&window);
        layout->addWidget(ribbon);
        auto *big = new QToolButton(ribbon);
        big->setText("Suchen");
        big->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        window.setStyleSheet("QLabel { color: red; }");

        // Touch mode reaches nested layouts too, and it adds padding to the style sheet.
        ApplyTouchMode(&window, true);
        QCOMPARE(layout->spacing(), kTouchSpacing);
        QCOMPARE(inner->spacing(), kTouchSpacing);
        QVERIFY(window.styleSheet().contains("padding"));
        ApplyTouchMode(&window, false);
        QCOMPARE(layout->spacing(), 3);
        QCOMPARE(inner->spacing(), 2);
        // Switching back must restore the earlier style sheet exactly.
        QCOMPARE(window.styleSheet(), QStringLiteral("QLabel { color: red; }"));

        // Text-under-icon buttons become icon-only and keep their text as a tooltip. Switching
        // back restores the earlier style.
        ApplyRibbonMode(ribbon, true);
        QCOMPARE(big->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(big->toolTip(), QStringLiteral("Suchen"));
        ApplyRibbonMode(ribbon, false);
        QCOMPARE(big->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }

    void windowPlacementStoredAndRestored()
    {
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        // Bounds on a screen that is gone: pulled back, designed size where an edge moved.
        m_tree->File("config/zolvfind.ini", "[FrmMain]\r\nLeft=9000\r\nTop=20\r\nWidth=400\r\nHeight=300\r\n");
        QWidget window;
        window.setObjectName("FrmMain");
        auto *layout = new QVBoxLayout(&window);
        auto *splitter = new QSplitter(Qt::Vertical, &window);
        splitter->addWidget(new QWidget);
        splitter->addWidget(new QWidget);
        splitter->setSizes({50, 250});
        layout->addWidget(splitter);
        LoadWindowPlacement(&window, m_ini, splitter, QSize(300, 200));
        QCOMPARE(window.pos(), QPoint(avail.right() + 1 - 300, 20));
        QCOMPARE(window.size(), QSize(300, 300));
        const QList<int> sizes = splitter->sizes();
        // Nothing stored: the list two thirds, the preview a third.
        QVERIFY2(qAbs(sizes[0] - 2 * sizes[1]) <= 3, qPrintable(QStringLiteral("%1 %2").arg(sizes[0]).arg(sizes[1])));

        window.move(10, 15);
        window.resize(320, 240);
        // The window is shown in its normal state, so the bounds and state 0 are written.
        SaveWindowPlacement(&window, m_ini);
        {
            const TtnlIniFile ini(m_ini);
            QCOMPARE(ini.ReadInteger("FrmMain", "WindowState", -1), 0);
            QCOMPARE(ini.ReadInteger("FrmMain", "Left", -1), 10);
            QCOMPARE(ini.ReadInteger("FrmMain", "Width", -1), 320);
        }

        // Maximised: stored as 2 with the normal bounds kept, and restored maximised.
        m_tree->File("config/zolvfind.ini", "[FrmMain]\r\nLeft=10\r\nTop=15\r\nWidth=320\r\nHeight=240\r\n"
                                            "WindowState=2\r\n");
        QWidget second;
        second.setObjectName("FrmMain");
        // No splitter and no designed size are passed this time: only the state and the bounds are
        // under test.
        LoadWindowPlacement(&second, m_ini);
        QVERIFY(second.windowState() & Qt::WindowMaximized);
        // The save keeps state 2 and leaves the stored normal width of 320 untouched.
        SaveWindowPlacement(&second, m_ini);
        const TtnlIniFile ini(m_ini);
        QCOMPARE(ini.ReadInteger("FrmMain", "WindowState", -1), 2);
        QCOMPARE(ini.ReadInteger("FrmMain", "Width", -1), 320);
    }
};

QTEST_MAIN(TestFrmInfo)
#include "tst_FrmInfo.moc"
