// The profile actions of the window, driven through a small criteria holder in place of the
// window: what is asked, what is written, what the caption and the recent list show.
#include "settings/CommandLine.h"
#include "settings/Profile.h"
#include "settings/ui/ProfileActions.h"
#include "support/PathText.h"
#include "support/Slurp.h"

#include "platform/FakeDialogs.h"
#include "support/TempTree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLocale>
#include <QtTest>


namespace {

// Holds the criteria as the controls would, and what the window would show.
class TFakeHost : public TProfileHost {
public:
    // The criteria as the controls would hold them. The actions read and overwrite it, and tests
    // assign to it directly to stand for user input.
    TSearchCriteria criteria;
    QString caption;
    // The last modified state reported by the actions; the window would enable its Save action
    // from it.
    bool saveEnabled = false;
    // A count of calls, so a test can check that a cancelled or refused action did not clear the
    // results.
    int resultsCleared = 0;

    TSearchCriteria ReadCriteria() const override { return criteria; }
    void WriteCriteria(const TSearchCriteria &c) override { criteria = c; }
    void ClearResults() override { ++resultsCleared; }
    void SetCaption(const QString &c) override { caption = c; }
    void ModifiedChanged(bool modified) override { saveEnabled = modified; }
    void RecentProfilesChanged() override {}
};

// Answers the file dialogs from queues (an empty queue cancels) and records each request.
struct TFakeProfileDialogs {
    QList<QByteArray> openAnswers, saveAnswers;
    QList<TProfileDialogRequest> opened, saved;

    TProfileFileDialogs Make()
    {
        // Both lambdas capture this, so this object must stay at its address while the returned
        // TProfileFileDialogs is in use. init assigns a fresh value to the m_files member instead
        // of making a new object, which keeps that address.
        return {[this](const TProfileDialogRequest &r) {
                    opened << r;
                    // An empty QByteArray is how a cancelled dialog is reported.
                    return openAnswers.isEmpty() ? QByteArray() : openAnswers.takeFirst();
                },
                [this](const TProfileDialogRequest &r) {
                    saved << r;
                    return saveAnswers.isEmpty() ? QByteArray() : saveAnswers.takeFirst();
                }};
    }
};

} // namespace

class TstProfileActions : public QObject {
    Q_OBJECT

    TempTree *m_tree = nullptr;
    // Host and dialog queues are members, so the same objects live across all tests. init resets
    // their values before each one.
    TFakeHost m_host;
    TFakeProfileDialogs m_files;
    // The actions show their questions and errors through this object. Tests queue its answers and
    // read what was shown.
    TFakeDialogs *m_dialogs = nullptr;
    TProfileActions *m_actions = nullptr;

    QString Path(const QString &name) const { return m_tree->Path(name); }

    // A profile on disk with a recognisable folder text.
    QString MakeProfile(const QString &name, const QString &folder)
    {
        TSearchCriteria c;
        c.path = folder;
        // The index is set away from the cleared value, so the profile differs from cleared
        // criteria in more than its folder.
        c.encodingIndex = 1;
        SaveProfile(Path(name), c);
        return Path(name);
    }

    // What a criteria control does when the user changes it.
    void UserTypesFolder(const QString &folder)
    {
        m_host.criteria.path = folder;
        // Marking the criteria modified is what makes the actions report a change to the host
        // (saveEnabled), as the first test checks.
        m_actions->SetModified(true);
    }

private slots:
    void init()
    {
        // Each test gets its own temporary tree, host, queues and actions, so files, recent lists
        // and answers never carry over.
        m_tree = new TempTree;
        m_host = TFakeHost();
        m_files = TFakeProfileDialogs();
        m_dialogs = new TFakeDialogs;
        // The caption is built from the name and version given here: name, a space, then "5.0".
        m_actions = new TProfileActions(m_host, m_files.Make(), nullptr, "Tarnel Zolvane", "5.0");
        m_actions->SetWorkDir(m_tree->Root());
        // Sets the caption for the case with no profile name, which the first test compares.
        m_actions->UpdateCaption();
    }

    void cleanup()
    {
        // The actions are deleted before the tree whose root is their work dir.
        delete m_actions;
        delete m_dialogs;
        delete m_tree;
    }

