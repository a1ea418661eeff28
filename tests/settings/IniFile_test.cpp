/*
 * Tests the INI reader and writer TtnlIniFile, the free helpers ParseIniInteger, CommaListText and
 * ParseCommaList, and the file size limits. Each fixture test writes bytes into a fresh temporary
 * tree and opens a TtnlIniFile on them. It then checks the values read, or the exact bytes left on
 * disk after UpdateFile or after the object is released. Writes stay in the object, where reads
 * see them at once, and reach the disk on UpdateFile or on release. Several tests fork children to
 * check permission refusals, writers killed mid-write and two writers on one path.
 */
#include "settings/IniFile.h"

#include "support/Errors.h"
#include "support/Log.h"
#include "support/PathText.h"
#include "support/QtPrint.h"
#include "support/Slurp.h"
#include "support/TempTree.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test gets its own TempTree, so the file path is fresh per test; Write replaces the file's
// whole content and returns its path.
struct IniFixture : ::testing::Test {
    TempTree tree;
    // Initialized from tree, so tree must stay declared above it.
    QString path = tree.Path(QStringLiteral("zolvfind.ini"));
    QString Write(const QByteArray &content) { return tree.File(QStringLiteral("zolvfind.ini"), content); }
};

} // namespace

// Every case rewrites the one file and opens a new TtnlIniFile, so nothing carries over between
// cases. def marks a miss, which keeps a present but empty value ("") apart from a missing one.
TEST_F(IniFixture, ReadsByTheFileRules)
{
    struct Case {
        const char *name;
        QByteArray file;
        const char *section, *key;
        QString expected;
    };
    const QString def = QStringLiteral("<def>");
    // In the "first section of a name wins" case the later [a] is never consulted, so its k=2
    // stays unseen while [A] lacks k. In the 8-bit case the invalid UTF-8 byte becomes one U+FFFD
    // rather than a Latin-1 letter.
    const Case cases[] = {
        {"CR LF lines", "[A]\r\nk=v\r\n", "A", "k", "v"},
        {"LF lines", "[A]\nk=v\n", "A", "k", "v"},
        {"CR-only lines", "[A]\rj=1\rk=v\r", "A", "k", "v"},
        {"CR-only lines, last without end", "[B]\rx=1\r[A]\rk=v", "A", "k", "v"},
        {"last line without end", "[A]\nk=v", "A", "k", "v"},
        {"section and key ignore case", "[fRmMaIn]\r\nCBXPATH=x\r\n", "FrmMain", "CbxPath", "x"},
        {"first key of a name wins", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},
        {"first section of a name wins", "[A]\r\nx=0\r\n[B]\r\nk=b\r\n[a]\r\nk=2\r\n", "A", "k", def},
        {"value trimmed", "[A]\r\nk = \t v w \t\r\n", "A", "k", "v w"},
        {"header and key trimmed", "  [ A ]  \r\n  k  =v\r\n", "A", "k", "v"},
        {"quotes kept", "[A]\r\nk=\"a b\"\r\n", "A", "k", "\"a b\""},
        {"text after the first =", "[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        {"present and empty", "[A]\r\nk=\r\n", "A", "k", ""},
        {"missing key", "[A]\r\nj=1\r\n", "A", "k", def},
        {"missing section", "[B]\r\nk=1\r\n", "A", "k", def},
        {"key before any section", "k=1\r\n[A]\r\n", "A", "k", def},
        {"comment is no key", "[A]\r\n;k=1\r\n", "A", "k", def},
        {"key of the next section is not ours", "[A]\r\n[B]\r\nk=1\r\n", "A", "k", def},
        {"umlauts as UTF-8", "[A]\r\nk=\xc3\xa4\xc3\xb6\r\n", "A", "k", QStringLiteral("äö")},
        {"8-bit umlaut is U+FFFD", "[A]\r\nk=M\xfcller\r\n", "A", "k", QStringLiteral("M\uFFFDller")},
    };
    for (const Case &c : cases) {
        Write(c.file);
        const TtnlIniFile ini(path);
        EXPECT_EQ(ini.ReadString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), def), c.expected)
            << c.name;
    }
}

