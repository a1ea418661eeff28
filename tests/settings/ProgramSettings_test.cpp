/*
 * Checks how the program's stored state and options are loaded and saved, using a real ini file in
 * a temporary folder. Most cases write raw CRLF ini bytes through the fixture, load them through
 * TtnlIniFile and compare fields. Round trips save and then load the same path. Table-driven cases
 * cover the drive-kind text, the double-click radio pair, window placement, first-start geometry
 * and the split between list and preview. Each failure is labelled with its case name or input.
 */
#include "settings/ProgramSettings.h"

#include "platform/Mounts.h"
#include "settings/FormPlacement.h"
#include "settings/IniFile.h"
#include "settings/SettingsSamples.h"
#include "support/PathText.h"
#include "support/QtPrint.h"
#include "support/Slurp.h"
#include "support/TempTree.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh TempTree. path names zolvfind.ini inside it, and that file exists only
// once Write or a save has created it. Write replaces the whole file.
struct SettingsFixture : ::testing::Test {
    TempTree tree;
    QString path = tree.Path("zolvfind.ini");
    void Write(const QByteArray &content) { tree.File("zolvfind.ini", content); }
};

} // namespace

// Entries are kept newest first, a re-added path moves to the top, and paths are compared
// case-sensitively.
TEST(RecentProfiles, AddMovesAndCaps)
{
    TRecentProfiles mru;
    for (const char *p : {"/a.zvp", "/b.zvp", "/c.zvp"})
        mru.Add(p);
    EXPECT_EQ(mru.Items(), QStringList({"/c.zvp", "/b.zvp", "/a.zvp"}));
    mru.Add("/a.zvp"); // moves to the top
    EXPECT_EQ(mru.Items(), QStringList({"/a.zvp", "/c.zvp", "/b.zvp"}));
    // File names differ by case here: "/A.ZVP" is another profile, never the same entry.
    mru.Add("/A.ZVP");
    EXPECT_EQ(mru.Items(), QStringList({"/A.ZVP", "/a.zvp", "/c.zvp", "/b.zvp"}));
    mru.Remove("/A.ZVP");
    mru.Add("");
    for (const char *p : {"/d.zvp", "/e.zvp", "/f.zvp"})
        mru.Add(p);
    // After the Remove and the three Adds, the order is f, e, d, a, c, b, which is six entries.
    // The list is capped at five, so the oldest entry, b, drops out.
    EXPECT_EQ(mru.Items(), QStringList({"/f.zvp", "/e.zvp", "/d.zvp", "/a.zvp", "/c.zvp"}));
    // Remove matches case-sensitively as well, so "/D.zvp" finds nothing and the list stays as it
    // was.
    mru.Remove("/D.zvp"); // another file
    EXPECT_EQ(mru.Items(), QStringList({"/f.zvp", "/e.zvp", "/d.zvp", "/a.zvp", "/c.zvp"}));
    mru.Remove("/d.zvp");
    EXPECT_EQ(mru.Items(), QStringList({"/f.zvp", "/e.zvp", "/a.zvp", "/c.zvp"}));
}

// No file exists yet, so every value must come from the defaults.
TEST_F(SettingsFixture, FirstStartDefaults)
{
    // The bound lies one second before the load. The check therefore asks only that the default
    // update-check time is about the moment of loading.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const TProgramSettings s = LoadProgramSettings(TtnlIniFile(path));
    EXPECT_TRUE(s.recentProfiles.Items().isEmpty());
    EXPECT_TRUE(s.pathHistory.isEmpty());
    EXPECT_TRUE(s.termHistory.isEmpty());
    EXPECT_EQ(s.sortColumn, 0);
    EXPECT_EQ(s.sortDirection, 0);
    EXPECT_EQ(s.columnWidths, QList<int>({150, 250, 80, 120, 120}));
    EXPECT_TRUE(s.profileName.isEmpty());
    // With nothing stored, the work folder is the folder that holds the settings file.
    EXPECT_EQ(s.workDir, tree.Root());
    EXPECT_GE(s.lastUpdateCheck, before);

    // With no keys, LoadAppOptions hands back the options it was given. By default the drive kinds
    // select only fixed drives.
    const TAppOptions o = LoadAppOptions(TtnlIniFile(path), TAppOptions());
    EXPECT_EQ(o, TAppOptions());
    EXPECT_EQ(DriveTypesOfKinds(o.driveKinds), QSet<int>({dtFixed}));
}

