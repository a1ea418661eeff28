// Search profiles: what a saved set of criteria opens as, and what odd files open as.
#include "settings/Profile.h"

#include "settings/IniFile.h"
#include "support/CriteriaSamples.h"
#include "support/Errors.h"
#include "support/PathText.h"
#include "support/QtPrint.h"
#include "support/Slurp.h"
#include "support/TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own temporary tree, and Write replaces the profile's whole content.
struct ProfileFixture : ::testing::Test {
    TempTree tree;
    QString path = tree.Path(QStringLiteral("Rechnungen.zvp"));
    QString Write(const QByteArray &content) { return tree.File(QStringLiteral("Rechnungen.zvp"), content); }
};

} // namespace

// Full() fills every criterion. The expected bytes fix the key order and formats: folder and name
// lists joined by semicolons, booleans as 0 or 1, dates as day.month.year without a time, and
// sizes as decimal text.
TEST_F(ProfileFixture, EveryKeyRoundTripsInItsOrder)
{
    const TSearchCriteria full = Full();
    SaveProfile(path, full);
    EXPECT_EQ(LoadProfile(path), full);
    EXPECT_EQ(Slurp(path), QByteArray("[Profile]\r\n"
                                      "CbxPath=/home/j\xc3\xb6rg/Belege;/srv/Ablage 2024\r\n"
                                      "CbxFileName=*.pdf;Rechnung*.txt\r\n"
                                      "CbxExclude=.git;*.bak\r\n"
                                      "CbxTerm=Gr\xc3\xb6\xc3\x9f" "e \"netto\" = 5%\r\n"
                                      "ChkRegex=1\r\n"
                                      "CbxEncoding=5\r\n"
                                      "ChkIncludeSubdirs=0\r\n"
                                      "ChkSearchFolders=0\r\n"
                                      "ChkCaseSensitiv=1\r\n"
                                      "ChkDateFrom=1\r\n"
                                      "ChkDateTo=1\r\n"
                                      "CbxDateFrom=29.02.2024\r\n"
                                      "CbxDateTo=13.12.2026\r\n"
                                      "ChkSizeFrom=1\r\n"
                                      "ChkSizeTo=1\r\n"
                                      "EdtSizeFrom=1024\r\n"
                                      "EdtSizeTo=9223372036854775807\r\n"
                                      "ActShowPreview=0\r\n"
                                      "EdtCountSurroundingLines=10\r\n"
                                      "ChkSearchDocuments=1\r\n"
                                      "EdtReplace=Ma\xc3\x9f $1\r\n"
                                      "CbxDatePreset=6\r\n"));
    // The cleared set, written over the full one, comes back cleared: every key is replaced.
    SaveProfile(path, TSearchCriteria());
    EXPECT_EQ(LoadProfile(path), TSearchCriteria());
    // Saving the cleared criteria still writes every key, in the order ProfileKeys gives.
    EXPECT_EQ(TtnlIniFile(path).ReadSectionKeys("Profile"), ProfileKeys());
}

// Blanks and tabs at both ends of the path, file names and term are lost between save and load;
// everything else comes back as saved.
TEST_F(ProfileFixture, WhatTheFormatChangesOnTheWay)
{
    TSearchCriteria saved = Full();
    saved.path = QStringLiteral("  /srv/mit Blanks  ");
    saved.fileNames = QStringLiteral(" *.txt ");
    saved.term = QStringLiteral("\tText ");
    // A date limit with its box off keeps its date.
    saved.dateFromOn = false;
    saved.dateToOn = false;
    SaveProfile(path, saved);

    TSearchCriteria expected = saved;
    expected.path = QStringLiteral("/srv/mit Blanks");
    expected.fileNames = QStringLiteral("*.txt");
    expected.term = QStringLiteral("Text");
    EXPECT_EQ(LoadProfile(path), expected);
}

// The lower-case [profile] section is updated in place: CbxTerm is rewritten on its own line, and
// the missing keys follow Eigenes in key order, before [Ende]. The comment and the other sections
// keep their bytes.
TEST_F(ProfileFixture, SavingKeepsTheRestOfTheFile)
{
    Write("; von Hand\r\n[Notizen]\r\nwer=Jörg\r\n[profile]\r\nEigenes=1\r\nCbxTerm=alt\r\n[Ende]\r\nx=y\r\n");
    TSearchCriteria c;
    c.term = QStringLiteral("neu");
    SaveProfile(path, c);
    const QByteArray file = Slurp(path);
    EXPECT_TRUE(file.startsWith("; von Hand\r\n[Notizen]\r\nwer=Jörg\r\n[profile]\r\nEigenes=1\r\nCbxTerm=neu\r\n"
                                "CbxPath=\r\n"))
        << file.constData();
    EXPECT_TRUE(file.endsWith("EdtCountSurroundingLines=0\r\nChkSearchDocuments=0\r\nEdtReplace=\r\nCbxDatePreset=0\r\n[Ende]\r\nx=y\r\n"))
        << file.constData();
    EXPECT_EQ(LoadProfile(path), c);
}