// The cut counts raw bytes. For "uml", 2046 'b' plus the lead byte 0xC3 make 2047 bytes, and that
// lone lead byte decodes to a single U+FFFD. "exact" shows that a value of exactly 2047 bytes
// loses nothing.
TEST_F(IniFixture, LongValuesAreCutAfter2047Bytes)
{
    const QByteArray ascii(3000, 'a');
    // 2046 ASCII bytes and a two-byte "ä" cut after its first byte.
    const QByteArray cutUmlaut = QByteArray(2046, 'b') + "\xc3\xa4" + "tail";
    Write("[A]\r\nascii=" + ascii + "\r\nexact=" + QByteArray(2047, 'c') + "\r\numl=" + cutUmlaut + "\r\n");
    const TtnlIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "ascii", {}), QString(2047, QLatin1Char('a')));
    EXPECT_EQ(ini.ReadString("A", "exact", {}), QString(2047, QLatin1Char('c')));
    EXPECT_EQ(ini.ReadString("A", "uml", {}), QString(2046, QLatin1Char('b')) + QChar(0xFFFD));
    // ReadRawValue is not cut: it still holds all 3000 bytes of the value.
    EXPECT_EQ(ini.ReadRawValue("A", "ascii")->size(), 3000);
}

// Results are compared byte for byte. Only the written line changes: it gets CR LF and the key as
// spelled by the caller (K, not k). Lines ending in LF and comments keep their bytes. A new key
// goes behind the section's last non-blank line, and a new section goes at the end after one blank
// line.
TEST_F(IniFixture, WritesInPlaceAndKeepsEveryOtherByte)
{
    struct Case {
        const char *name;
        QByteArray before;
        const char *section, *key, *value;
        QByteArray after;
    };
    const Case cases[] = {
        {"replaced in place, LF lines and comments untouched", "; note\n[A]\nk=old\n# x\nj=1\n", "A", "K", "new",
         "; note\n[A]\nK=new\r\n# x\nj=1\n"},
        {"appended behind the section's last line, before its blank lines", "[A]\r\nj=1\r\n\r\n[B]\r\nx=2\r\n", "a",
         "k", "v", "[A]\r\nj=1\r\nk=v\r\n\r\n[B]\r\nx=2\r\n"},
        {"appended to a last section without line end", "[A]\r\nj=1", "A", "k", "v", "[A]\r\nj=1\r\nk=v\r\n"},
        {"new section at the end", "[A]\r\nj=1\r\n", "B", "k", "v", "[A]\r\nj=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"new section after a line without end", "x", "B", "k", "v", "x\r\n\r\n[B]\r\nk=v\r\n"},
        {"empty value keeps the key", "[A]\r\nk=v\r\n", "A", "k", "", "[A]\r\nk=\r\n"},
        {"only the first of duplicate keys", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "3", "[A]\r\nk=3\r\nk=2\r\n"},
        {"garbage lines survive", "\x01\x02\xff\r\n[A]\r\n", "A", "k", "v", "\x01\x02\xff\r\n[A]\r\nk=v\r\n"},
    };
    for (const Case &c : cases) {
        Write(c.before);
        TtnlIniFile ini(path);
        ini.WriteString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        // Explicit flush, so the release at the end of the iteration has nothing left to write.
        ini.UpdateFile();
        EXPECT_EQ(Slurp(path), c.after) << c.name;
    }
}

TEST_F(IniFixture, CreatesTheFileAndReadsItsOwnWritesBack)
{
    {
        TtnlIniFile ini(path);
        ini.WriteString("S", "text", QStringLiteral("äö \"q\" ü"));
        ini.WriteString("S", "lines", QStringLiteral("a\r\nb"));
        ini.WriteInteger("S", "int", -42);
        ini.WriteBool("S", "bool", true);
        // Reads see the writes before the flush.
        EXPECT_EQ(ini.ReadInteger("S", "int", 0), -42);
    } // released: flushed
    // The value's CR LF became two blanks so it stays on one line. Quotes are written as they are,
    // the integer in decimal and true as 1.
    EXPECT_EQ(Slurp(path), QByteArray("[S]\r\ntext=\xc3\xa4\xc3\xb6 \"q\" \xc3\xbc\r\nlines=a  b\r\nint=-42\r\nbool=1\r\n"));
    const TtnlIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "text", {}), QStringLiteral("äö \"q\" ü"));
    EXPECT_TRUE(ini.ReadBool("S", "bool", false));
}

