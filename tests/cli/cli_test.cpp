// The headless front end as a user calls it: the built zolvfind-cli on a temporary tree.
#include "cli/CliOptions.h"
#include "preview/FoundLines.h"
#include "settings/Profile.h"
#include "support/SpawnProgram.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QString err;
    QByteArray errBytes;
};

// The built program with arguments passed as their exact bytes.
CliResult RunCliBytes(const QList<QByteArray> &args)
{
    QList<QByteArray> all{QByteArray(ZOLV_CLI_PATH)};
    all += args;
    const TSpawnResult spawned = SpawnProgram(all);
    CliResult r;
    r.exitCode = spawned.exitCode;
    r.out = spawned.out;
    r.errBytes = spawned.err;
    r.err = QString::fromUtf8(spawned.err);
    return r;
}

// Arguments as text, in the file name encoding the program itself decodes them with.
CliResult RunCli(const QStringList &args)
{
    QList<QByteArray> bytes;
    for (const QString &a : args)
        bytes << QFile::encodeName(a);
    return RunCliBytes(bytes);
}

// Output lines relative to the tree's root, in output order.
QStringList Lines(const CliResult &r, const TempTree &t, char sep = '\n')
{
    QStringList lines;
    for (const QByteArray &line : r.out.split(sep)) {
        if (!line.isEmpty())
            lines << QString::fromUtf8(line).remove(t.Root());
    }
    return lines;
}

QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.SizedFile("b.txt", 100);
        t.SizedFile("a.TXT", 2048);
        t.SizedFile("sub/c.doc", 99);
        t.SetMTime("b.txt", At(2021, 3, 30, 12, 0));
        t.SetMTime("a.TXT", At(2021, 3, 31));
        t.SetMTime("sub/c.doc", At(2021, 3, 31, 0, 0, 0, 1));
    }
    TempTree t;
};

} // namespace

TEST_F(Cli, DefaultOutputListsEveryHitBreadthFirst)
{
    const CliResult r = RunCli({t.Root()});
    EXPECT_EQ(r.exitCode, 0);
    QStringList lines = Lines(r, t);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.last(), QStringLiteral("sub/c.doc")); // the subfolder comes after the first level
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"a.TXT", "b.txt", "sub", "sub/c.doc"}));
}