    void saveOnANewSetAsksForANameAndShowsIt()
    {
        QCOMPARE(m_host.caption, QStringLiteral("Tarnel Zolvane 5.0"));
        UserTypesFolder("/srv/Rechnungen");
        QVERIFY(m_host.saveEnabled);
        // The answer has no extension. The default extension zvp is expected to be added, giving
        // Rechnungen.zvp as compared below.
        m_files.saveAnswers << TextToPath(Path("Rechnungen")); // typed without extension

        // psOther is a plain save, not Save As. With no profile name it still has to ask for one.
        QCOMPARE(m_actions->ActSaveProfileExecute(psOther), psrSaved);
        QCOMPARE(m_files.saved.size(), 1);
        const TProfileDialogRequest &r = m_files.saved.first();
        QCOMPARE(r.title, QStringLiteral("Suchprofil speichern"));
        QCOMPARE(r.filter, QStringLiteral("Tarnel Zolvane-Suchprofil (*.zvp)|*.zvp|Alle Dateien (*.*)|*.*"));
        QCOMPARE(r.defaultExtension, QStringLiteral("zvp"));
        // The dialog starts in the native form of the work dir set in init.
        QCOMPARE(r.startFolder, m_tree->NativeRoot());

        const QString file = Path("Rechnungen.zvp");
        QCOMPARE(m_actions->ProfileName(), file);
        QCOMPARE(LoadProfile(file).path, QStringLiteral("/srv/Rechnungen"));
        QCOMPARE(m_host.caption, QStringLiteral("Tarnel Zolvane 5.0 - Rechnungen.zvp"));
        QCOMPARE(m_actions->RecentProfiles().Items(), QStringList{file});
        // A successful save clears the modified state, so the host sees Save disabled again.
        QVERIFY(!m_host.saveEnabled);
        QVERIFY(m_dialogs->shown.isEmpty());

        // The next "Speichern" writes into the profile in use without a dialog.
        UserTypesFolder("/srv/Neu");
        QCOMPARE(m_actions->ActSaveProfileExecute(psOther), psrSaved);
        // The count stays at one: a profile in use is written without a second dialog.
        QCOMPARE(m_files.saved.size(), 1);
        QCOMPARE(LoadProfile(file).path, QStringLiteral("/srv/Neu"));
    }

    void saveIsEnabledOnlyAfterAChange()
    {
        const QString a = MakeProfile("a.zvp", "/a");
        UserTypesFolder("/x");
        QVERIFY(m_host.saveEnabled);
        // mbNo answers the question about unsaved changes. The changes are dropped and New resets
        // the criteria to their cleared values.
        m_dialogs->answers << mbNo;
        QVERIFY(m_actions->ActNewProfileExecute());
        QVERIFY(!m_host.saveEnabled);
        QCOMPARE(m_host.criteria, TSearchCriteria());
        UserTypesFolder("/y");
        m_dialogs->answers << mbNo;
        // Opening from the recent list asks the same question first, because the criteria were
        // modified.
        QVERIFY(m_actions->ActOpenProfileExecute(psRecentList, a));
        QVERIFY(!m_host.saveEnabled);
        QCOMPARE(m_host.criteria.path, QStringLiteral("/a"));
        UserTypesFolder("/z");
        QVERIFY(m_host.saveEnabled);
        QCOMPARE(m_actions->ActSaveProfileExecute(psOther), psrSaved);
        QVERIFY(!m_host.saveEnabled);
    }