// Both [MRU] and [mru] go, together with every line up to the next header, including "; c". The
// later write then adds [MRU] anew at the end, behind a blank line, as for any missing section.
TEST_F(IniFixture, EraseSectionRemovesEveryLineOfIt)
{
    Write("[A]\r\na=1\r\n[MRU]\r\n0=x\r\n; c\r\n[B]\r\nb=1\r\n[mru]\r\n9=y\r\n");
    TtnlIniFile ini(path);
    ini.EraseSection("MRU");
    EXPECT_FALSE(ini.SectionExists("MRU"));
    ini.WriteString("MRU", "0", "z");
    ini.UpdateFile();
    EXPECT_EQ(Slurp(path), QByteArray("[A]\r\na=1\r\n[B]\r\nb=1\r\n\r\n[MRU]\r\n0=z\r\n"));
}

// Section names match regardless of case, comment lines are skipped, and b is the same key as B,
// so only the first spelling is listed. DeleteKey("b") removes the first line of that name, B=1,
// so B now finds b=3.
TEST_F(IniFixture, SectionKeysAndDeleteKey)
{
    Write("[P]\r\nB=1\r\n;x=0\r\na=2\r\nb=3\r\n");
    TtnlIniFile ini(path);
    EXPECT_EQ(ini.ReadSectionKeys("p"), QStringList({"B", "a"}));
    ini.DeleteKey("P", "b");
    EXPECT_EQ(ini.ReadString("P", "B", "gone"), QStringLiteral("3"));
}