TEST_F(Cli, ExitCodesAndTheMaskError)
{
    EXPECT_EQ(RunCli({"-n", "*.txt", t.Root()}).exitCode, 0);
    const CliResult none = RunCli({"-n", "*.xls", t.Root()});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.out.isEmpty());

    const CliResult bad = RunCli({"-n", "*.txt;[abc", t.Root()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("'[abc' ist eine ungültige Maske für (5)"))) << bad.err.toStdString();

    const CliResult option = RunCli({"--bogus", t.Root()});
    EXPECT_EQ(option.exitCode, 2);
    EXPECT_FALSE(option.err.isEmpty());

    // Sizes are digits only, as in the window's size fields, and within 64 bits.
    for (const char *size : {"abc", "-5", "1e3", "", "99999999999999999999"}) {
        const CliResult r = RunCli({"--size-to", size, t.Root()});
        EXPECT_EQ(r.exitCode, 2) << size;
        EXPECT_TRUE(r.err.contains(QStringLiteral("Ungültige Größe"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(Cli, SizeAndDateLimits)
{
    struct Case { QStringList args; QStringList hits; };
    const Case cases[] = {
        {{"--size-from", "100", "--size-to", "100"}, {"b.txt"}},
        {{"--size-to", "100", "--no-folders"}, {"b.txt", "sub/c.doc"}},
        {{"--date-to", "2021-03-30", "--no-folders"}, {"a.TXT", "b.txt"}},
        {{"--date-from", "2021-03-31", "--no-folders"}, {"a.TXT", "sub/c.doc"}},
        {{"--date-from", "", "--no-folders"}, {"a.TXT", "b.txt", "sub/c.doc"}},
        {{"--date-to", ""}, {}},
    };
    for (const Case &c : cases) {
        const CliResult r = RunCli(c.args + QStringList{t.Root()});
        QStringList lines = Lines(r, t);
        lines.sort();
        EXPECT_EQ(lines, c.hits) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, c.hits.isEmpty() ? 1 : 0) << c.args.join(' ').toStdString();
    }
}

TEST_F(Cli, OutputFormsAndSort)
{
    const CliResult nul = RunCli({"-0", "-n", "*.txt", t.Root()});
    EXPECT_FALSE(nul.out.contains('\n'));
    QStringList nulLines = Lines(nul, t, '\0');
    nulLines.sort();
    EXPECT_EQ(nulLines, (QStringList{"a.TXT", "b.txt"}));

    // Listed a.TXT before or after b.txt, the size sort puts the 0 KB file first.
    const CliResult sorted = RunCli({"-s", "size", "-n", "*.txt", t.Root()});
    EXPECT_EQ(Lines(sorted, t), (QStringList{"b.txt", "a.TXT"}));
    const CliResult reversed = RunCli({"-s", "size", "-r", "-n", "*.txt", t.Root()});
    EXPECT_EQ(Lines(reversed, t), (QStringList{"a.TXT", "b.txt"}));

    // -l: name, folder, size, type and date separated by tabs.
    const CliResult list = RunCli({"-l", "-s", "name", t.Root()});
    const QStringList rows = QString::fromUtf8(list.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4);
    const QStringList a = rows[0].split('\t');
    ASSERT_EQ(a.size(), 5);
    EXPECT_EQ(a[0], QStringLiteral("a.TXT"));
    EXPECT_EQ(a[1], t.Root());
    EXPECT_EQ(a[2], QStringLiteral("2 KB"));
    // The tests run in the C locale, which names no language: the texts follow German.
    EXPECT_EQ(a[4], QStringLiteral("31.03.2021")) << "a file stamped at midnight shows the date alone";
    const QStringList b = rows[1].split('\t');
    EXPECT_EQ(b[4], QStringLiteral("30.03.2021 12:00:00"));
    const QStringList sub = rows[3].split('\t');
    EXPECT_EQ(sub[0], QStringLiteral("sub"));
    EXPECT_EQ(sub[2], QString());
    EXPECT_EQ(sub[3], QStringLiteral("Dateiordner"));

    const CliResult count = RunCli({"--count", "-n", "*.txt", t.Root()});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2 Dateien gefunden \\(\\d+,\\ds\\)\\n$")).match(count.err).hasMatch())
        << count.err.toStdString();
}

TEST(CliPreview, PrintsThePreviewOfEachHitAsThePaneShowsIt)
{
    TempTree t;
    t.File("a.txt", "one\ntwo Zolv\nthree\nfour\nfive zolv zOLV\n");
    t.File("b.txt", "x\n");
    t.File("c.txt", "Stra\xc3\x9f" "e zolv \x81\n");  // 0x81: no character in UTF-8 nor in Windows-1252
    const CliResult r = RunCli({"-C", "1", "-t", "zolv", "-s", "name", "--count", t.Root()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(r.out), t.Path("a.txt") + ":\n"
                                            "     1: one\n"
                                            "     2: two Zolv\n"
                                            "     3: three\n"
                                            "     4: four\n"
                                            "     5: five zolv zOLV\n" +
                                            t.Path("c.txt") + ":\n" +
                                            QString::fromUtf8("     1: Straße zolv ") + QChar(0xFFFD) + "\n");
    EXPECT_TRUE(r.err.endsWith(QStringLiteral("\n4 Vorkommen gefunden\n"))) << r.err.toStdString();

    // Case respected: only the line with the exact spelling, no context.
    const CliResult exact = RunCli({"-C", "0", "-c", "-t", "zOLV", t.Root()});
    EXPECT_EQ(QString::fromUtf8(exact.out), t.Path("a.txt") + ":\n     5: five zolv zOLV\n");

    // Without a content text the preview stays empty, as in the window.
    const CliResult none = RunCli({"-C", "2", t.Root()});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(none.out.isEmpty());
}

TEST(CliBytes, ArgumentsAndPrintedPathsKeepTheirBytes)
{
    TempTree t;
    const QByteArray root = t.NativeRoot();
    auto touch = [&](const QByteArray &rel, const QByteArray &content = QByteArray()) {
        const int fd = ::open((root + rel).constData(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
    };
    ASSERT_EQ(::mkdir((root + "dir\xfe\x80").constData(), 0700), 0);
    touch("dir\xfe\x80/x.txt", "eins\nzolv\n");
    touch("bad\xffname");
    touch("bad\xfename");
    touch("bad\xef\xbf\xbdname"); // the replacement character itself, as UTF-8

    // A start folder that is not UTF-8 is walked as given.
    const CliResult folder = RunCliBytes({root + "dir\xfe\x80"});
    EXPECT_EQ(folder.exitCode, 0);
    EXPECT_EQ(folder.out, root + "dir\xfe\x80/x.txt\n");

    // A mask byte that is not UTF-8 fits that byte only.
    const CliResult mask = RunCliBytes({"-n", "bad\xffname", root});
    EXPECT_EQ(mask.out, root + "bad\xffname\n");
    // ... and a message quoting such a mask quotes its bytes.
    const CliResult invalid = RunCliBytes({"-n", "[\xff", root});
    EXPECT_EQ(invalid.exitCode, 2);
    EXPECT_TRUE(invalid.errBytes.contains("'[\xff' ist eine ung")) << invalid.errBytes.toHex().constData();

    // The preview's header line names the file by its bytes.
    const CliResult preview = RunCliBytes({"-C", "0", "-t", "zolv", root});
    EXPECT_EQ(preview.out, root + "dir\xfe\x80/x.txt:\n     2: zolv\n");
}

// Profiles: the window's search profiles as the front end reads and writes them.
class CliProfile : public Cli {
protected:
    QString Profile(const char *name) const { return t.Root() + QLatin1String("profile/") + QLatin1String(name); }
    void SetUp() override
    {
        Cli::SetUp();
        t.File("sub/inhalt.txt", "Der Betrag ist fällig.\n");
        t.File("sub/leer.txt", "nichts\n");
        t.Folder("profile");
    }
};

TEST_F(CliProfile, AProfileFindsWhatItsOptionsFind)
{
    const QStringList criteria = {"-n", "*.txt", "-t", "Betrag", "--size-from", "5", "--date-from", "2000-01-01"};
    const CliResult saved = RunCli(criteria + QStringList{"--save-profile", Profile("p.zvp"), t.Root()});
    EXPECT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    EXPECT_TRUE(saved.out.isEmpty()); // written, not searched

    // The same criteria the window would show: the profile as the window reads it.
    TCliOptions options;
    QString error;
    ASSERT_TRUE(ParseCliOptions(criteria + QStringList{t.Root()}, options, error));
    TSearchCriteria expected = options.criteria;
    expected.showPreview = true; // no -C: the profile keeps a new profile's preview switch
    EXPECT_EQ(LoadProfile(Profile("p.zvp")), expected);

    const CliResult byOptions = RunCli(criteria + QStringList{t.Root()});
    const CliResult byProfile = RunCli({"-p", Profile("p.zvp")});
    EXPECT_EQ(byProfile.exitCode, 0) << byProfile.err.toStdString();
    EXPECT_EQ(Lines(byProfile, t), Lines(byOptions, t));
    EXPECT_EQ(Lines(byProfile, t), QStringList{"sub/inhalt.txt"});

    // Options given besides the profile count over it, wherever they stand.
    EXPECT_EQ(Lines(RunCli({"-t", "nichts", "-p", Profile("p.zvp")}), t), QStringList{"sub/leer.txt"});
    EXPECT_EQ(RunCli({"-p", Profile("p.zvp"), "--no-subdirs"}).exitCode, 1);
    QStringList docs = Lines(RunCli({"-p", Profile("p.zvp"), "-t", "", "-n", "*.doc;*.TXT"}), t);
    docs.sort();
    EXPECT_EQ(docs, (QStringList{"a.TXT", "b.txt", "sub/c.doc", "sub/inhalt.txt", "sub/leer.txt"}));
}

TEST_F(CliProfile, SaveThenOpenRoundTripsWithOtherOptionsOnTop)
{
    ASSERT_EQ(RunCli({"-e", "utf16be", "-c", "-C", "3", "--size-to", "99", "--save-profile", Profile("a.zvp")}).exitCode,
              0);
    // Read, changed by an option, written again: the rest comes through unchanged.
    ASSERT_EQ(RunCli({"-p", Profile("a.zvp"), "-n", "*.doc", "--save-profile", Profile("b.zvp"), t.Root()}).exitCode,
              0);
    const TSearchCriteria a = LoadProfile(Profile("a.zvp"));
    const TSearchCriteria b = LoadProfile(Profile("b.zvp"));
    EXPECT_EQ(a.encodingIndex, 4);
    EXPECT_TRUE(a.caseSensitive && a.sizeToOn && a.showPreview);
    EXPECT_EQ(a.countSurroundingLines, 3);
    EXPECT_TRUE(a.path.isEmpty() && a.fileNames.isEmpty());
    TSearchCriteria expected = a;
    expected.fileNames = QStringLiteral("*.doc");
    expected.path = t.Root();
    EXPECT_EQ(b, expected);
    // Writing the same again gives the same bytes.
    ASSERT_EQ(RunCli({"-p", Profile("b.zvp"), "--save-profile", Profile("c.zvp")}).exitCode, 0);
    QFile fb(Profile("b.zvp")), fc(Profile("c.zvp"));
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly) && fc.open(QIODevice::ReadOnly));
    EXPECT_EQ(fb.readAll(), fc.readAll());
}

TEST_F(CliProfile, MissingOrBrokenProfiles)
{
    for (const QString &missing : {Profile("fehlt.zvp"), t.Root() + QLatin1String("sub")}) {
        const CliResult r = RunCli({"-p", missing, t.Root()});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QStringLiteral("Die Profildatei \"%1\" wurde nicht gefunden.").arg(missing)))
            << r.err.toStdString();
    }
    // Garbage opens as cleared criteria, and reading it changes nothing on disk.
    QByteArray garbage = "[Profile]\r\nCbxEncoding=x\r\nEdtCountSurroundingLines=-4\r\nEdtSizeTo=9z\r\n";
    for (int i = 0; i < 2000; ++i)
        garbage.append(char((i * 131) & 0xff));
    const QString path = t.File("profile/kaputt.zvp", garbage);
    const CliResult r = RunCli({"-p", path, t.Root()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Lines(r, t).size(), 8); // every entry of the tree: no limit came from the garbage
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);

    // A profile that cannot be written: the write error, and nothing searched.
    const CliResult refused = RunCli({"-n", "*.txt", "--save-profile", t.Root() + QLatin1String("sub")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("kann nicht geschrieben werden"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty());
}

// The legacy page of "ANSI" comes from the window's settings file, so both front ends read
// an old file alike.
TEST_F(Cli, AnsiCodePageOfTheWindowsSettings)
{
    t.File("alt.txt", "Gr\xfc\xdf"
                      "e aus Windows\r\n"); // Windows-1252
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1String("/Tarnel/Zolvane/");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile settings(folder + QLatin1String("zolvfind.ini"));
    auto found = [&](const char *page) {
        settings.open(QIODevice::WriteOnly | QIODevice::Truncate);
        settings.write(QByteArray("[Options]\r\nAnsiCodePage=") + page + "\r\n");
        settings.close();
        return Lines(RunCli({"-t", "Grüße", t.Root()}), t);
    };
    EXPECT_EQ(found("1252"), QStringList{"alt.txt"});
    EXPECT_TRUE(found("65001").isEmpty()); // UTF-8 only
    settings.remove();
}

// Patterns from the command line: a regular expression, names left out, each file's own
// encoding; a pattern that does not compile is an error before anything is searched.
TEST(CliPatterns, RegexExclusionAndAutomaticEncoding)
{
    TempTree t;
    t.File("log.txt", "Fehler: 42\n");
    t.File("old.bak", "Fehler: 7\n");
    t.File(".git/x.txt", "Fehler: 1\n");
    t.File("wide.txt", QByteArray("\xFF\xFE" "F\0e\0h\0l\0e\0r\0:\0 \0" "9\0", 20));
    const CliResult found = RunCli({"--regex", "-t", "^fehler: [0-9]+$", "-X", ".git;*.bak", "-e", "auto", t.Root()});
    EXPECT_EQ(found.exitCode, 0) << found.err.toStdString();
    QStringList lines = Lines(found, t);
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"log.txt", "wide.txt"}));

    const CliResult bad = RunCli({"--regex", "-t", "Fehler: (\\d+", t.Root()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.contains(QStringLiteral(
        "Der reguläre Ausdruck 'Fehler: (\\d+' ist ungültig: fehlende schließende Klammer ) (Position 13)")))
        << bad.err.toStdString();
}

// --json: every line of the output one object that a real JSON parser reads, for names that
// need escaping, are not UTF-8 or lie outside the Basic Multilingual Plane.
namespace {
QList<QJsonObject> JsonRecords(const QByteArray &out)
{
    QList<QJsonObject> records;
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.constData();
        EXPECT_TRUE(doc.isObject()) << line.constData();
        records << doc.object();
    }
    return records;
}

QByteArray ExactBytes(const QJsonObject &o, const char *key)
{
    const QString base64 = o.value(QLatin1String(key) + QLatin1String("_base64")).toString();
    return base64.isNull() ? o.value(QLatin1String(key)).toString().toUtf8() : QByteArray::fromBase64(base64.toLatin1());
}
} // namespace

TEST(CliJson, EveryLineIsAnObjectAndEveryPathItsBytes)
{
    TempTree t;
    const QByteArray root = t.NativeRoot();
    const QList<QByteArray> names{"quote\"d.txt", "back\\slash.txt", "ctl\x01\x1f\t\nx.txt", "caf\xe9.txt",
                                  "emoji \xf0\x9f\x98\x80.txt"};
    ASSERT_EQ(::mkdir((root + "sub").constData(), 0700), 0);
    for (const QByteArray &name : names) {
        const int fd = ::open((root + "sub/" + name).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << name.constData();
        ASSERT_EQ(::write(fd, "eins\nzwei zolv Zolv\n", 20), 20);
        ::close(fd);
    }
    t.SetMTime("sub/quote\"d.txt", QDateTime(QDate(2021, 3, 30), QTime(14, 0, 0, 250), Qt::LocalTime));

    const CliResult r = RunCliBytes({"--json", "-s", "name", root + ";" + root + "sub"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QJsonObject> records = JsonRecords(r.out);
    ASSERT_EQ(records.size(), 2 + 6 + 5 + 1); // two starts, the folder and its files twice, the summary
    EXPECT_EQ(records[0].value("type").toString(), "begin");
    EXPECT_EQ(records[0].value("folder").toString(), t.Root());
    EXPECT_EQ(records[1].value("folder").toString(), t.Root() + "sub/");

    QList<QByteArray> listed;
    for (const QJsonObject &hit : records.mid(2, 11)) {
        EXPECT_EQ(hit.value("type").toString(), "hit");
        const QByteArray path = ExactBytes(hit, "path");
        EXPECT_EQ(path, ExactBytes(hit, "folder") + ExactBytes(hit, "name"));
        EXPECT_TRUE(hit.value("path").toString().toUtf8().isValidUtf8());
        EXPECT_FALSE(hit.value("type_text").toString().isEmpty());
        if (ExactBytes(hit, "name") == "sub") {
            EXPECT_EQ(hit.value("kind").toString(), "folder");
            EXPECT_TRUE(hit.value("size").isNull());
        } else {
            EXPECT_EQ(hit.value("kind").toString(), "file");
            EXPECT_EQ(hit.value("size").toInteger(-1), 20);
        }
        listed << path;
    }
    // Sorted by name as the list sorts, each file under both starts.
    for (const QByteArray &name : names)
        EXPECT_EQ(listed.count(root + "sub/" + name), 2) << name.constData();
    EXPECT_EQ(listed.count(root + "sub"), 1);

    // The file that is not UTF-8: readable text beside its exact bytes.
    for (const QJsonObject &hit : records) {
        if (hit.value("name_base64").isUndefined())
            continue;
        EXPECT_EQ(QByteArray::fromBase64(hit.value("name_base64").toString().toLatin1()), "caf\xe9.txt");
        EXPECT_EQ(hit.value("name").toString(), QStringLiteral("caf\uFFFD.txt"));
        EXPECT_EQ(hit.value("type").toString(), "hit");
    }
    const QJsonObject quoted = *std::find_if(records.begin(), records.end(), [](const QJsonObject &o) {
        return o.value("name").toString() == QStringLiteral("quote\"d.txt");
    });
    EXPECT_EQ(QDateTime::fromString(quoted.value("mtime").toString(), Qt::ISODateWithMs),
              QDateTime(QDate(2021, 3, 30), QTime(14, 0, 0, 250), Qt::LocalTime));
    const QString mtime = quoted.value("mtime").toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("([+-]\\d\\d:\\d\\d|Z)$")).match(mtime).hasMatch())
        << "local time with its offset: " << mtime.toStdString();

    const QJsonObject summary = records.last();
    EXPECT_EQ(summary.value("type").toString(), "summary");
    EXPECT_EQ(summary.value("hits").toInteger(), 11);
    EXPECT_EQ(summary.value("cancelled").toBool(true), false);
    EXPECT_GE(summary.value("seconds").toDouble(-1), 0);
}

TEST(CliJson, FoundLinesCarryTheirNumbersAndTheByteRangesOfEachOccurrence)
{
    TempTree t;
    t.File("a.txt", "eins\nGrüße zolv und ZOLV\ndrei\nvier\nzolv\n");
    t.File("b\"c.txt", "nichts\n");
    // A line longer than the preview keeps: its beginning, marked as shortened.
    t.File("lang.txt", "zolv " + QByteArray(maxFoundLineBytes, 'x') + " zolv\n");
    const CliResult r = RunCli({"--json", "-t", "zolv", "-C", "1", "-s", "name", t.Root()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QJsonObject> records = JsonRecords(r.out);
    QList<QJsonObject> lines;
    for (const QJsonObject &o : records)
        if (o.value("type").toString() == "line" && o.value("path").toString() == t.Path("a.txt"))
            lines << o;
    // Lines 1 to 5: 1 and 3 before and after the found line 2, 4 before the found line 5.
    ASSERT_EQ(lines.size(), 5);
    const bool context[] = {true, false, true, true, false};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].value("path").toString(), t.Path("a.txt"));
        EXPECT_EQ(lines[i].value("line_number").toInteger(), i + 1);
        EXPECT_EQ(lines[i].value("context").toBool(), context[i]) << i;
    }
    EXPECT_EQ(lines[1].value("text").toString(), QStringLiteral("Grüße zolv und ZOLV"));
    // Each range cuts the occurrence out of the UTF-8 of the text: "ü" and "ß" take two bytes.
    const QByteArray text = lines[1].value("text").toString().toUtf8();
    const QJsonArray ranges = lines[1].value("ranges").toArray();
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0].toArray(), (QJsonArray{8, 12}));
    for (const QJsonValue &range : ranges) {
        const qsizetype from = range.toArray()[0].toInteger(), to = range.toArray()[1].toInteger();
        EXPECT_EQ(text.mid(from, to - from).toLower(), "zolv");
    }
    EXPECT_TRUE(lines[0].value("ranges").toArray().isEmpty());
    EXPECT_FALSE(lines[1].contains("shortened"));

    const QJsonObject longLine = records[records.size() - 2];
    EXPECT_EQ(longLine.value("path").toString(), t.Path("lang.txt"));
    EXPECT_TRUE(longLine.value("shortened").toBool());
    EXPECT_EQ(longLine.value("text").toString().size(), maxFoundLineBytes);
    EXPECT_EQ(longLine.value("ranges").toArray(), (QJsonArray{QJsonArray{0, 4}}));

    const QJsonObject summary = records.last();
    EXPECT_EQ(summary.value("lines").toInteger(), 6);
    EXPECT_EQ(summary.value("occurrences").toInteger(), 4);
    // The hits come first, before any line; the file without the text is no hit.
    EXPECT_EQ(records[1].value("type").toString(), "hit");
    EXPECT_EQ(records[1].value("name").toString(), "a.txt");
    EXPECT_EQ(records[2].value("name").toString(), "lang.txt");
    EXPECT_EQ(records[3].value("type").toString(), "line");
    EXPECT_EQ(summary.value("hits").toInteger(), 2);
}