    void abbrechenInTheQuestionLeavesEverything()
    {
        const QString a = MakeProfile("a.zvp", "/a");
        const QString b = MakeProfile("b.zvp", "/b");
        QVERIFY(m_actions->ActOpenProfileExecute(psRecentList, a));
        UserTypesFolder("/geändert");
        const QString caption = m_host.caption;
        const int cleared = m_host.resultsCleared;
        // This open answer is queued but must never be taken, which the empty opened list below
        // confirms.
        m_files.openAnswers << TextToPath(b);

        // Each pass queues one mbCancel. It is taken by the question each action asks before doing
        // anything else.
        for (int action = 0; action < 3; ++action) {
            m_dialogs->answers << mbCancel;
            switch (action) {
            case 0: QVERIFY(!m_actions->ActOpenProfileExecute(psOpenAction)); break;
            case 1: QVERIFY(!m_actions->ActNewProfileExecute()); break;
            case 2: QVERIFY(!m_actions->ActOpenProfileExecute(psRecentList, b)); break;
            }
        }
        QCOMPARE(m_dialogs->shown.size(), 3);
        const TFakeDialogs::Shown &q = m_dialogs->shown.first();
        QCOMPARE(q.heading, QStringLiteral("Sucheinstellungen speichern?"));
        QCOMPARE(q.text, QStringLiteral("Das aktuelle Suchprofil wurde geändert.\n\n"
                                        "Sollen die Sucheinstellungen in die Profildatei gespeichert werden?"));
        // Three buttons: save, drop, or stay.
        QCOMPARE(q.buttons, TMessageButtons(mbYes | mbNo | mbCancel));
        QVERIFY(m_files.opened.isEmpty());
        QCOMPARE(m_host.criteria.path, QStringLiteral("/geändert"));
        QCOMPARE(m_actions->ProfileName(), a);
        QCOMPARE(m_host.caption, caption);
        QCOMPARE(m_host.resultsCleared, cleared);
        QVERIFY(m_actions->Modified());
        QCOMPARE(LoadProfile(a).path, QStringLiteral("/a"));
    }

    void answersOfTheQuestionBeforeOpening()
    {
        const QString a = MakeProfile("a.zvp", "/a");
        const QString b = MakeProfile("b.zvp", "/b");
        QVERIFY(m_actions->ActOpenProfileExecute(psRecentList, a));

        // Nein: the changes are dropped and the chosen profile opens.
        UserTypesFolder("/verworfen");
        m_dialogs->answers << mbNo;
        m_files.openAnswers << TextToPath(b);
        QVERIFY(m_actions->ActOpenProfileExecute(psOpenAction));
        // The open dialog's title and filter are checked the way the save request's are in the
        // first test.
        QCOMPARE(m_files.opened.last().title, QStringLiteral("Suchprofil laden"));
        QCOMPARE(m_files.opened.last().filter,
                 QStringLiteral("Tarnel Zolvane-Sucheprofil (*.zvp)|*.zvp|Alle Dateien (*.*)|*.*"));
        QCOMPARE(m_host.criteria.path, QStringLiteral("/b"));
        QCOMPARE(LoadProfile(a).path, QStringLiteral("/a"));

        // Ja: the changes go into the profile in use, then the other one opens.
        UserTypesFolder("/gespeichert");
        m_dialogs->answers << mbYes;
        // At this point b is the profile in use, so Ja writes the changes into b without a save
        // dialog, then opens a.
        QVERIFY(m_actions->ActOpenProfileExecute(psRecentList, a));
        QCOMPARE(LoadProfile(b).path, QStringLiteral("/gespeichert"));
        QCOMPARE(m_host.criteria.path, QStringLiteral("/a"));
        QCOMPARE(m_actions->ProfileName(), a);
        // Opening from the recent list leaves the work dir at the tree root.
        QCOMPARE(m_actions->WorkDir(), m_tree->Root());
        QVERIFY(m_files.saved.isEmpty());
    }

    void cancelledDialogsChangeNothing()
    {
        const QString a = MakeProfile("a.zvp", "/a");
        QVERIFY(m_actions->ActOpenProfileExecute(psRecentList, a));
        const QByteArray before = Slurp(a);
        UserTypesFolder("/neu");
        const int cleared = m_host.resultsCleared;

        // Save As asks for a name even with a profile in use. The empty saveAnswers queue cancels
        // it, so the result is psrCancelled and the file stays byte for byte.
        QCOMPARE(m_actions->ActSaveProfileExecute(psSaveAsAction), psrCancelled);
        QCOMPARE(m_files.saved.size(), 1);
        QCOMPARE(Slurp(a), before);
        QVERIFY(m_actions->Modified());

        m_dialogs->answers << mbNo;
        // After mbNo, the open dialog is cancelled by the empty openAnswers queue. The action
        // returns false, and criteria, results, caption and name stay as before.
        QVERIFY(!m_actions->ActOpenProfileExecute(psOpenAction));
        QCOMPARE(m_host.criteria.path, QStringLiteral("/neu"));
        QCOMPARE(m_host.resultsCleared, cleared);
        QCOMPARE(m_host.caption, QStringLiteral("Tarnel Zolvane 5.0 - a.zvp"));
        QCOMPARE(m_actions->ProfileName(), a);
    }