// Accepted forms: an optional sign, then decimal, 0x/0X hex or $ hex; anything else gives nullopt.
// Hex is taken as 32 bits, so $FFFFFFFF is -1 and $100000000 fails. Decimal is range-checked, so
// 2147483648 fails. The sign applies to hex too: -$10 is -16.
TEST(IniValues, Integers)
{
    struct Case {
        const char *text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {"+7", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$ff", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", int(-2147483647 - 1)},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"1.5", std::nullopt},
        {"true", std::nullopt},
        {"0xG", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;
}

// ReadBool reads an integer, and any non-zero value is true (-1 and $10 included). Text that is no
// integer, such as "true" or an empty value, gives the default; "true" is checked with both
// defaults to show this.
TEST_F(IniFixture, BooleansAreIntegers)
{
    Write("[A]\r\none=1\r\nzero=0\r\nminus=-1\r\nhex=$10\r\ntrue=true\r\nfalse=false\r\nempty=\r\n");
    const TtnlIniFile ini(path);
    struct Case {
        const char *key;
        bool def, expected;
    };
    const Case cases[] = {
        {"one", false, true},   {"zero", true, false}, {"minus", false, true}, {"hex", false, true},
        {"true", false, false}, {"true", true, true},  {"false", true, true},  {"empty", true, true},
        {"missing", true, true}, {"missing", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.ReadBool("A", c.key, c.def), c.expected) << c.key << " default " << c.def;
}

// def sets failures apart from real dates.
TEST_F(IniFixture, DatesInTheLocaleFormat)
{
    const QDateTime def(QDate(2000, 1, 1), QTime(1, 2, 3));
    const QDateTime withTime(QDate(2024, 3, 9), QTime(14, 5, 7));
    const QDateTime midnight(QDate(2024, 12, 31), QTime(0, 0));
    {
        TtnlIniFile ini(path);
        // The added 250 ms must vanish: only whole seconds are written.
        ini.WriteDateTime("D", "withTime", withTime.addMSecs(250));
        ini.WriteDateTime("D", "midnight", midnight);
    }
    // ini was released at the end of the block above, which flushed it. A date at midnight is
    // written without a time.
    EXPECT_EQ(Slurp(path), QByteArray("[D]\r\nwithTime=09.03.2024 14:05:07\r\nmidnight=31.12.2024\r\n"));
    // Overwrites the file with valid lines plus a day that does not exist, an empty value and a
    // word; each of the last three reads as def.
    Write("[D]\r\nwithTime=09.03.2024 14:05:07\r\nmidnight=31.12.2024\r\nbad=31.02.2024\r\nempty=\r\n"
          "text=gestern\r\n");
    const TtnlIniFile ini(path);
    // Compared with withTime without the milliseconds, since the file holds whole seconds only.
    EXPECT_EQ(ini.ReadDateTime("D", "withTime", def), withTime);
    EXPECT_EQ(ini.ReadDateTime("D", "midnight", def), midnight);
    for (const char *key : {"bad", "empty", "text", "missing"})
        EXPECT_EQ(ini.ReadDateTime("D", key, def), def) << key;
}

// An entry is quoted when it holds a blank, comma, quote or control character, with quotes doubled
// inside. A list of one empty entry is quoted as "" so it does not read back as the empty list,
// while empty entries among others stay bare. Non-ASCII letters and semicolons need no quotes.
TEST(IniValues, CommaListWritten)
{
    struct Case {
        const char *name;
        QStringList values;
        QString text;
    };
    const Case cases[] = {
        {"plain entries", {"a", "b"}, "a,b"},
        {"blank quotes", {"a b", "c"}, "\"a b\",c"},
        {"comma quotes", {"a,b"}, "\"a,b\""},
        {"quote doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {"lone quote", {"\""}, "\"\"\"\""},
        {"control character quotes", {QStringLiteral("a\tb")}, "\"a\tb\""},
        {"one empty entry", {""}, "\"\""},
        {"empty list", {}, ""},
        {"empty entries among others", {"", "a", ""}, ",a,"},
        {"umlauts unquoted", {QStringLiteral("Größe")}, QStringLiteral("Größe")},
        {"semicolon unquoted", {"/a/;/b/"}, "/a/;/b/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommaListText(c.values), c.text) << c.name;
}

// An unquoted entry ends at a blank, comma or control character, and blanks before an entry are
// skipped. A comma adds an empty entry when nothing follows it, but not when only blanks follow.
// An unclosed quote runs to the end of the text, and a NUL ends the text.
TEST(IniValues, CommaListRead)
{
    struct Case {
        const char *name;
        QString text;
        QStringList values;
    };
    const Case cases[] = {
        {"empty is the empty list", "", {}},
        {"plain", "a,b", {"a", "b"}},
        {"blank ends an unquoted entry", "a b,c", {"a", "b", "c"}},
        {"blanks around commas skipped", "  a ,  b", {"a", "b"}},
        {"quoted with blank", "\"a b\",c", {"a b", "c"}},
        {"doubled quote", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"unclosed quote runs to the end", "\"a,b", {"a,b"}},
        {"text after a closing quote is a new entry", "\"a\"b", {"a", "b"}},
        {"trailing comma adds one empty entry", "a,", {"a", ""}},
        {"trailing comma and blank adds none", "a, ", {"a"}},
        {"two commas give an empty entry", "a,,b", {"a", "", "b"}},
        {"leading comma", ",a", {"", "a"}},
        {"one empty entry", "\"\"", {""}},
        {"lone comma", ",", {"", ""}},
        {"quote inside unquoted entry kept", "a\"b", {"a\"b"}},
        {"control characters separate", QStringLiteral("a\tb\x01" "c"), {"a", "b", "c"}},
        {"NUL ends the text", QString::fromUtf16(u"a,b\0c", 5), {"a", "b"}},
    };
    // The NUL case uses fromUtf16 with an explicit length of 5 so the NUL stays inside the
    // QString.
    for (const Case &c : cases)
        EXPECT_EQ(ParseCommaList(c.text), c.values) << c.name;
}

// Writing and parsing must give back the same list for entries with blanks at the ends, quotes,
// commas, control characters and empty entries.
TEST(IniValues, CommaListRoundTripsAnyEntries)
{
    const QList<QStringList> lists = {
        {" lead", "trail ", "\"quoted\"", "a,b", ""},
        {"", ""},
        {"x"},
        {QStringLiteral("ä \" ,\t\x01 ö"), "/home/a b/", "100%"},
    };
    for (const QStringList &l : lists)
        EXPECT_EQ(ParseCommaList(CommaListText(l)), l) << CommaListText(l).toStdString();
}

TEST_F(IniFixture, CommaListSurvivesTheFile)
{
    // First and last entries with blanks: the value begins and ends with a quote, which
    // the file keeps, so the list reads back unchanged.
    const QStringList history = {"/home/a b/", "c", "\"x\" y", "d e"};
    {
        TtnlIniFile ini(path);
        ini.WriteCommaList("FrmMain", "CbxPath", history);
    }
    // Read through a new instance after the scoped writer was released and flushed.
    EXPECT_EQ(TtnlIniFile(path).ReadCommaList("FrmMain", "CbxPath"), history);
}

TEST_F(IniFixture, LongCommaListKeepsOnlyWholeEntries)
{
    // 30 quoted entries of 102 bytes with their comma: the cut after byte 2047 falls inside
    // the 21st, which is dropped rather than read torn.
    QStringList history;
    // Each entry is "/pfad NN/" (9 characters, two-digit number) plus 90 x, so 99 characters.
    // Quoted for its blank that is 101, and 102 with its comma. Twenty entries take 2040 bytes, so
    // byte 2047 falls inside the 21st.
    for (int i = 0; i < 30; ++i)
        history << QStringLiteral("/pfad %1/").arg(i, 2, 10, QLatin1Char('0')) + QString(90, QLatin1Char('x'));
    {
        TtnlIniFile ini(path);
        ini.WriteCommaList("FrmMain", "CbxTerm", history);
    }
    const TtnlIniFile ini(path);
    // The value is ASCII, so its character count equals its byte count, which is the limit.
    EXPECT_EQ(ini.ReadString("FrmMain", "CbxTerm", {}).size(), kIniValueLimit);
    const QStringList back = ini.ReadCommaList("FrmMain", "CbxTerm");
    // What is read back must be an unchanged prefix of the list written.
    EXPECT_EQ(back, history.mid(0, back.size()));
    EXPECT_EQ(back.size(), 20);
}

// A UTF-8 byte order mark before the first header must not hide that section.
TEST_F(IniFixture, ByteOrderMarkBeforeTheFirstSection)
{
    Write("\xEF\xBB\xBF[A]\r\nk=v\r\n");
    EXPECT_EQ(TtnlIniFile(path).ReadString("A", "k", {}), QStringLiteral("v"));
}

// mine read A=1 before other changed the file. The flush must apply only mine's own change (B)
// onto the file as it now stands, so other's A=5 and its [Other] section survive.
TEST_F(IniFixture, SecondInstancesKeysSurviveAFlush)
{
    Write("[Options]\r\nA=1\r\n");
    TtnlIniFile mine(path);
    EXPECT_EQ(mine.ReadInteger("Options", "A", 0), 1);
    mine.WriteInteger("Options", "B", 2);
    // Another instance writes meanwhile.
    {
        TtnlIniFile other(path);
        other.WriteInteger("Options", "A", 5);
        other.WriteInteger("Other", "C", 3);
    }
    mine.UpdateFile();
    const TtnlIniFile check(path);
    EXPECT_EQ(check.ReadInteger("Options", "A", 0), 5);
    EXPECT_EQ(check.ReadInteger("Options", "B", 0), 2);
    EXPECT_EQ(check.ReadInteger("Other", "C", 0), 3);
}

TEST_F(IniFixture, UnreadableFileIsNotReplaced)
{
    // A file this user may not read in a folder it may write: replacing it by a rename
    // would work, and would lose every key it could not see. Under root the check runs in
    // a child that has become an ordinary user.
    Write("[A]\r\nk=1\r\n");
    const QByteArray native = QFile::encodeName(path);
    // Owner may write but not read the file; the folder is opened to everyone so the child, as
    // another user, could replace the file there.
    ASSERT_EQ(::chmod(native.constData(), 0200), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tree.Root()).constData(), 0777), 0);
    // The child reports through its exit code: 2 to 5 each name the step that failed, 0 means the
    // refusal happened as expected.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Group is dropped before user, since once the user is no longer root the group can no
        // longer be changed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        // If the file is still readable the test premise does not hold, so the child stops with 3.
        if (::geteuid() != 0 && ::access(native.constData(), R_OK) == 0)
            ::_exit(3);
        TtnlIniFile ini(path);
        if (ini.ReadString("A", "k", "def") != QStringLiteral("def"))
            ::_exit(4);
        ini.WriteString("B", "j", "2");
        try {
            // Returning normally means the unreadable file was replaced.
            ini.UpdateFile();
            ::_exit(5);
        } catch (const EZolvError &) {
        }
        ::_exit(0);
    }
    // Modes are restored before the checks so the tree can still be cleaned up if an assertion
    // fails.
    int status = -1;
    ::waitpid(child, &status, 0);
    ::chmod(QFile::encodeName(tree.Root()).constData(), 0700);
    ::chmod(native.constData(), 0600);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The file keeps its old bytes: the refused flush left nothing behind.
    EXPECT_EQ(Slurp(path), QByteArray("[A]\r\nk=1\r\n"));
}