TEST(CliJson, FoundLinesOfAPatternCarryTheRangesOfItsMatches)
{
    TempTree t;
    t.File("a.txt", "x\nFehler 42 und Fehler 7\n");
    const CliResult r = RunCli({"--json", "--regex", "-t", "fehler [0-9]+", "-C", "1", t.Root()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QJsonObject> records = JsonRecords(r.out);
    const auto line = std::find_if(records.begin(), records.end(), [](const QJsonObject &o) {
        return o.value("type").toString() == "line" && !o.value("context").toBool();
    });
    ASSERT_NE(line, records.end());
    EXPECT_EQ(line->value("line_number").toInteger(), 2);
    EXPECT_EQ(line->value("ranges").toArray(), (QJsonArray{QJsonArray{0, 9}, QJsonArray{14, 22}}));
    EXPECT_EQ(records.last().value("occurrences").toInteger(), 2);
}

TEST_F(Cli, AProfileOver64MBIsNamedTooLarge)
{
    // Read as empty, it would have searched with cleared criteria and found nothing.
    const QString big = t.File("big.zvp", "[Profile]\r\nCbxPath=" + QFile::encodeName(t.Root()) + "\r\n");
    ASSERT_EQ(::truncate(QFile::encodeName(big).constData(), 64 * 1024 * 1024 + 1), 0);
    const CliResult r = RunCli({"-p", big});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("\"%1\" ist zu groß").arg(big))) << r.err.toStdString();
}

