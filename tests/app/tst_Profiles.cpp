// Search profiles in the main window, driven as a user would: "Speichern" and "Speichern
// unter", the recent-profile menu, the questions before changes are dropped, the close query,
// and the command line the window is started with.
#include "app/FrmMain.h"
#include "app/Widgets.h"
#include "platform/FakeDialogs.h"
#include "platform/FakeFileDialogs.h"
#include "settings/IniFile.h"
#include "settings/Profile.h"
#include "settings/ui/FrmInfo.h"
#include "support/FreshHome.h"
#include "support/PathText.h"
#include "support/ResultRows.h"
#include "support/Slurp.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTest>

namespace {

// The entries of the recent-profile menu: their texts and the paths they open.
QStringList MenuTexts(const TWindowDriver &d)
{
    // Only actions that carry data count as profile entries, so a separator or a fixed command
    // without data is skipped; MenuPaths walks the same actions with the same filter, so both
    // lists line up index by index.
    QStringList texts;
    for (QAction *a : d.Find<QMenu>("MnuRecentProfiles")->actions())
        if (a->data().isValid())
            texts << a->text();
    return texts;
}
// Gives each entry's data as a string, which the tests compare with the full paths the profiles
// were written to, not with the shown texts.
QStringList MenuPaths(const TWindowDriver &d)
{
    QStringList paths;
    for (QAction *a : d.Find<QMenu>("MnuRecentProfiles")->actions())
        if (a->data().isValid())
            paths << a->data().toString();
    return paths;
}
// The index counts every action of the menu, including any without data, unlike MenuTexts and
// MenuPaths; the tests pass indexes that match MenuPaths.
void ChooseMenuEntry(const TWindowDriver &d, int index)
{
    d.Find<QMenu>("MnuRecentProfiles")->actions().at(index)->trigger();
}

// A profile file with a folder and a mask.
QString WriteProfile(TempTree &tree, const QString &rel, const QString &folder, const QString &masks)
{
    // Only the folder and the masks are set; every other field keeps the value of a default-built
    // TSearchCriteria, so tests can tell a loaded profile by these two.
    TSearchCriteria c;
    c.path = folder;
    c.fileNames = masks;
    const QString path = tree.Path(rel);
    // The part up to and including the last slash is the folder, e.g. "profile/a.zvp" gives
    // "profile/"; with no slash lastIndexOf is -1 and the empty string is passed.
    tree.Folder(rel.left(rel.lastIndexOf(QLatin1Char('/')) + 1));
    SaveProfile(path, c);
    return path;
}

QString Caption(const QString &profileFile)
{
    // Tests pass only the file name, e.g. Caption("p4.zvp"), so the expected window title carries
    // the profile's name without its folder, while ProfileName holds the full path.
    return profileFile.isEmpty() ? QStringLiteral("Tarnel Zolvane 5.0")
                                 : QStringLiteral("Tarnel Zolvane 5.0 - ") + profileFile;
}

} // namespace

// Each slot builds its own TFreshHome and fake dialogs, so settings, the recent list and queued
// answers do not carry from one test into the next; answers are queued before the action that
// asks.
class TestProfiles : public QObject {
    Q_OBJECT
private slots:
    // The expected dialog, menu and status texts below are German; the default locale is set
    // before any window is built.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void speichernOnANewSetAsksForAName()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files;
        TFrmMain w;
        TWindowDriver d(&w);
        // A fresh window has nothing to save; typing a mask marks the criteria as changed and
        // enables it.
        QVERIFY(!d.Enabled("ActSaveProfile"));
        d.Type("CbxFileName", QStringLiteral("*.txt"));
        QVERIFY(d.Enabled("ActSaveProfile"));

        // The folder must exist before the file dialog's answer points into it.
        home.tree.Folder(QStringLiteral("profile"));
        files.answers << home.tree.NativeRoot() + "profile/Rechnungen"; // typed without extension
        d.Trigger("ActSaveProfile");
        // A profile without a name makes "Speichern" behave like "Speichern unter": exactly one
        // save dialog.
        QCOMPARE(files.asked.size(), 1);
        QVERIFY(files.asked[0].save);
        QCOMPARE(files.asked[0].request.title, QStringLiteral("Suchprofil speichern"));
        QCOMPARE(files.asked[0].request.filter,
                 QStringLiteral("Tarnel Zolvane-Suchprofil (*.zvp)|*.zvp|Alle Dateien (*.*)|*.*"));
        // The work folder starts as the folder of the settings file.
        QCOMPARE(files.asked[0].request.startFolder, QFile::encodeName(home.SettingsFolder()));
        // The answer had no extension, so the file is looked for with ".zvp" appended.
        const QString saved = home.tree.Path(QStringLiteral("profile/Rechnungen.zvp"));
        QCOMPARE(LoadProfile(saved).fileNames, QStringLiteral("*.txt"));
        QCOMPARE(w.windowTitle(), Caption("Rechnungen.zvp"));
        QCOMPARE(w.ProfileName(), saved);
        // Right after saving, the criteria count as unchanged again.
        QVERIFY(!d.Enabled("ActSaveProfile"));
        QCOMPARE(MenuPaths(d), QStringList{saved});
        QVERIFY(MenuTexts(d)[0].startsWith(QStringLiteral("&1 ")));