TEST_F(IniFixture, LinkedFileIsWrittenWhereItLies)
{
    const QString real = tree.File("dotfiles/zolvfind.ini", "[A]\r\nk=1\r\n");
    // path becomes a symbolic link to the real file in a subfolder.
    ASSERT_TRUE(QFile::link(real, path));
    {
        TtnlIniFile ini(path);
        ini.WriteString("A", "k", "2");
    }
    // The flush wrote into the link's target and left the link a link.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(Slurp(real), QByteArray("[A]\r\nk=2\r\n"));
}

// The folder does not exist, so the flush must fail with the German cannot-write message naming
// the path.
TEST_F(IniFixture, RefusedWriteRaisesItsMessage)
{
    const QString missing = tree.Path(QStringLiteral("no/such/folder/zolvfind.ini"));
    TtnlIniFile ini(missing);
    ini.WriteString("A", "k", "v");
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const EZolvError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(missing));
    }
    EXPECT_TRUE(ini.Modified()); // the change is still there for a later try
}

// Each bad file must read as empty (default 3), then accept a write that reads back.
TEST_F(IniFixture, BadFilesReadAsEmptyAndNeverHang)
{
    // A fixed pattern of bytes, the same on every run.
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 131 + 7) & 0xff);
    const QByteArray hugeLine = "[A]\r\nk=" + QByteArray(10 * 1024 * 1024, 'x') + "\r\nj=2\r\n";
    struct Case {
        const char *name;
        QByteArray content;
    };
    const Case cases[] = {
        {"binary garbage", binary},
        {"no sections", "k=1\r\nj=2\r\njust text\r\n"},
        {"10 MB line", hugeLine},
    };
    for (const Case &c : cases) {
        Write(c.content);
        TtnlIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("FrmMain", "SortColumn", 3), 3) << c.name;
        ini.WriteInteger("FrmMain", "SortColumn", 1);
        ini.UpdateFile();
        EXPECT_EQ(TtnlIniFile(path).ReadInteger("FrmMain", "SortColumn", 3), 1) << c.name;
    }
    // After the loop the file is the 10 MB case plus the written [FrmMain]; the key after the huge
    // line is still found.
    EXPECT_EQ(TtnlIniFile(path).ReadInteger("A", "j", 0), 2); // the 10 MB line cost nothing else

    // A folder or a FIFO in the file's place: defaults, and the write is refused, at once.
    const QString folder = tree.Folder(QStringLiteral("folder.ini"));
    const QString fifo = tree.Path(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Neither a folder nor a FIFO may block a read or be replaced: the read gives the default and
    // the flush throws.
    for (const QString &p : {folder, fifo}) {
        TtnlIniFile ini(p);
        EXPECT_EQ(ini.ReadString("A", "k", "def"), QStringLiteral("def")) << p.toStdString();
        ini.WriteString("A", "k", "v");
        EXPECT_THROW(ini.UpdateFile(), EZolvError) << p.toStdString();
    }
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    // The FIFO is still a FIFO, so the refused flush did not rename a file over it.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(IniFixture, KilledWriterLeavesAWholeFile)
{
    // A writer killed at any moment, also between writing and renaming, leaves either the
    // old file or a new one, never a torn one: every state the file is found in is whole.
    const auto text = [](int round) {
        // Round r writes 1 MiB of one letter, cycling through the alphabet, and end=r, so
        // text(round) rebuilds the expected file exactly.
        return "[A]\r\nk=" + QByteArray(1 << 20, char('a' + round % 26)) + "\r\nend=" + QByteArray::number(round) +
               "\r\n";
    };
    Write(text(0));
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The delay grows per attempt (20, 35, then 50 ms) so the kill lands at different moments
        // of the write cycle.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Endless on purpose: only the SIGKILL below ends the child.
            for (int round = 1;; ++round) {
                TtnlIniFile ini(path);
                ini.WriteString("A", "k", QString::fromLatin1(QByteArray(1 << 20, char('a' + round % 26))));
                ini.WriteInteger("A", "end", round);
                ini.UpdateFile();
            }
        }
        ::usleep(useconds_t(20000 + attempt * 15000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const QByteArray found = Slurp(path);
        const TtnlIniFile ini(path);
        const int round = ini.ReadInteger("A", "end", -1);
        // -1 means end was not found, which only a torn file gives; round 0 is the file written
        // before the first attempt.
        ASSERT_GE(round, 0) << "torn file of " << found.size() << " bytes";
        // The bytes must equal the whole file of that round, not just hold a readable end key.
        EXPECT_EQ(found, text(round));
    }
}

// Lines ended by CR alone must stay separate lines when the file is rewritten. Otherwise j, k and
// [B] could merge into one line and be lost.
TEST_F(IniFixture, WritingIntoACrOnlyFileKeepsItsKeys)
{
    Write("[A]\rj=1\rk=2\r[B]\rx=3\r");
    {
        TtnlIniFile ini(path);
        ini.WriteString("A", "k", "neu");
        ini.WriteString("A", "n", "4");
        ini.WriteString("C", "y", "5");
    }
    const TtnlIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "j", "-"), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString("A", "k", "-"), QStringLiteral("neu"));
    EXPECT_EQ(ini.ReadString("A", "n", "-"), QStringLiteral("4"));
    EXPECT_EQ(ini.ReadString("B", "x", "-"), QStringLiteral("3"));
    EXPECT_EQ(ini.ReadString("C", "y", "-"), QStringLiteral("5"));
    EXPECT_EQ(ini.ReadSectionKeys("A"), QStringList({"j", "k", "n"}));
}

