// The enabled-state table: one row per state of the window with the actions and controls
// expected enabled, and the window applying the table to its real controls.
#include "app/ControlStates.h"
#include "app/FrmMain.h"
#include "platform/FakeDialogs.h"
#include "support/WindowDriver.h"

#include <QTest>

namespace {
// Enabled in every idle state.
const QStringList kIdle = {"ActEraseHistory", "ActNewProfile",  "ActOpenProfile",    "ActOptions",        "ActSaveProfileAs",
                           "ActSelectFolder", "ActSelectFolders", "ActStartSearch",  "CbxDateFrom",       "CbxDateTo",
                           "CbxEncoding",     "CbxExclude",     "CbxFileName",       "CbxPath",           "CbxTerm",        "EdtReplace",
                           "ChkCaseSensitiv", "ChkDateFrom",    "ChkDateTo",         "ChkIncludeSubdirs", "ChkRegex",
                           "ChkSearchDocuments", "ChkSearchFolders", "ChkSizeFrom",  "ChkSizeTo",         "EdtSizeFrom",
                           "EdtSizeTo",       "MnuRecentProfiles", "PnlMain"};
const QStringList kRows = {"ActCopySearchResult", "ActCopySearchResultIncludingPath", "ActPrintSearchResult",
                           "ActSaveSearchResult", "ActSelectAllFiles"};
const QStringList kSel = {"ActCopyFiles", "ActCopyPath", "ActDeleteFiles", "ActOpenFileAlternative", "ActOpenFileStd",
                          "ActOpenInEditor",
                          "ActOpenFolder", "EdtCountSurroundingLines", "LblCountSurroundingLines"};
const QStringList kPreview = {"ActCopyPreview", "ActPrintPreview", "ActSavePreview", "ActSearchPreview",
                              "CbxSearchPreview"};

QStringList Sorted(QStringList l)
{
    l.sort();
    return l;
}

TControlState State(bool idle, bool sel, bool rows, bool preview, bool modified, bool term)
{
    TControlState s;
    s.idle = idle;
    s.selection = sel;
    s.fileSelection = sel; // a selection of files on disk; members of archives have their own row
    s.rows = rows;
    s.preview = preview;
    s.modified = modified;
    s.lastTerm = term;
    return s;
}
} // namespace

Q_DECLARE_METATYPE(TControlState)

class TestControlStates : public QObject {
    Q_OBJECT
private slots:
    void enabledSet_data()
    {
        QTest::addColumn<TControlState>("state");
        QTest::addColumn<QStringList>("enabled");
        //                                           idle   sel    rows   preview modified term
        QTest::newRow("start-up") << State(true, false, false, false, false, false) << Sorted(kIdle);
        QTest::newRow("modified criteria") << State(true, false, false, false, true, false)
                                           << Sorted(kIdle + QStringList{"ActSaveProfile"});
        QTest::newRow("rows, no selection") << State(true, false, true, false, false, true) << Sorted(kIdle + kRows);
        QTest::newRow("selection, no content text")
            << State(true, true, true, false, false, false) << Sorted(kIdle + kRows + kSel);
        QTest::newRow("selection with content text")
            << State(true, true, true, false, false, true)
            << Sorted(kIdle + kRows + kSel + QStringList{"ActShowPreview"});
        QTest::newRow("found lines shown") << State(true, true, true, true, true, true)
                                           << Sorted(kIdle + kRows + kSel + kPreview +
                                                     QStringList{"ActShowPreview", "ActSaveProfile"});
        // Only members of archives selected: no file another program could take by its path.
        TControlState members = State(true, true, true, false, false, false);
        members.fileSelection = false;
        QStringList membersEnabled = kIdle + kRows + kSel;
        membersEnabled.removeOne(QStringLiteral("ActCopyFiles"));
        QTest::newRow("only members of archives selected") << members << Sorted(membersEnabled);
        // The preview of a list emptied since: nothing of the preview applies without rows.
        QTest::newRow("preview without rows") << State(true, false, false, true, false, true) << Sorted(kIdle);
        // "Ersetzen…" needs content hits and a text to put in their place; undo only a run to undo.
        TControlState replacing = State(true, false, true, false, false, true);
        replacing.replacement = true;
        QTest::newRow("content hits and a replacement") << replacing
                                                        << Sorted(kIdle + kRows + QStringList{"ActReplace"});
        replacing.lastTerm = false;
        QTest::newRow("a replacement without content hits") << replacing << Sorted(kIdle + kRows);
        TControlState undo = State(true, false, false, false, false, false);
        undo.undoReplace = true;
        QTest::newRow("a replace to undo") << undo << Sorted(kIdle + QStringList{"ActUndoReplace"});
        undo.idle = false;
        QTest::newRow("a replace to undo while busy") << undo << QStringList{"ActCancelSearch"};
        // Busy: only Abbrechen, whatever else holds.
        QTest::newRow("running") << State(false, false, false, false, false, false)
                                 << QStringList{"ActCancelSearch"};
        QTest::newRow("analysing") << State(false, true, true, true, true, true) << QStringList{"ActCancelSearch"};
    }

    void enabledSet()
    {
        QFETCH(TControlState, state);
        QFETCH(QStringList, enabled);
        QCOMPARE(EnabledTargetNames(state), enabled);
    }

    // The window sets exactly its targets: each name is a control or action of the window, and
    // the help actions the table leaves alone stay enabled while busy.
    void windowAppliesTheTable()
    {
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        for (bool idle : {false, true}) {
            w.UpdateControlStates(idle);
            const QStringList expected = EnabledTargetNames(State(idle, false, false, false, false, false));
            for (int t = 0; t < ctCount; ++t) {
                const char *name = ControlTargetName(TControlTarget(t));
                QVERIFY2(d.Enabled(name) == expected.contains(QLatin1String(name)), name);
            }
            for (const char *name : {"ActShowHelp", "ActShowPDF", "ActShowHomepage", "ActCheckUpdate"})
                QVERIFY2(d.Enabled(name), name);
        }
    }
};

QTEST_MAIN(TestControlStates)
#include "tst_ControlStates.moc"