// A missing file, a file without the section, a folder in the file's place and absent keys all
// give the cleared values. Only the keys present change anything.
TEST_F(ProfileFixture, MissingKeysAndFilesGiveTheClearedValues)
{
    EXPECT_EQ(LoadProfile(path), TSearchCriteria()) << "missing file";
    Write("[Andere]\r\nCbxPath=/srv\r\nCbxEncoding=3\r\n");
    EXPECT_EQ(LoadProfile(path), TSearchCriteria()) << "no Profile section";
    Write("[Profile]\r\nCbxEncoding=2\r\n");
    TSearchCriteria encoding;
    encoding.encodingIndex = 2;
    EXPECT_EQ(LoadProfile(path), encoding);
    EXPECT_EQ(LoadProfile(tree.Folder("Ordner.zvp")), TSearchCriteria()) << "a folder";
}

// Only day.month.four-digit year is taken, with one or two digits for day and month. A valid date
// ticks its box unless ChkDateFrom=0 says otherwise. Anything else leaves both the date and the
// box cleared.
TEST_F(ProfileFixture, ADateTicksItsBoxUnlessTheBoxSaysOtherwise)
{
    struct Case {
        const char *name;
        QByteArray file;
        bool on;
        QDate date;
    };
    const QDate d(2025, 3, 7);
    const Case cases[] = {
        {"date without its box: ticked", "[Profile]\r\nCbxDateFrom=07.03.2025\r\n", true, d},
        {"date with its box off", "[Profile]\r\nChkDateFrom=0\r\nCbxDateFrom=07.03.2025\r\n", false, d},
        {"box on, empty date", "[Profile]\r\nChkDateFrom=1\r\nCbxDateFrom=\r\n", true, QDate()},
        {"single-digit day and month", "[Profile]\r\nCbxDateFrom=7.3.2025\r\n", true, d},
        {"no date: empty field, box untouched", "[Profile]\r\nCbxDateFrom=gestern\r\n", false, QDate()},
        {"a day that does not exist", "[Profile]\r\nCbxDateFrom=30.02.2025\r\n", false, QDate()},
        {"ISO form is not the field's form", "[Profile]\r\nCbxDateFrom=2025-03-07\r\n", false, QDate()},
        {"two-digit year", "[Profile]\r\nCbxDateFrom=07.03.25\r\n", false, QDate()},
        {"year 0", "[Profile]\r\nCbxDateFrom=01.01.0000\r\n", false, QDate()},
        {"time behind the date", "[Profile]\r\nCbxDateFrom=07.03.2025 10:00:00\r\n", false, QDate()},
    };
    for (const Case &c : cases) {
        Write(c.file);
        const TSearchCriteria r = LoadProfile(path);
        EXPECT_EQ(r.dateFromOn, c.on) << c.name;
        EXPECT_EQ(r.dateFrom, c.date) << c.name;
    }
}