        // "Speichern" again writes there without asking; "Speichern unter" asks, in the
        // profile's folder, and a cancelled dialog writes nothing.
        d.Type("CbxTerm", QStringLiteral("Betrag"));
        // The profile now has a name, so this save writes there and the count of asked dialogs
        // stays 1.
        d.Trigger("ActSaveProfile");
        QCOMPARE(files.asked.size(), 1);
        QCOMPARE(LoadProfile(saved).term, QStringLiteral("Betrag"));
        d.Type("CbxTerm", QStringLiteral("x"));
        // No file answer is left in the queue, so the next dialog ends without a name, the
        // cancelled case; the bytes must stay as they are.
        const QByteArray before = Slurp(saved);
        d.Trigger("ActSaveProfileAs");
        QCOMPARE(files.asked.size(), 2);
        // The start folder is now the saved profile's folder, with a trailing separator.
        QCOMPARE(files.asked[1].request.startFolder, home.tree.NativeRoot() + "profile/");
        QCOMPARE(Slurp(saved), before);
        // The cancelled dialog leaves the typed "x" unsaved, so saving stays possible.
        QVERIFY(d.Enabled("ActSaveProfile"));
        QVERIFY(dialogs.shown.isEmpty());
    }

    void recentListOrderAndItsSixthEntry()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files;
        QStringList paths;
        {
            TFrmMain w;
            TWindowDriver d(&w);
            // Each save through "Speichern unter" consumes one queued answer and puts that path on
            // top of the recent list.
            for (int i = 1; i <= 6; ++i) {
                paths << home.tree.Path(QStringLiteral("p%1.zvp").arg(i));
                files.answers << QFile::encodeName(paths.last());
                d.Trigger("ActSaveProfileAs");
            }
            // The newest on top; the sixth pushed the oldest out.
            QCOMPARE(MenuPaths(d), (QStringList{paths[5], paths[4], paths[3], paths[2], paths[1]}));
            // The list keeps five entries, numbered "&1 " to "&5 " from the top.
            QCOMPARE(MenuTexts(d).size(), 5);
            for (int i = 0; i < 5; ++i)
                QVERIFY(MenuTexts(d)[i].startsWith(QStringLiteral("&%1 ").arg(i + 1)));

            // Opening the first entry leaves the order; opening the third moves it up.
            ChooseMenuEntry(d, 0);
            // The entry already on top stays where it is.
            QCOMPARE(MenuPaths(d)[0], paths[5]);
            // Index 2 is p4.zvp in {p6, p5, p4, p3, p2}; opening it moves it to the top, giving
            // {p4, p6, p5, p3, p2}.
            ChooseMenuEntry(d, 2);
            QCOMPARE(MenuPaths(d), (QStringList{paths[3], paths[5], paths[4], paths[2], paths[1]}));
            QCOMPARE(w.windowTitle(), Caption("p4.zvp"));
            // The window is shown and closed so that the close writes the settings the next start
            // reads.
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(w.close());
        }
        // The next start shows the same list and opens the profile in use again.
        TFrmMain w;
        TWindowDriver d(&w);
        QCOMPARE(MenuPaths(d), (QStringList{paths[3], paths[5], paths[4], paths[2], paths[1]}));
        QCOMPARE(w.ProfileName(), paths[3]);
        QCOMPARE(w.windowTitle(), Caption("p4.zvp"));
        QVERIFY(!d.Enabled("ActSaveProfile"));

        // A vanished entry offers its removal; "Nein" keeps it, "Ja" removes it.
        QVERIFY(QFile::remove(paths[4]));
        // Two answers queued: "Nein" for the first choice of the vanished entry, "Ja" for the
        // second.
        dialogs.answers << mbNo << mbYes;
        ChooseMenuEntry(d, 2);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].heading, QStringLiteral("Profildatei nicht vorhanden"));
        // After "Nein" all five entries are still there.
        QCOMPARE(MenuPaths(d).size(), 5);
        ChooseMenuEntry(d, 2);
        QCOMPARE(MenuPaths(d), (QStringList{paths[3], paths[5], paths[2], paths[1]}));
        // The vanished entry opened nothing, so p4.zvp stays the profile in use.
        QCOMPARE(w.ProfileName(), paths[3]);
    }

    void abbrechenInTheQuestionLeavesEverything()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files;
        // Two profiles that differ in folder and mask, so the controls show which one is open.
        const QString a = WriteProfile(home.tree, "a.zvp", "/srv/a", "*.a");
        const QString b = WriteProfile(home.tree, "b.zvp", "/srv/b", "*.b");
        TFrmMain w;
        TWindowDriver d(&w);
        files.answers << QFile::encodeName(a);
        d.Trigger("ActOpenProfile");
        QCOMPARE(d.Combo("CbxPath")->currentText(), QStringLiteral("/srv/a"));
        // A freshly opened profile counts as unchanged.
        QVERIFY(!d.Enabled("ActSaveProfile"));
        QCOMPARE(files.asked[0].request.title, QStringLiteral("Suchprofil laden"));

        d.SetText("CbxFileName", QStringLiteral("*.geändert"));
        QVERIFY(d.Enabled("ActSaveProfile"));
        // This answer is used only once a file dialog really opens, which the cancelled questions
        // below never do.
        files.answers << QFile::encodeName(b);
        // For both actions, "Abbrechen" in the save question leaves the changed mask, the title
        // and the enabled save as they were, and no file dialog is asked.
        for (const char *action : {"ActOpenProfile", "ActNewProfile"}) {
            dialogs.answers << mbCancel;
            d.Trigger(action);
            QCOMPARE(dialogs.shown.last().heading, QStringLiteral("Sucheinstellungen speichern?"));
            QVERIFY(dialogs.shown.last().text.startsWith(QStringLiteral("Das aktuelle Suchprofil wurde geändert.")));
            QCOMPARE(files.asked.size(), 1);
            QCOMPARE(d.Combo("CbxFileName")->currentText(), QStringLiteral("*.geändert"));
            QCOMPARE(w.windowTitle(), Caption("a.zvp"));
            QVERIFY(d.Enabled("ActSaveProfile"));
        }
        // Cancelling wrote nothing into the open profile.
        QCOMPARE(LoadProfile(a).fileNames, QStringLiteral("*.a"));

        // "Nein" drops the changes and opens the chosen profile.
        dialogs.answers << mbNo;
        // After "Nein" the file dialog opens and takes the queued b.zvp.
        d.Trigger("ActOpenProfile");
        QCOMPARE(d.Combo("CbxFileName")->currentText(), QStringLiteral("*.b"));
        QCOMPARE(w.windowTitle(), Caption("b.zvp"));
        QCOMPARE(LoadProfile(a).fileNames, QStringLiteral("*.a"));
        // "&Neues Suchprofil" clears the criteria and the caption.
        d.Trigger("ActNewProfile");
        QVERIFY(d.Combo("CbxPath")->currentText().isEmpty());
        QCOMPARE(w.windowTitle(), Caption(""));
        QVERIFY(!d.Enabled("ActSaveProfile"));
    }

    void closeQueryAnswers_data()
    {
        // answer is the button queued for the close question; ask sets the option that asks;
        // closes and saved are what close() and the profile file must show afterwards.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Ja saves and closes") << int(mbYes) << true << true << true;
        QTest::newRow("Nein closes") << int(mbNo) << true << true << false;
        QTest::newRow("Abbrechen keeps the window") << int(mbCancel) << true << false << false;
        // With the option off no question appears, so mbNone queues no answer and the change is
        // dropped.
        QTest::newRow("not asked when the option is off") << int(mbNone) << false << true << false;
    }
    void closeQueryAnswers()
    {
        QFETCH(int, answer);
        QFETCH(bool, ask);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        TFreshHome home;
        TFakeDialogs dialogs;
        const QString profile = WriteProfile(home.tree, "p.zvp", "/srv", "*.a");
        // The settings name the profile to open at start and switch the close question on or off.
        home.WriteSettings(QStringLiteral("[FrmMain]\r\nProfileName=%1\r\n[FrmInfo]\r\nChkAskForSaveProfileOnClose=%2\r\n")
                               .arg(profile)
                               .arg(ask ? 1 : 0)
                               .toUtf8());
        TFrmMain w;
        TWindowDriver d(&w);
        QCOMPARE(w.ProfileName(), profile);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        d.SetText("CbxFileName", QStringLiteral("*.neu"));
        if (answer != mbNone)
            dialogs.answers << TMessageButton(answer);

        // close() returns false when "Abbrechen" keeps the window.
        QCOMPARE(w.close(), closes);
        QCOMPARE(dialogs.shown.size(), ask ? 1 : 0);
        QCOMPARE(w.isVisible(), !closes);
        // Only "Ja" writes the changed mask "*.neu" into the profile.
        QCOMPARE(LoadProfile(profile).fileNames, saved ? QStringLiteral("*.neu") : QStringLiteral("*.a"));
        // The settings are written only by a close that happens.
        QCOMPARE(TtnlIniFile(home.SettingsFile()).ValueExists("FrmMain", "WindowState"), closes);
    }

    void autostartRunsTheSearchOnceShown()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        home.tree.File(QStringLiteral("daten/a.txt"), "x");
        home.tree.File(QStringLiteral("daten/b.txt"), "x");
        home.tree.File(QStringLiteral("daten/c.doc"), "x");
        // A name without folder and extension is looked up in the settings folder.
        WriteProfile(home.tree, home.SettingsFile().mid(home.tree.Root().size()).replace("tst_Profiles.ini", "Suche.zvp"),
                     home.tree.Path(QStringLiteral("daten")), QStringLiteral("*.txt"));
        // "-P:Suche" opens that profile and "-S" starts a search.
        TFrmMain w(nullptr, {"-P:Suche", "-S"});
        TWindowDriver d(&w);
        QCOMPARE(w.windowTitle(), Caption("Suche.zvp"));
        QCOMPARE(ResultsOf(&w)->Count(), 0); // not before the window is shown
        QVERIFY(!d.Enabled("ActSaveProfile"));
        int runs = 0;
        // Counts every trigger of the start action, to see that the search starts exactly once.
        connect(d.Action("ActStartSearch"), &QAction::triggered, &w, [&runs] { ++runs; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Two of the three files match "*.txt"; c.doc does not.
        QTRY_COMPARE(ResultsOf(&w)->Count(), 2);
        // A short wait gives a second start the chance to happen before the count is checked.
        QTest::qWait(50);
        QCOMPARE(runs, 1);
        QVERIFY(dialogs.shown.isEmpty());
        // A search changes no criteria.
        QVERIFY(!d.Enabled("ActSaveProfile"));
    }

    void commandLineFolderArguments_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("autoStart");
        QTest::newRow("a folder with blanks") << QList<QByteArray>{"/tmp/mit Blanks/Ordner"}
                                              << QStringLiteral("/tmp/mit Blanks/Ordner") << false;
        QTest::newRow("a path beginning with /S is no switch")
            << QList<QByteArray>{"/srv/daten"} << QStringLiteral("/srv/daten") << false;
        // These bytes are not valid UTF-8; the expected text goes through PathToText, and the
        // check below compares through TextToPath, so the original bytes must come back.
        QTest::newRow("not UTF-8") << QList<QByteArray>{"/tmp/caf\xe9"} << PathToText("/tmp/caf\xe9") << false;
        // "-V:" gives the folder and "-s" in lower case still starts a search, so this row expects
        // one.
        QTest::newRow("switches") << QList<QByteArray>{"-V:/srv/x", "-D:*.txt", "-s"} << QStringLiteral("/srv/x")
                                  << true;
    }
    void commandLineFolderArguments()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QString, folder);
        QFETCH(bool, autoStart);
        TFreshHome home;
        TFakeDialogs dialogs;
        // The last profile of the settings gives way to a folder from the command line.
        const QString last = WriteProfile(home.tree, "last.zvp", "/srv/last", "*.last");
        // The settings name a last profile; the folder from the command line must win over it.
        home.WriteSettings(QStringLiteral("[FrmMain]\r\nProfileName=%1\r\n").arg(last).toUtf8());
        TFrmMain w(nullptr, arguments);
        TWindowDriver d(&w);
        QCOMPARE(d.Combo("CbxPath")->currentText(), folder);
        QCOMPARE(TextToPath(w.CriteriaFromControls().path), TextToPath(folder));
        // No profile is in use, so the title has no name and nothing counts as changed.
        QVERIFY(w.ProfileName().isEmpty());
        QCOMPARE(w.windowTitle(), Caption(""));
        QVERIFY(!d.Enabled("ActSaveProfile"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        if (autoStart) {
            // The search it starts changes no criteria.
            QTRY_VERIFY(d.Find<TStatusPanel>("StatusPanel0")->text().contains(QStringLiteral("gefunden")));
            QVERIFY(!d.Enabled("ActSaveProfile"));
        }
        // The name field has the focus, also once a search started from the command line ends.
        QTRY_COMPARE(QApplication::focusWidget(), d.Find<QWidget>("CbxFileName")->focusProxy()
                                                      ? d.Find<QWidget>("CbxFileName")->focusProxy()
                                                      : d.Find<QWidget>("CbxFileName"));
        // Without a start switch no search may have run.
        if (!autoStart)
            QVERIFY(!d.Find<TStatusPanel>("StatusPanel0")->text().contains(QStringLiteral("gefunden")));
    }

    void missingProfileOnTheCommandLine()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files;
        TFrmMain w(nullptr, {"-P:fehlt"});
        TWindowDriver d(&w);
        // The missing profile is reported once, already while the window is built.
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].heading, QStringLiteral("Profildatei nicht gefunden"));
        QCOMPARE(dialogs.shown[0].text, QStringLiteral("Die Profildatei \"fehlt.zvp\" wurde nicht gefunden."));
        // Nothing opened; a later "Speichern" writes where the name pointed, in the program's
        // folder, without asking.
        QCOMPARE(w.ProfileName(), QCoreApplication::applicationDirPath() + QStringLiteral("/fehlt.zvp"));
        QVERIFY(!d.Enabled("ActSaveProfile"));
    }

    void helpNeedsNoDisplay()
    {
        // The window program beside the test programs' folder, asked for its usage where no
        // display could be opened.
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../zolvfind");
        if (!QFileInfo(program).isExecutable())
            QSKIP("the window program is not built");
        for (const char *option : {"-h", "--help"}) {
            QProcess p;
            // Without DISPLAY and WAYLAND_DISPLAY the xcb platform cannot open a display, so the
            // usage must be printed and the program must end with code 0 before any display is
            // needed.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            p.setProcessEnvironment(env);
            // A folder argument after the option must not stop the help from being printed.
            p.start(program, {QLatin1String(option), QStringLiteral("/tmp")});
            // Twenty seconds at most, so a program stuck waiting for a display fails the test
            // instead of hanging it.
            QVERIFY(p.waitForFinished(20000));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY2(out.startsWith(QStringLiteral("Aufruf: zolvfind")), qPrintable(out));
            QVERIFY(out.contains(QStringLiteral("-P:PROFIL")));
        }
    }

    void badProfileOpensClearedAndStaysUnchanged()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeFileDialogs files;
        // A profile whose values cannot be used: an encoding given as a word, 99 surrounding
        // lines, a size with letters, a 31st of February and a folder of 100000 characters.
        QByteArray bytes = "[Profile]\r\nCbxEncoding=vier\r\nEdtCountSurroundingLines=99\r\nEdtSizeFrom=12ab\r\n"
                           "ChkSizeFrom=1\r\nCbxDateFrom=31.02.2026\r\nCbxPath=" +
                           QByteArray(100000, 'p') + "\r\n";
        // 7919 is odd, so over each 256 consecutive i the low byte takes every value once, sixteen
        // rounds in 4096 bytes of trailing garbage.
        for (int i = 0; i < 4096; ++i)
            bytes.append(char((i * 7919) & 0xff));
        const QString path = home.tree.File(QStringLiteral("kaputt.zvp"), bytes);
        TFrmMain w;
        TWindowDriver d(&w);
        d.SetText("CbxTerm", QStringLiteral("vorher"));
        // The typed "vorher" makes the window ask before opening; "Nein" drops it.
        dialogs.answers << mbNo;
        files.answers << QFile::encodeName(path);
        d.Trigger("ActOpenProfile");
        QCOMPARE(w.windowTitle(), Caption("kaputt.zvp"));
        const TSearchCriteria c = w.CriteriaFromControls();
        // Opening the broken profile leaves the controls cleared: index 0, no surrounding lines,
        // no size, no date, and the earlier term gone.
        QCOMPARE(c.encodingIndex, 0);
        QCOMPARE(c.countSurroundingLines, 0);
        QVERIFY(c.sizeFromText.isEmpty());
        QVERIFY(!c.dateFrom.isValid());
        QVERIFY(c.term.isEmpty());
        // The cleared profile counts as unchanged, so nothing offers to overwrite it.
        QVERIFY(!d.Enabled("ActSaveProfile"));
        // Opening the file changed none of its bytes.
        QCOMPARE(Slurp(path), bytes);
    }
};

// QTEST_MAIN builds the application and runs each private slot, every data row included, in the
// order declared.
QTEST_MAIN(TestProfiles)
#include "tst_Profiles.moc"