// The history values are chosen to stress the stored text: blanks inside and at the ends, embedded
// double quotes, ";" and ",", empty entries, non-ASCII letters and a percent sign.
TEST_F(SettingsFixture, RoundTripKeepsHistoriesUnchanged)
{
    TProgramSettings s;
    s.recentProfiles.Add("/p/zwei.zvp");
    s.recentProfiles.Add("/p/eins.zvp");
    s.pathHistory = {"/home/a b/", "/tmp/", "/x/\"q\" y/", "/ende mit blank /"};
    s.fileNameHistory = {"*.txt;*.md", "a,b", ""};
    s.termHistory = {" führend", "\"zitat\"", "100 %"};
    s.searchPreviewHistory = {""};
    s.sortColumn = 4;
    s.sortDirection = 1;
    s.columnWidths = {10, 20, 30, 40, 50};
    s.profileName = tree.File("p.zvp", "[Profile]\r\n");
    s.lastUpdateCheck = QDateTime(QDate(2026, 12, 1), QTime(8, 9, 10));
    SaveProgramSettings(path, s);
    const TProgramSettings back = LoadProgramSettings(path);
    EXPECT_EQ(back.recentProfiles.Items(), s.recentProfiles.Items());
    EXPECT_EQ(back.pathHistory, s.pathHistory);
    EXPECT_EQ(back.fileNameHistory, s.fileNameHistory);
    EXPECT_EQ(back.termHistory, s.termHistory);
    EXPECT_EQ(back.searchPreviewHistory, s.searchPreviewHistory);
    EXPECT_EQ(back.sortColumn, 4);
    EXPECT_EQ(back.sortDirection, 1);
    EXPECT_EQ(back.columnWidths, s.columnWidths);
    EXPECT_EQ(back.profileName, s.profileName);
    EXPECT_EQ(back.lastUpdateCheck, s.lastUpdateCheck);
}

// A hand-written file in which some values are out of range, unreadable or superfluous. Because
// current is passed in, any column width that is not taken from the file keeps current's value.
TEST_F(SettingsFixture, StoredStateIsReadByTheKeysRules)
{
    Write("[MRU]\r\n0=/p/A.zvp\r\n1=/p/b.zvp\r\n2=/p/a.zvp\r\n7=/p/late.zvp\r\n"
          "[FrmMain]\r\nProfileName=/no/such/profile.zvp\r\nSortColumn=9\r\nSortDirection=1\r\n"
          "CbxTerm=" + QByteArray("x,").repeated(40) + "y\r\n"
          "[LVFiles]\r\nCol0=99\r\nCol2=abc\r\nCol7=5\r\n"
          "[Options]\r\nWorkDir=/srv/profile\r\n");
    TProgramSettings current;
    current.columnWidths = {1, 2, 3, 4, 5};
    // In the MRU section only keys "0" to "4" count, so key "7" is skipped.
    const TProgramSettings s = LoadProgramSettings(TtnlIniFile(path), current);
    // Entries in the order of their keys; names differing by case are two files here, so
    // both stay; keys beyond "4" ignored.
    EXPECT_EQ(s.recentProfiles.Items(), QStringList({"/p/A.zvp", "/p/b.zvp", "/p/a.zvp"}));
    EXPECT_TRUE(s.profileName.isEmpty()) << "a profile that no longer exists is dropped";
    // Only five columns exist, so a stored sort column of 9 falls back to 0.
    EXPECT_EQ(s.sortColumn, 0) << "no column 9";
    EXPECT_EQ(s.sortDirection, 1);
    // "x," repeated 40 times, followed by "y", splits into 41 items, and no cap is applied when
    // loading.
    EXPECT_EQ(s.termHistory.size(), 41) << "a stored history is taken whole";
    // Col0 takes 99. The unreadable "abc" in Col2 leaves current's 3, and Col7 lies beyond the
    // five columns, so it is ignored.
    EXPECT_EQ(s.columnWidths, QList<int>({99, 2, 3, 4, 5}));
    EXPECT_EQ(s.workDir, QStringLiteral("/srv/profile"));

    // The next close erases stale keys of both sections.
    {
        // The block ends the ini object's life before the file is opened again for the checks
        // below.
        TtnlIniFile ini(path);
        SaveProgramSettings(ini, s);
    }
    const TtnlIniFile ini(path);
    EXPECT_FALSE(ini.ValueExists("MRU", "7"));
    EXPECT_FALSE(ini.ValueExists("LVFiles", "Col7"));
    EXPECT_TRUE(ini.ValueExists("Options", "WorkDir")) << "WorkDir is never written, so a hand-set one stays";
}