// The file is made read-only (0444) while its folder stays writable.
TEST_F(IniFixture, AReadOnlyFileIsRefusedAndLoggedOnce)
{
    Write("[A]\r\nk=1\r\n");
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::chmod(native.constData(), 0444), 0);
    QStringList logged;
    // The sink collects each logged line so the failures can be counted.
    SetLogSink([&](const QString &line) { logged << line; });
    {
        TtnlIniFile ini(path);
        ini.WriteString("A", "k", "2");
        try {
            ini.UpdateFile();
            ADD_FAILURE() << "the read-only file was replaced";
        } catch (const EZolvError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
        }
        EXPECT_TRUE(ini.Modified());
    } // the release does not try again
    {
        TtnlIniFile ini(path); // released without a call: the release logs the failure
        ini.WriteString("A", "k", "3");
    }
    // Reset while logged still exists, since the sink holds a reference to it.
    SetLogSink({});
    // Two lines: one for the failed flush in the first block, whose release does not retry, and
    // one from the second block's release.
    EXPECT_EQ(logged.size(), 2) << logged.join('\n').toStdString();
    for (const QString &line : logged)
        EXPECT_TRUE(line.contains(QStringLiteral("In %1 kann nicht geschrieben werden").arg(path)));
    EXPECT_EQ(Slurp(path), QByteArray("[A]\r\nk=1\r\n"));
    ::chmod(native.constData(), 0600);
}