// Start paths as grep and rg take them: a file is searched, what cannot be listed is named
// on standard error, and an error on the way makes the exit code 2 even with hits.
TEST(CliStartPaths, FilesAreSearchedAndMissingFoldersNamed)
{
    TempTree t;
    t.File("notes.txt", "Straße\n");
    t.File("sub/a.txt", "Straße\n");
    const CliResult file = RunCli({"-t", "Straße", t.Path("notes.txt")});
    EXPECT_EQ(file.exitCode, 0) << file.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(file.out), t.Path("notes.txt") + "\n");
    EXPECT_TRUE(file.err.isEmpty());

    // A bare name is printed as given, as grep prints it.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(t.Root()));
    const CliResult bare = RunCli({"-t", "Straße", "notes.txt"});
    QDir::setCurrent(before);
    EXPECT_EQ(bare.out, "notes.txt\n");

    const QString missing = t.Path("fehlt");
    const CliResult mixed = RunCli({"-n", "*.txt", missing + ";" + t.Path("sub")});
    EXPECT_EQ(mixed.exitCode, 2);
    EXPECT_EQ(QString::fromUtf8(mixed.out), t.Path("sub/a.txt") + "\n");
    EXPECT_TRUE(mixed.err.contains(QStringLiteral("Ordner nicht gefunden: ") + missing)) << mixed.err.toStdString();

    const CliResult json = RunCli({"--json", missing + ";" + t.Path("sub")});
    EXPECT_EQ(json.exitCode, 2);
    EXPECT_TRUE(json.err.contains(QStringLiteral("Ordner nicht gefunden: ") + missing));
    const QList<QJsonObject> records = JsonRecords(json.out);
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(records.last().value("errors").toInteger(), 1);
    EXPECT_EQ(records.last().value("hits").toInteger(), 1);
    EXPECT_EQ(records.last().value("skipped").toInteger(), 1);

    // --skipped lists what was not searched after the hits: path, tab, reason; in JSON one
    // record each before the summary.
    const CliResult listed = RunCli({"-n", "*.txt", "--skipped", missing + ";" + t.Path("sub")});
    EXPECT_EQ(QString::fromUtf8(listed.out),
              t.Path("sub/a.txt") + "\n" + missing + QStringLiteral("\tOrdner nicht gefunden\n"));
    const QList<QJsonObject> withList = JsonRecords(RunCli({"--json", "--skipped", missing + ";" + t.Path("sub")}).out);
    ASSERT_GE(withList.size(), 2);
    const QJsonObject skipped = withList[withList.size() - 2];
    EXPECT_EQ(skipped.value("type").toString(), "skipped");
    EXPECT_EQ(skipped.value("path").toString(), missing);
    EXPECT_EQ(skipped.value("reason").toString(), QStringLiteral("Ordner nicht gefunden"));

    for (const char *empty : {"", ";"}) {
        const CliResult nothing = RunCli({QString::fromLatin1(empty)});
        EXPECT_EQ(nothing.exitCode, 2) << empty;
        EXPECT_TRUE(nothing.err.contains(QStringLiteral("Kein Verzeichnis angegeben."))) << nothing.err.toStdString();
    }
}