// The text holds a half-ticked list before ";" and a ticked list after it, with indices 0 to 3.
// Any malformed token, index out of range or overflow turns the whole text into all false. Leading
// zeros are accepted, so ";00,3" yields 0 and 3.
TEST(DriveKinds, WrittenAndRead)
{
    struct Case {
        const char *text;
        TDriveKinds kinds;
    };
    const Case cases[] = {
        {";0", {true, false, false, false}},
        {";0,1,2,3", {true, true, true, true}},
        {";1,3", {false, true, false, true}},
        {"0,1;2", {false, false, true, false}}, // the first list is half-ticked: not ticked
        {"0,1", {false, false, false, false}},
        {";", {false, false, false, false}},
        {"", {false, false, false, false}},
        {";0,4", {false, false, false, false}},
        {"4;0", {false, false, false, false}},
        {"x", {false, false, false, false}},
        {";0,,1", {false, false, false, false}},
        {"; 0", {false, false, false, false}},
        {";0;1", {false, false, false, false}},
        {";00,3", {true, false, false, true}},
        {";99999999999", {false, false, false, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseDriveKinds(c.text), c.kinds) << c.text;

    EXPECT_EQ(DriveKindsText({true, false, false, false}), QStringLiteral(";0"));
    EXPECT_EQ(DriveKindsText({true, true, true, true}), QStringLiteral(";0,1,2,3"));
    EXPECT_EQ(DriveKindsText({false, true, false, true}), QStringLiteral(";1,3"));
    // When nothing is ticked, the text written is empty rather than ";".
    EXPECT_EQ(DriveKindsText({false, false, false, false}), QString());
    EXPECT_EQ(DriveTypesOfKinds({false, true, true, true}), QSet<int>({dtRemovable, dtRemote, dtCdRom}));
}

// The exact bytes are asserted here. Options comes before FrmInfo, lines end in CRLF, a blank line
// separates the sections, booleans are written as 0 and 1, and values are written unquoted even
// when they contain blanks or quotes.
TEST_F(SettingsFixture, AppOptionsRoundTripAndDefaults)
{
    const TAppOptions o = OptionsUnlikeTheDesign();
    {
        TtnlIniFile ini(path);
        SaveAppOptions(ini, o);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Options]\r\nChkAutoCheckUpdates=0\r\nRadTouchMode=1\r\nRadRibbonMode=1\r\n"
                                      "AnsiCodePage=1252\r\n\r\n[FrmInfo]\r\nChkExplorerMenu=0\r\nChkLiveUpdate=0\r\n"
                                      "ChkAskForSaveProfileOnClose=0\r\nChkDriveTypes=;1,3\r\nRadOpenFileStd=0\r\n"
                                      "RadOpenFileAlternative=1\r\nEdtAlternativeEditor=/usr/bin/my editor\r\n"
                                      "EdtEditorCommand=\"/opt/mein editor\" +%l:%c %f\r\n"));
    EXPECT_EQ(LoadAppOptions(TtnlIniFile(path), TAppOptions()), o);

    // A key the file lacks keeps the current value; the drive kinds fall back to ";0".
    Write("[Options]\r\nRadTouchMode=1\r\n");
    TAppOptions current = o;
    const TAppOptions back = LoadAppOptions(TtnlIniFile(path), current);
    EXPECT_EQ(back.touchMode, 1);
    // liveUpdate is false only because current, which is a copy of o, already holds false.
    EXPECT_EQ(back.liveUpdate, false);
    EXPECT_EQ(back.alternativeEditor, o.alternativeEditor);
    // Unlike the other fields, the drive kinds do not keep current's value. A missing key is read
    // as ";0", which means local drives only.
    EXPECT_EQ(back.driveKinds, TDriveKinds({true, false, false, false}));
}