// Each writer uses its own section, so after both finish the two sections must hold all 600 keys.
// A flush that overwrote the other writer's newer file would drop keys.
TEST_F(IniFixture, TwoWritersAtOnceLoseNoKey)
{
    // Two processes, each writing its own keys one flush at a time into the same file, as
    // two instances of the program closing at once do.
    constexpr int kKeys = 300;
    Write("[A]\r\n");
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            for (int k = 0; k < kKeys; ++k) {
                TtnlIniFile ini(path);
                // One key per open and flush, so the two processes' flushes interleave many times.
                ini.WriteInteger(QStringLiteral("W%1").arg(w), QStringLiteral("k%1").arg(k), k);
                try {
                    ini.UpdateFile();
                } catch (...) {
                    ::_exit(3);
                }
            }
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = -1;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    const TtnlIniFile ini(path);
    EXPECT_EQ(ini.ReadSectionKeys("W0").size() + ini.ReadSectionKeys("W1").size(), 2 * kKeys);
}

TEST_F(IniFixture, AFileOver64MBIsNeitherReadNorReplaced)
{
    Write("[A]\r\nk=1\r\n");
    const QByteArray native = QFile::encodeName(path);
    // Extends the file to one byte over the limit.
    ASSERT_EQ(::truncate(native.constData(), kIniFileLimit + 1), 0); // sparse: costs no disk
    TtnlIniFile ini(path);
    // TooLarge is set from the file's size when it is opened.
    EXPECT_TRUE(ini.TooLarge());
    EXPECT_EQ(ini.ReadString("A", "k", "def"), QStringLiteral("def"));
    ini.WriteString("A", "k", "2");
    try {
        ini.UpdateFile();
        ADD_FAILURE() << "replaced";
    } catch (const EZolvError &e) {
        EXPECT_EQ(e.Message(), IniFileTooLargeText(path));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("zu groß")));
    }
    // The refused flush did not rewrite the file: its size is still one over the limit.
    EXPECT_EQ(QFileInfo(path).size(), kIniFileLimit + 1);
    // A small file, for contrast, is not flagged.
    EXPECT_FALSE(TtnlIniFile(tree.File("small.ini", "[A]\r\n")).TooLarge());
}