namespace {
// The program run by a user who is not root (nobody, when the test runs as root): root reads
// every folder, so only another user meets a locked one.
CliResult RunCliAsUser(const QList<QByteArray> &args)
{
    int out[2], err[2];
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(127);
        std::vector<char *> argv{const_cast<char *>(ZOLV_CLI_PATH)};
        for (const QByteArray &a : args)
            argv.push_back(const_cast<char *>(a.constData()));
        argv.push_back(nullptr);
        ::execv(ZOLV_CLI_PATH, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    CliResult r;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        r.out.append(buffer, n);
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
        r.errBytes.append(buffer, n);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = QString::fromUtf8(r.errBytes);
    return r;
}
} // namespace

TEST(CliStartPaths, AnUnreadableSubfolderIsNamedAndTheWalkGoesOn)
{
    TempTree t;
    t.File("locked/secret.txt");
    t.File("open/visible.txt");
    ::chmod(t.NativeRoot().constData(), 0755);
    ::chmod(QFile::encodeName(t.Path("open")).constData(), 0755);
    ::chmod(QFile::encodeName(t.Path("open/visible.txt")).constData(), 0644);
    ::chmod(QFile::encodeName(t.Path("locked")).constData(), 0);
    // The temporary folder above the tree must let the other user through.
    struct stat st {};
    QByteArray parent = t.NativeRoot();
    parent.chop(1);
    parent = parent.left(parent.lastIndexOf('/'));
    if (::stat(parent.constData(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
        GTEST_SKIP() << "the folder above the tree is closed to other users";
    for (const char *threads : {"1", "3"}) {
        const CliResult r = RunCliAsUser({"-j", threads, "--no-folders", t.NativeRoot()});
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(r.out), t.Path("open/visible.txt") + "\n");
        EXPECT_TRUE(r.err.contains(QStringLiteral("Keine Berechtigung: ") + t.Path("locked"))) << r.err.toStdString();
    }
    ::chmod(QFile::encodeName(t.Path("locked")).constData(), 0700);
}

TEST(CliVersion, NameAndVersionOnOneLine)
{
    const CliResult r = RunCli({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^zolvfind-cli \\(Tarnel Zolvane\\) \\d+\\.\\d+[^\\n]*\\n$"))
                    .match(QString::fromUtf8(r.out))
                    .hasMatch())
        << r.out.constData();
    EXPECT_TRUE(RunCli({"--help"}).out.contains("--version"));
}

// A line the pattern gives up on is reported with its place, and the run ends with 2; another
// file's hit is still listed.
TEST(CliPatterns, LimitsAreReportedAsLimits)
{
    TempTree t;
    t.File("hard.txt", "x\n" + QByteArray(40, 'a') + "b NEEDLE\n");
    t.File("easy.txt", "NEEDLE\n");
    const CliResult r = RunCli({"--regex", "-t", "(a+)+$|NEEDLE", "--no-folders", t.Root()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(QString::fromUtf8(r.out), t.Path("easy.txt") + "\n");
    EXPECT_TRUE(r.err.contains(QStringLiteral("zu aufwendig: ") + t.Path("hard.txt") + QStringLiteral(", Zeile 2")))
        << r.err.toStdString();

    // 20,000 words compile and find (as one argument, so four letters each: the system takes
    // 128 KiB an argument); a pattern that does not compile is quoted by its start.
    QStringList words;
    for (int i = 0; i < 20000; ++i) {
        const int n = i * 7919 % (26 * 26 * 26 * 26);
        const char word[] = {char('a' + n / 17576), char('a' + n / 676 % 26), char('a' + n / 26 % 26), char('a' + n % 26)};
        words << QString::fromLatin1(word, 4);
    }
    t.File("words.txt", "1 " + words.last().toLatin1() + " 2\n");
    const CliResult many = RunCli({"--regex", "-c", "-t", words.join('|'), "-n", "words.txt", t.Root()});
    EXPECT_EQ(many.exitCode, 0) << many.err.left(300).toStdString();
    EXPECT_EQ(QString::fromUtf8(many.out), t.Path("words.txt") + "\n");
    const CliResult bad = RunCli({"--regex", "-t", "(" + words.join('|'), t.Root()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_LT(bad.err.size(), 300) << bad.err.left(300).toStdString();
    EXPECT_TRUE(bad.err.contains("'(" + words.join('|').left(40))) << bad.err.left(300).toStdString();
    EXPECT_TRUE(bad.err.contains(QChar(0x2026)));
}

namespace {
// The program with its standard output on a pseudo-terminal, as a user at a terminal runs it.
QByteArray RunCliOnTerminal(const QList<QByteArray> &args)
{
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // No translation of the line ends by the terminal, so the bytes compare as written.
        struct termios mode {};
        ::tcgetattr(1, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(1, TCSANOW, &mode);
        std::vector<char *> argv{const_cast<char *>(ZOLV_CLI_PATH)};
        for (const QByteArray &a : args)
            argv.push_back(const_cast<char *>(a.constData()));
        argv.push_back(nullptr);
        ::execv(ZOLV_CLI_PATH, argv.data());
        ::_exit(127);
    }
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}
} // namespace

// Names with control characters reach a terminal quoted as ls quotes them; a pipe, -0 and
// --json keep their bytes.
TEST(CliTerminal, ControlCharactersInNamesAreQuotedOnATerminal)
{
    TempTree t;
    const QByteArray root = t.NativeRoot();
    const QByteArray name = "evil\x1b]0;pwned\x07.txt";
    const int fd = ::open((root + name).constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    t.File("plain name.txt");
    const QByteArray quoted = "'" + root + "evil'$'\\033'']0;pwned'$'\\a''.txt'";
    QList<QByteArray> shown = RunCliOnTerminal({"-s", "name", root}).split('\n');
    EXPECT_EQ(shown, (QList<QByteArray>{quoted, root + "plain name.txt", ""}));
    const QByteArray list = RunCliOnTerminal({"-l", "-n", "evil*", root});
    EXPECT_TRUE(list.startsWith("'evil'$'\\033'']0;pwned'$'\\a''.txt'\t" + root + "\t")) << list.constData();
    EXPECT_EQ(RunCliOnTerminal({"-0", "-n", "evil*", root}), root + name + '\0');

    EXPECT_EQ(RunCliBytes({"-n", "evil*", root}).out, root + name + "\n");
    const QList<QJsonObject> json = JsonRecords(RunCliOnTerminal({"--json", "-n", "evil*", root}));
    ASSERT_EQ(json.size(), 3);
    EXPECT_EQ(json[1].value("name").toString().toUtf8(), name);
}