// expect applies the changes a case expects to the cleared criteria; an empty function means
// everything stays cleared.
TEST_F(ProfileFixture, BadValuesGiveTheClearedValueAndLeaveTheFileAlone)
{
    struct Case {
        const char *name;
        QByteArray lines;
        std::function<void(TSearchCriteria &)> expect; // changes from the cleared criteria
    };
    const Case cases[] = {
        {"encoding not a number", "CbxEncoding=UTF-8\r\n", {}},
        {"encoding outside the list", "CbxEncoding=6\r\n", {}},
        {"Automatisch is the last entry", "CbxEncoding=5\r\n", [](TSearchCriteria &c) { c.encodingIndex = 5; }},
        {"encoding negative", "CbxEncoding=-2\r\n", {}},
        {"encoding huge", "CbxEncoding=99999999999999999999\r\n", {}},
        {"encoding in hex is a number", "CbxEncoding=0x3\r\n", [](TSearchCriteria &c) { c.encodingIndex = 3; }},
        {"date preset beyond the last item", "CbxDatePreset=7\r\n", {}},
        {"date preset of the list", "CbxDatePreset=3\r\n", [](TSearchCriteria &c) { c.datePreset = 3; }},
        {"surrounding lines above 10", "EdtCountSurroundingLines=11\r\n", {}},
        {"surrounding lines negative", "EdtCountSurroundingLines=-1\r\n", {}},
        {"surrounding lines text", "EdtCountSurroundingLines=viele\r\n", {}},
        {"size with letters", "ChkSizeFrom=1\r\nEdtSizeFrom=12kB\r\nEdtSizeTo=1e9\r\n",
         [](TSearchCriteria &c) { c.sizeFromOn = true; }},
        {"size beyond 64 bits", "EdtSizeTo=99999999999999999999\r\n", {}},
        {"negative size", "EdtSizeFrom=-5\r\n", {}},
        {"boolean as a word", "ChkIncludeSubdirs=false\r\nChkCaseSensitiv=true\r\n", {}},
        {"boolean any non-zero number", "ChkCaseSensitiv=2\r\nActShowPreview=0\r\n",
         [](TSearchCriteria &c) { c.caseSensitive = true, c.showPreview = false; }},
        {"text with a NUL", QByteArray("CbxTerm=a\0b\r\n", 13), {}},
        {"huge text cut at the value limit", "CbxPath=/" + QByteArray(100000, 'x') + "\r\n",
         [](TSearchCriteria &c) { c.path = '/' + QString(kIniValueLimit - 1, QLatin1Char('x')); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = "[Profile]\r\n" + c.lines;
        Write(file);
        const QDateTime before = QFileInfo(path).lastModified();
        TSearchCriteria expected;
        if (c.expect)
            c.expect(expected);
        // Loading must never write: the bytes and modification time are checked after each load.
        EXPECT_EQ(LoadProfile(path), expected);
        EXPECT_EQ(Slurp(path), file);
        EXPECT_EQ(QFileInfo(path).lastModified(), before);
    }
}

TEST_F(ProfileFixture, GarbageOpensAsCriteriaTheControlsCanHold)
{
    // A fixed seed makes every round repeat on each run. Odd rounds start with the section header
    // so values are actually read.
    QRandomGenerator rng(20261213);
    for (int round = 0; round < 300; ++round) {
        QByteArray file = round % 2 ? QByteArray("[Profile]\r\n") : QByteArray();
        const int size = int(rng.bounded(4000));
        for (int i = 0; i < size; ++i) {
            // Mostly key names, "=", digits, dots and line ends among random bytes.
            static const char *const pieces[] = {"CbxEncoding=", "EdtCountSurroundingLines=", "EdtSizeFrom=",
                                                 "CbxDateFrom=", "ChkDateFrom=", "CbxPath=", "\r\n", "\n",
                                                 ".", "-", "9", "[Profile]"};
            // One step in four adds a key name or separator, the rest a random byte.
            if (rng.bounded(4) == 0)
                file += pieces[rng.bounded(int(std::size(pieces)))];
            else
                file += char(rng.bounded(256));
        }
        Write(file);
        const TSearchCriteria c = LoadProfile(path);
        ASSERT_TRUE(c.encodingIndex >= 0 && c.encodingIndex <= 4) << round;
        ASSERT_TRUE(c.countSurroundingLines >= 0 && c.countSurroundingLines <= 10) << round;
        ASSERT_TRUE(IsProfileSizeText(c.sizeFromText) && IsProfileSizeText(c.sizeToText)) << round;
        ASSERT_TRUE(c.dateFrom.isNull() || c.dateFrom.isValid()) << round;
        ASSERT_FALSE(c.path.contains(QChar(0)) || c.term.contains(QChar(0))) << round;
        // The garbage file must be left exactly as written.
        ASSERT_EQ(Slurp(path), file) << round;
    }
}

// Folder and name fields read undecodable bytes as escaped path text, which TextToPath turns back
// into the same bytes. The term is plain text, so its bad byte becomes U+FFFD.
TEST_F(ProfileFixture, FolderBytesThatAreNotUtf8AreReadAsTheyStand)
{
    // A profile made by hand or by a script that wrote the folder's own bytes.
    Write("[Profile]\r\nCbxPath=/srv/\xff\xfe" "daten\r\nCbxFileName=*\xe4*\r\nCbxTerm=M\xfcller\r\n");
    const TSearchCriteria c = LoadProfile(path);
    EXPECT_EQ(TextToPath(c.path), QByteArray("/srv/\xff\xfe" "daten"));
    EXPECT_EQ(TextToPath(c.fileNames), QByteArray("*\xe4*"));
    EXPECT_EQ(c.term, QStringLiteral("M\uFFFDller")); // a text, not a path
}

// The existing [PROFILE] line "cbxpath = /vorher" is rewritten in place with the key's own
// spelling and the folder's raw bytes. The CbxPath in [Alt] stays as it was.
TEST_F(ProfileFixture, FolderBytesThatAreNotUtf8AreWrittenAsTheyStand)
{
    Write("[Alt]\r\nCbxPath=bleibt\r\n[PROFILE]\r\ncbxpath = /vorher\r\nEigenes=1\r\n");
    TSearchCriteria saved = Full();
    saved.path = PathToText("/srv/\xff\xfe" "daten;/home/j\xc3\xb6rg");
    saved.fileNames = PathToText("*\xe4*;*.txt");
    saved.excludeNames = PathToText("\xfc*");
    SaveProfile(path, saved);
    EXPECT_EQ(LoadProfile(path), saved);
    const QByteArray file = Slurp(path);
    EXPECT_TRUE(file.startsWith("[Alt]\r\nCbxPath=bleibt\r\n[PROFILE]\r\nCbxPath=/srv/\xff\xfe" "daten;/home/j\xc3\xb6rg\r\n"
                                "Eigenes=1\r\nCbxFileName=*\xe4*;*.txt\r\nCbxExclude=\xfc*\r\nCbxTerm="))
        << file.toStdString();

    // A name with a line break in it cannot stand in a line; it is written as text.
    saved.path = PathToText("/srv/a\nb\xff");
    SaveProfile(path, saved);
    EXPECT_EQ(LoadProfile(path).path, QStringLiteral("/srv/a b\uFFFD"));
}

TEST_F(ProfileFixture, FolderBytesSurviveInAFileThatBeginsWithAByteOrderMark)
{
    // An editor that marks UTF-8 put its mark before the header; the raw bytes must still
    // find the section the INI reader sees.
    Write("\xEF\xBB\xBF[Profile]\r\nCbxPath=/vorher\r\n");
    TSearchCriteria saved = Full();
    saved.path = PathToText("/srv/\xff\xfe" "daten");
    SaveProfile(path, saved);
    EXPECT_EQ(LoadProfile(path), saved);
    EXPECT_TRUE(Slurp(path).startsWith("\xEF\xBB\xBF[Profile]\r\nCbxPath=/srv/\xff\xfe" "daten\r\n"));
}

// A profile in a folder that does not exist must raise the cannot-write message and create no
// file.
TEST_F(ProfileFixture, RefusedWriteRaisesItsMessageAndLeavesNoFile)
{
    const QString nowhere = tree.Path(QStringLiteral("fehlt/Profil.zvp"));
    try {
        SaveProfile(nowhere, Full());
        FAIL() << "no error";
    } catch (const EZolvError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("kann nicht geschrieben werden"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(ProfileFixture, SavedThroughALinkOnceToWhereTheProfileLies)
{
    // The link lies in a folder whose name is not UTF-8, the profile elsewhere; the folder
    // criteria hold such bytes too. One write, to the profile the link points at.
    const QByteArray root = tree.NativeRoot();
    // The folder name holds the byte 0xFC, which is not UTF-8, so the link path has to go through
    // PathToText.
    const QByteArray linkFolder = root + "Verkn\xfcpfung";
    ASSERT_EQ(::mkdir(linkFolder.constData(), 0755), 0);
    const QString real = tree.File("echt/Rechnungen.zvp", "[Profile]\r\nCbxPath=/vorher\r\nEigenes=1\r\n");
    const QByteArray link = linkFolder + "/Rechnungen.zvp";
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), link.constData()), 0);
    TSearchCriteria saved = Full();
    saved.path = PathToText("/srv/\xff" "daten");
    SaveProfile(PathToText(link), saved);

    struct stat st;
    // lstat looks at the link itself, not its target.
    ASSERT_EQ(::lstat(link.constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link became a file of its own";
    EXPECT_EQ(LoadProfile(real), saved);
    EXPECT_TRUE(Slurp(real).startsWith("[Profile]\r\nCbxPath=/srv/\xff" "daten\r\nEigenes=1\r\n"));
    EXPECT_EQ(LoadProfile(PathToText(link)), saved);
}

// A read-only profile must raise the cannot-write message naming the file and keep its bytes.
TEST_F(ProfileFixture, AReadOnlyProfileIsRefused)
{
    const QString file = Write("[Profile]\r\nCbxPath=/vorher\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    try {
        SaveProfile(file, Full());
        ADD_FAILURE() << "the read-only profile was replaced";
    } catch (const EZolvError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(file));
    }
    EXPECT_EQ(Slurp(file), QByteArray("[Profile]\r\nCbxPath=/vorher\r\n"));
}

// Unlike a missing or bad file, which loads as cleared, a file over the limit makes LoadProfile
// throw with the too-large message.
TEST_F(ProfileFixture, AProfileOver64MBIsNamedTooLarge)
{
    const QString file = Write("[Profile]\r\nCbxPath=/vorher\r\n");
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), kIniFileLimit + 1), 0);
    try {
        LoadProfile(file);
        ADD_FAILURE() << "read as empty";
    } catch (const EZolvError &e) {
        EXPECT_EQ(e.Message(), IniFileTooLargeText(file));
    }
}