TEST_F(IniFixture, PathsKeepTheirExactBytes)
{
    // A path text with a byte that is not UTF-8 (an escape of PathText.h) is stored as that
    // byte and read back as the same text; plain text paths stay UTF-8.
    const QString latin1 = PathToText("/home/u/Sch\xf6n/profil.zvp");
    const QString utf8 = QStringLiteral("/home/u/Schön/profil.zvp");
    {
        TtnlIniFile ini(path);
        ini.WritePath("MRU", "0", latin1);
        ini.WritePath("MRU", "1", utf8);
    }
    // The escaped text is stored as the bare byte, while the plain text is stored as UTF-8.
    EXPECT_TRUE(Slurp(path).contains("0=/home/u/Sch\xf6n/profil.zvp\r\n"));
    EXPECT_TRUE(Slurp(path).contains("1=/home/u/Sch\xc3\xb6n/profil.zvp\r\n"));
    const TtnlIniFile ini(path);
    EXPECT_EQ(ini.ReadPath("MRU", "0", QString()), latin1);
    EXPECT_EQ(ini.ReadPath("MRU", "1", QString()), utf8);
    // A missing key gives the default, as for ReadString.
    EXPECT_EQ(ini.ReadPath("MRU", "2", QStringLiteral("def")), QStringLiteral("def"));
}