    void aProfileThatVanishedBeforeReadingLoadsNothing()
    {
        const QString a = MakeProfile("a.zvp", "/a");
        QVERIFY(m_actions->ActOpenProfileExecute(psRecentList, a));
        m_files.openAnswers << TextToPath(Path("weg.zvp"));
        // A path chosen in the dialog that does not exist: the open returns false and the criteria
        // stay. The profile name is cleared and the caption falls back to the plain form.
        QVERIFY(!m_actions->ActOpenProfileExecute(psOpenAction));
        QCOMPARE(m_host.criteria.path, QStringLiteral("/a"));
        QVERIFY(m_actions->ProfileName().isEmpty());
        QCOMPARE(m_host.caption, QStringLiteral("Tarnel Zolvane 5.0"));
    }

    void closeQuery_data()
    {
        // Inputs: whether a profile is open, whether the criteria changed, the option to ask on
        // close, the queued answer, and whether the save dialog returns a name. Expected: whether
        // the window may close, whether the question was shown, and whether the target holds the
        // change.
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("askOption");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveDialogAnswered");
        QTest::addColumn<bool>("canClose");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        // Unchanged criteria close without a question, even with the option on.
        QTest::newRow("unchanged") << true << false << true << int(mbNone) << false << true << false << false;
        // With the option off, a change is left unsaved and the window closes without asking.
        QTest::newRow("option off") << true << true << false << int(mbNone) << false << true << false << false;
        QTest::newRow("Abbrechen keeps the window") << true << true << true << int(mbCancel) << false << false << true
                                                    << false;
        QTest::newRow("Nein closes") << true << true << true << int(mbNo) << false << true << true << false;
        QTest::newRow("Ja saves and closes") << true << true << true << int(mbYes) << false << true << true << true;
        // An unnamed set answered Ja opens the save dialog. It returns neu.zvp, so the change is
        // written there.
        QTest::newRow("Ja without a name asks for one") << false << true << true << int(mbYes) << true << true << true
                                                        << true;
        // Ja followed by a cancelled save dialog still lets the window close, and nothing is
        // written.
        QTest::newRow("Ja, name dialog abandoned: closes") << false << true << true << int(mbYes) << false << true
                                                           << true << false;
    }

    void closeQuery()
    {
        QFETCH(bool, named);
        QFETCH(bool, modified);
        QFETCH(bool, askOption);
        QFETCH(int, answer);
        QFETCH(bool, saveDialogAnswered);
        QFETCH(bool, canClose);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        const QString a = MakeProfile("a.zvp", "/a");
        if (named)
            QVERIFY(m_actions->ActOpenProfileExecute(psRecentList, a));
        const QString target = named ? a : Path("neu.zvp");
        if (saveDialogAnswered)
            m_files.saveAnswers << TextToPath(target);
        if (modified)
            UserTypesFolder("/geändert");
        // An answer is queued in every row. Rows that never ask leave it unused, and init discards
        // it.
        m_dialogs->answers << TMessageButton(answer);

        QCOMPARE(m_actions->CloseQuery(askOption), canClose);
        QCOMPARE(m_dialogs->shown.size(), asked ? 1 : 0);
        // An unnamed set gets its own question text, distinct from the one for a changed profile.
        if (asked && !named)
            QVERIFY(m_dialogs->shown.first().text.startsWith(
                "Die aktuellen Sucheinstellungen wurden noch nicht als Suchprofil gespeichert.\n\n"));
        // "Written" means the target file holds the changed folder. The target is the open
        // profile, or neu.zvp for an unnamed set.
        QCOMPARE(LoadProfile(target).path == QStringLiteral("/geändert"), written);
    }

    void aRefusedWriteKeepsTheWindowOpenAndTheChanges()
    {
        const QString a = MakeProfile("a.zvp", "/a");
        QVERIFY(m_actions->ActOpenProfileExecute(psRecentList, a));
        UserTypesFolder("/geändert");
        // The profile's place became a folder: the write is refused.
        QVERIFY(QFile::remove(a));
        // A folder now has the profile's name, so writing the file at that path fails.
        QVERIFY(QDir().mkdir(a));
        m_dialogs->answers << mbYes;
        QVERIFY(!m_actions->CloseQuery(true));
        // Two boxes: the save question, then the write error.
        QCOMPARE(m_dialogs->shown.size(), 2);
        QVERIFY(m_dialogs->shown.last().text.contains("kann nicht geschrieben werden"));
        QVERIFY(m_actions->Modified());
        QCOMPARE(m_actions->ProfileName(), a);

        // "Speichern unter" to a place that cannot be written keeps the profile in use.
        m_files.saveAnswers << TextToPath(Path("fehlt/b.zvp"));
        QCOMPARE(m_actions->ActSaveProfileExecute(psSaveAsAction), psrFailed);
        QCOMPARE(m_actions->ProfileName(), a);
        QCOMPARE(m_host.caption, QStringLiteral("Tarnel Zolvane 5.0 - a.zvp"));
    }