// The two stored keys form one radio group. When both are on, the alternative wins. When both are
// stored off, neither is chosen. A key that is missing defers to the other key if that one is on.
// If both keys are missing, or only an "off" key is present, current's choice stays.
TEST_F(SettingsFixture, DoubleClickChoiceIsOneRadioGroup)
{
    struct Case {
        const char *name;
        QByteArray keys;
        bool currentStd, currentAlt;
        bool std, alt;
    };
    const Case cases[] = {
        {"both stored on: the alternative", "RadOpenFileStd=1\r\nRadOpenFileAlternative=1\r\n", true, false, false, true},
        {"both stored off: neither", "RadOpenFileStd=0\r\nRadOpenFileAlternative=0\r\n", true, false, false, false},
        {"standard only", "RadOpenFileStd=1\r\nRadOpenFileAlternative=0\r\n", false, true, true, false},
        {"missing keys keep the current choice", "", false, true, false, true},
        {"standard off, alternative missing: unchanged", "RadOpenFileStd=0\r\n", false, true, false, true},
        {"standard on, alternative missing: standard", "RadOpenFileStd=1\r\n", false, true, true, false},
    };
    for (const Case &c : cases) {
        Write("[FrmInfo]\r\n" + c.keys);
        TAppOptions current;
        current.openFileStd = c.currentStd;
        current.openFileAlternative = c.currentAlt;
        const TAppOptions o = LoadAppOptions(TtnlIniFile(path), current);
        EXPECT_EQ(o.openFileStd, c.std) << c.name;
        EXPECT_EQ(o.openFileAlternative, c.alt) << c.name;
    }
}