    void recentListOrderAndItsSixthEntry()
    {
        QStringList paths;
        for (int i = 1; i <= 6; ++i)
            paths << MakeProfile(QStringLiteral("p%1.zvp").arg(i), QStringLiteral("/p%1").arg(i));
        // Each open puts its profile at the front, so the list reads newest first.
        for (int i = 0; i < 5; ++i)
            QVERIFY(m_actions->ActOpenProfileExecute(psRecentList, paths[i]));
        const QStringList five = {paths[4], paths[3], paths[2], paths[1], paths[0]};
        QCOMPARE(m_actions->RecentProfiles().Items(), five);
        // The first entry opened again: the order stays.
        m_actions->MnuMRUClick(paths[4]);
        QCOMPARE(m_actions->RecentProfiles().Items(), five);
        QCOMPARE(m_host.criteria.path, QStringLiteral("/p5"));
        // A middle one moves to the top.
        m_actions->MnuMRUClick(paths[1]);
        QCOMPARE(m_actions->RecentProfiles().Items(), (QStringList{paths[1], paths[4], paths[3], paths[2], paths[0]}));
        // The sixth drops the oldest.
        QVERIFY(m_actions->ActOpenProfileExecute(psRecentList, paths[5]));
        QCOMPARE(m_actions->RecentProfiles().Items(), (QStringList{paths[5], paths[1], paths[4], paths[3], paths[2]}));
        // No question is shown, since the criteria were never modified.
        QVERIFY(m_dialogs->shown.isEmpty());
    }