// Each screen is given by its full geometry and its work area. Each case writes the FrmMain keys
// and reads the placement with wsNormal as the fallback state.
TEST_F(SettingsFixture, PlacementWithinTheScreens)
{
    const QList<TScreenGeometry> two = {
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
        {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)},
    };
    const QList<TScreenGeometry> left = {
        {QRect(-1280, 0, 1280, 1024), QRect(-1280, 30, 1280, 994)},
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
    };
    // 1920x1080 at a scale factor of 2, with a panel at the bottom.
    const QList<TScreenGeometry> half = {{QRect(0, 0, 960, 540), QRect(0, 0, 960, 514)}};
    // The designed client size at the origin is the fallback size used whenever a stored edge has
    // to be moved.
    const QRect designed(0, 0, kDesignedClientWidth, kDesignedClientHeight);
    struct Case {
        const char *name;
        QByteArray keys;
        QList<TScreenGeometry> screens;
        QRect bounds;
        int state;
    };
    // Worked examples from the table below. With the second screen gone, the left edge becomes
    // 1920 - 746 = 1174, so the window ends at the first screen's edge with the designed width. A
    // top of 900 plus a height of 600 overshoots 1040, so the height becomes the designed 543 and
    // the top becomes 1040 - 543 = 497. A left of -5000 is pulled to -1280.
    const Case cases[] = {
        {"first start: centred, a good part of the first screen", "", two, QRect(240, 124, 1440, 832), wsNormal},
        {"stored on the second screen", "Left=2000\r\nTop=100\r\nWidth=800\r\nHeight=600\r\n", two,
         QRect(2000, 100, 800, 600), wsNormal},
        {"second screen gone: pulled back, designed size",
         "Left=2000\r\nTop=100\r\nWidth=800\r\nHeight=600\r\n", two.mid(0, 1), QRect(1920 - 746, 100, 746, 600),
         wsNormal},
        {"below the bottom: designed height", "Left=10\r\nTop=900\r\nWidth=800\r\nHeight=600\r\n", two,
         QRect(10, 1040 - 543, 800, 543), wsNormal},
        {"left of everything: to the left limit", "Left=-5000\r\nTop=-20\r\nWidth=800\r\nHeight=600\r\n", left,
         QRect(-1280, 0, 800, 600), wsNormal},
        {"maximised over the stored bounds", "Left=5\r\nTop=6\r\nWidth=700\r\nHeight=500\r\nWindowState=2\r\n", two,
         QRect(5, 6, 700, 500), wsMaximized},
        {"minimised opens in the state of a first start", "WindowState=1\r\n", two, QRect(240, 124, 1440, 832),
         wsNormal},
        {"scale factor 2 on 1920x1080: the first start fits", "", half, QRect(107, 40, 746, 474), wsNormal},
        {"scale factor 2: a stored size beyond the screen fits", "Left=0\r\nTop=-6\r\nWidth=1492\r\nHeight=1086\r\n",
         half, QRect(214, 0, 746, 514), wsNormal},
        {"unreadable values: defaults", "Left=x\r\nWidth=0\r\nWindowState=true\r\n", two, QRect(0, 0, 746, 543),
         wsNormal},
    };
    for (const Case &c : cases) {
        Write("[FrmMain]\r\n" + c.keys);
        const TFormPlacement p = ReadFormPlacement(TtnlIniFile(path), "FrmMain", c.screens, designed, wsNormal);
        EXPECT_EQ(p.bounds, c.bounds) << c.name;
        EXPECT_EQ(p.windowState, c.state) << c.name;
    }
}

// Each case must lie inside the work area and leave at least 20 pixels above it. In the 1920-wide
// and 1280-wide cases, the width is three quarters of the work area and is centred: (1920 - 1440)
// / 2 = 240, and 1920 + (1280 - 960) / 2 = 2080.
TEST(FirstStartBounds, UsesTheScreenAndFitsIt)
{
    const QSize designed(kDesignedClientWidth, kDesignedClientHeight);
    struct Case {
        const char *name;
        QRect available;
        QRect bounds;
    } const cases[] = {
        {"1920x1080 with a panel", QRect(0, 0, 1920, 1053), QRect(240, 125, 1440, 842)},
        {"1366x768 with a panel: more than four fifths of the height", QRect(0, 27, 1366, 741),
         QRect(171, 67, 1024, 700)},
        {"800x600: the designed width, the height the screen holds", QRect(0, 0, 800, 600), QRect(27, 40, 746, 560)},
        {"smaller than designed: the work area less a title bar", QRect(0, 0, 640, 480), QRect(0, 40, 640, 440)},
        {"second monitor", QRect(1920, 0, 1280, 1024), QRect(2080, 122, 960, 819)},
    };
    for (const Case &c : cases) {
        const QRect b = FirstStartBounds(c.available, designed);
        EXPECT_EQ(b, c.bounds) << c.name;
        EXPECT_TRUE(c.available.contains(b)) << c.name;
        EXPECT_GE(b.top() - c.available.top(), 20) << c.name << ": room for the title bar";
    }
}

// Each pair is a written value and the value read back. Values outside 100 to 900 come back
// clamped, for example 10 becomes 100 and 990 becomes 900.
TEST_F(SettingsFixture, ListShareIsStoredWithinBounds)
{
    for (const auto &[written, read] : {std::pair{667, 667}, {10, 100}, {990, 900}, {500, 500}}) {
        {
            TtnlIniFile ini(path);
            WriteListShare(ini, "FrmMain", written);
            ini.UpdateFile();
        }
        EXPECT_EQ(ReadListShare(TtnlIniFile(path), "FrmMain"), read) << written;
    }
    Write("[FrmMain]\r\nListShare=x\r\n");
    // An unreadable stored share gives the default.
    EXPECT_EQ(ReadListShare(TtnlIniFile(path), "FrmMain"), kDefaultListShare);
}