    void recentMenuEntriesAreNumberedAndShortened()
    {
        // A path wider than the menu allows, with a non-ASCII letter and an ampersand in it.
        const QString longPath = "/home/jörg/" + QString(40, 'x') + "/Projekte & Co/" + QString(40, 'y') + "/Profil.zvp";
        const QStringList recent = {"/a/Erstes.zvp", longPath, "/b/R&D.zvp", "/c/4.zvp", "/d/5.zvp", "/e/6.zvp"};
        const QFont font;
        const QFontMetrics metrics(font);
        const QList<TRecentProfileEntry> entries = RecentProfileMenuEntries(recent, metrics);
        // Six paths give five menu entries, numbered 1 to 5 and in the same order.
        QCOMPARE(entries.size(), 5);
        for (int i = 0; i < 5; ++i) {
            // The "&N " prefix makes N the entry's shortcut key. QVERIFY2 prints the entry's text
            // on failure.
            QVERIFY2(entries[i].text.startsWith(QStringLiteral("&%1 ").arg(i + 1)), qPrintable(entries[i].text));
            QCOMPARE(entries[i].path, recent[i]);
        }
        QCOMPARE(entries[0].text, QStringLiteral("&1 /a/Erstes.zvp"));
        // An ampersand in a path is doubled, so the menu shows it instead of taking it as a
        // shortcut mark.
        QCOMPARE(entries[2].text, QStringLiteral("&3 /b/R&&D.zvp"));
        // mid(3) drops the "&2 " prefix, and undoubling gives the text as it is drawn, which is
        // what gets measured.
        const QString shown = entries[1].text.mid(3).replace("&&", "&");
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.startsWith("/home/"));
        QVERIFY(shown.endsWith("Profil.zvp"));
        QVERIFY(metrics.horizontalAdvance(shown) <= kRecentProfileTextWidth);
    }

    void aVanishedRecentEntryIsRemovedOnlyOnJa()
    {
        const QString a = MakeProfile("a.zvp", "/a");
        const QString gone = Path("weg.zvp");
        TRecentProfiles recent;
        recent.Add(a);
        // Each Add puts its path first, so the list reads gone, then a.
        recent.Add(gone);
        m_actions->SetRecentProfiles(recent);
        const TSearchCriteria before = m_host.criteria;

        // mbNo to the error keeps the missing entry in the list.
        m_dialogs->answers << mbNo;
        m_actions->MnuMRUClick(gone);
        QCOMPARE(m_dialogs->shown.size(), 1);
        const TFakeDialogs::Shown &q = m_dialogs->shown.first();
        QCOMPARE(q.kind, mkError);
        QCOMPARE(q.heading, QStringLiteral("Profildatei nicht vorhanden"));
        QCOMPARE(q.text, QStringLiteral("Die Profildatei \"%1\" konnte nicht gefunden werden.\n\n"
                                        "Soll das Profil aus der Liste entfernt werden?")
                             .arg(gone));
        QCOMPARE(q.buttons, TMessageButtons(mbYes | mbNo));
        QCOMPARE(m_actions->RecentProfiles().Items(), (QStringList{gone, a}));

        // mbYes removes it. Nothing opens, so the criteria and the empty profile name stay.
        m_dialogs->answers << mbYes;
        m_actions->MnuMRUClick(gone);
        QCOMPARE(m_actions->RecentProfiles().Items(), QStringList{a});
        QCOMPARE(m_host.criteria, before);
        QVERIFY(m_actions->ProfileName().isEmpty());
    }

    void startUpFromTheCommandLine()
    {
        const QString last = MakeProfile("zuletzt.zvp", "/zuletzt");
        TCommandLineContext context;
        // A bare profile name resolves in the program folder: "Fehlt" becomes prog/Fehlt.zvp, as
        // compared below.
        context.settingsFolder = m_tree->Root();
        context.programFolder = Path("prog");

        // A folder switch first: new criteria, the last profile no longer opened, the error
        // of the missing profile shown with its bare name.
        m_actions->SetProfileName(last);
        // The term is set so that the check below shows the command line replaces the criteria
        // instead of merging into them: expected has an empty term.
        m_host.criteria.term = "alt";
        const TCommandLineResult fields = ProcessCommandLine({"-V:/srv/daten", "-D:*.txt", "-S"}, context);
        m_actions->ApplyCommandLine(fields);
        m_actions->OpenStartupProfile();
        QVERIFY(m_actions->ProfileName().isEmpty());
        TSearchCriteria expected;
        expected.path = "/srv/daten";
        expected.fileNames = "*.txt";
        QCOMPARE(m_host.criteria, expected);
        QVERIFY(!m_actions->Modified());
        QVERIFY(m_dialogs->shown.isEmpty());

        // A missing profile: its error, no profile opened, and its path kept for "Speichern".
        const TCommandLineResult missing = ProcessCommandLine({"-P:Fehlt"}, context);
        m_actions->ApplyCommandLine(missing);
        // The error names the file without its folder. The full path is kept as the profile name,
        // so a later save writes there.
        m_actions->OpenStartupProfile();
        QCOMPARE(m_dialogs->shown.size(), 1);
        QCOMPARE(m_dialogs->shown.first().heading, QStringLiteral("Profildatei nicht gefunden"));
        QCOMPARE(m_dialogs->shown.first().text, QStringLiteral("Die Profildatei \"Fehlt.zvp\" wurde nicht gefunden."));
        QCOMPARE(m_actions->ProfileName(), Path("prog/Fehlt.zvp"));
        QCOMPARE(m_host.criteria, expected);

        // Autostart before the folder: the last profile opens over the folder given.
        m_actions->SetProfileName(last);
        // -S before -V: applying the line sets the folder at once, but OpenStartupProfile then
        // loads the last profile over it.
        m_actions->ApplyCommandLine(ProcessCommandLine({"-S", "-V:/anders"}, context));
        QCOMPARE(m_host.criteria.path, QStringLiteral("/anders"));
        m_actions->OpenStartupProfile();
        QCOMPARE(m_host.criteria.path, QStringLiteral("/zuletzt"));
        QCOMPARE(m_host.caption, QStringLiteral("Tarnel Zolvane 5.0 - zuletzt.zvp"));
        QVERIFY(!m_actions->Modified());
        QVERIFY(!m_host.saveEnabled);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The expected dialog and message texts are German, so the default locale is set before any
    // test runs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TstProfileActions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ProfileActions.moc"