// The needs are the list's and the preview's heights, and the result is the list's share of the
// shared height in thousandths. For 450 with needs {150, 160}, two thirds would leave the preview
// 150, which is less than 160. The preview therefore gets 160, and the list gets 290 / 450, which
// is 644. For 400 with needs {300, 200}, the needs add up to 500, so the share is in proportion:
// 300 / 500 = 600.
TEST(FirstStartListShare, TwoThirdsUnlessThePreviewWouldLackLines)
{
    struct Case {
        const char *name;
        int shared;
        TPaneNeeds needs;
        int share;
    } const cases[] = {
        {"room for both: two thirds", 1000, {200, 150}, 667},
        {"two thirds leave the preview short: it gets its need", 450, {150, 160}, 644},
        {"the list keeps three fifths", 400, {150, 200}, 600},
        {"the list's own rows come first", 400, {300, 80}, 750},
        {"less than both need: in proportion", 400, {300, 200}, 600},
        {"equal needs, too little height: halves", 300, {200, 200}, 500},
        {"a tall list need over a small height: within the bounds", 100, {1000, 10}, 900},
        {"no height yet: the default", 0, {200, 150}, kDefaultListShare},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FirstStartListShare(c.shared, c.needs), c.share) << c.name;
}

// A maximised window stores only its state and leaves the normal bounds of the earlier run in
// place. A normal window stores its bounds together with state 0.
TEST_F(SettingsFixture, PlacementWrittenOnlyInTheNormalState)
{
    Write("[FrmMain]\r\nLeft=1\r\nTop=2\r\nWidth=800\r\nHeight=600\r\n");
    {
        TtnlIniFile ini(path);
        WriteFormPlacement(ini, "FrmMain", QRect(0, 0, 1920, 1040), wsMaximized);
    }
    {
        const TtnlIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("FrmMain", "WindowState", -1), 2);
        EXPECT_EQ(ini.ReadInteger("FrmMain", "Width", -1), 800) << "normal bounds of the earlier run stay";
    }
    {
        TtnlIniFile ini(path);
        WriteFormPlacement(ini, "FrmMain", QRect(30, 40, 900, 700), wsNormal);
    }
    const TtnlIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("FrmMain", "WindowState", -1), 0);
    EXPECT_EQ(ini.ReadInteger("FrmMain", "Left", -1), 30);
    EXPECT_EQ(ini.ReadInteger("FrmMain", "Height", -1), 700);
}

// The profiles are created as empty files because loading drops missing ones.
TEST_F(SettingsFixture, ProfilePathsThatAreNotUtf8KeepTheirBytes)
{
    // The profile in use and the recent ones lie in a folder whose name is Latin-1: the next
    // start must find them again, not a name with "?" or U+FFFD in it.
    const QString profile = PathToText(tree.NativeRoot() + "Sch\xf6n.zvp");
    const QString other = PathToText(tree.NativeRoot() + "\xe4lter.zvp");
    for (const QString &p : {profile, other})
        ASSERT_EQ(::close(::creat(TextToPath(p).constData(), 0644)), 0);
    TProgramSettings s;
    s.recentProfiles.Add(other);
    s.recentProfiles.Add(profile);
    s.profileName = profile;
    SaveProgramSettings(path, s);

    const TProgramSettings read = LoadProgramSettings(path);
    EXPECT_EQ(read.profileName, profile);
    EXPECT_EQ(read.recentProfiles.Items(), QStringList({profile, other}));
    // The check is made on the raw file bytes: the Latin-1 byte itself is written, not a UTF-8
    // re-encoding of it.
    EXPECT_TRUE(Slurp(path).contains("ProfileName=" + tree.NativeRoot() + "Sch\xf6n.zvp\r\n"));
}
