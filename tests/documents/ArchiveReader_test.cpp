#include "documents/ArchiveReader.h"
#include "documents/DocumentFixtures.h"
#include "documents/DocumentSearch.h"
#include "documents/EntryLocation.h"
#include "documents/MemberPath.h"
#include "documents/MemberStream.h"

#include "content/StreamSearch.h"
#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include <fcntl.h>

namespace {

struct TSeen {
    QByteArray path; // folder + name, relative to the tree's root
    qint64 size;
    QByteArray data;
};

// Walks the archive at rel and reads every member whole (archives inside are opened, not read).
std::vector<TSeen> Walk(const TempTree &t, const QString &rel, const TDocumentLimits &limits = {})
{
    const QByteArray path = QFile::encodeName(t.Path(rel));
    std::vector<TSeen> seen;
    WalkArchiveMembers(DocumentKindOfName(path), AT_FDCWD, path.constData(), path, 1234000, limits,
                       [&](const TMemberEntry &m) {
                           QByteArray data;
                           if (!IsArchiveKind(m.kind))
                               m.reader->ReadAll(data, 1 << 20);
                           seen.push_back({(m.folder + m.name).mid(t.NativeRoot().size()), m.size, data});
                           return true;
                       });
    return seen;
}

const TFixtureMembers sample{
    {"readme.txt", "Kunde M\xC3\xBCller\n"},
    {"docs/sub/bericht.txt", QByteArray(70000, 'a') + "Zielwort"},
    {"./docs/leer.txt", ""},
};

struct TFormatCase {
    const char *file;
    const char *format;
    const char *filter;
};

// Shown in the test's listing (and in the name CTest gives it) as its file.
void PrintTo(const TFormatCase &c, std::ostream *os) { *os << c.file; }

class ArchiveFormats : public testing::TestWithParam<TFormatCase> {};

// Every archive format and compression gives the same members, with their folders in the
// member notation and their data unchanged.
TEST_P(ArchiveFormats, MembersWithFoldersAndData)
{
    TempTree t;
    const TFormatCase c = GetParam();
    t.File(c.file, MakeArchive(c.format, c.filter, sample));
    const auto seen = Walk(t, c.file);
    ASSERT_EQ(seen.size(), 3u);
    const QByteArray a = QByteArray(c.file) + "//";
    EXPECT_EQ(seen[0].path, a + "readme.txt");
    EXPECT_EQ(seen[0].data, sample[0].second);
    EXPECT_EQ(seen[1].path, a + "docs/sub/bericht.txt");
    EXPECT_EQ(seen[1].data, sample[1].second);
    EXPECT_EQ(seen[1].size, sample[1].second.size());
    EXPECT_EQ(seen[2].path, a + "docs/leer.txt");
    EXPECT_EQ(seen[2].data, "");
}

INSTANTIATE_TEST_SUITE_P(All, ArchiveFormats,
                         testing::Values(TFormatCase{"a.zip", "zip", ""}, TFormatCase{"a.7z", "7zip", ""},
                                         TFormatCase{"a.tar", "ustar", ""}, TFormatCase{"a.cpio", "cpio", ""},
                                         TFormatCase{"a.tar.gz", "pax", "gzip"}, TFormatCase{"a.tgz", "ustar", "gzip"},
                                         TFormatCase{"a.tar.bz2", "ustar", "bzip2"},
                                         TFormatCase{"a.tar.xz", "ustar", "xz"},
                                         TFormatCase{"a.tar.zst", "ustar", "zstd"},
                                         TFormatCase{"A.ZIP", "zip", ""}),
                         // Named by the file, so that the test keeps its name from build to build.
                         [](const testing::TestParamInfo<TFormatCase> &info) {
                             std::string name = info.param.file;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Members passed over in a compressed stream are unpacked on the way (counted against the
// limits) without harm to the packed input still to come: the last member reads whole.
TEST(ArchiveReader, MembersPassedOverInAStreamLeaveTheRestIntact)
{
    TempTree t;
    TFixtureMembers members;
    for (int m = 0; m < 4; ++m) {
        QByteArray data(300000, '\0');
        for (auto &c : data)
            c = char('a' + QRandomGenerator::global()->bounded(20));
        members.push_back({QByteArray::number(m) + ".txt", data});
    }
    t.File("gross.tar.gz", MakeArchive("ustar", "gzip", members));
    const QByteArray path = QFile::encodeName(t.Path("gross.tar.gz"));
    TLogCapture log;
    QByteArray last;
    WalkArchiveMembers(TDocumentKind::Archive, AT_FDCWD, path.constData(), path, 0, {}, [&](const TMemberEntry &m) {
        if (m.name == "3.txt")
            m.reader->ReadAll(last, 1 << 20);
        return true;
    });
    EXPECT_EQ(last, members[3].second);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

// A compressed file is one member named after it without the suffix, with the file's time.
TEST(ArchiveReader, CompressedFileIsOneMember)
{
    for (const char *filter : {"gzip", "bzip2", "xz", "zstd"}) {
        TempTree t;
        const QByteArray suffix = QByteArray(filter) == "gzip" ? ".gz" : QByteArray(filter) == "bzip2" ? ".bz2"
                                  : QByteArray(filter) == "xz"   ? ".xz" : ".zst";
        const QString name = QString::fromUtf8("b\xC3\xA4r.log" + suffix);
        t.File(name, MakeArchive("raw", filter, {{"data", "Zeile 1\nZielwort\n"}}));
        const auto seen = Walk(t, name);
        ASSERT_EQ(seen.size(), 1u) << filter;
        EXPECT_EQ(seen[0].path, QString(name + "//b\u00e4r.log").toUtf8()) << filter;
        EXPECT_EQ(seen[0].data, "Zeile 1\nZielwort\n") << filter;
    }
}

// An archive inside an archive is read from the outer member's stream; its members come after
// it, named through both archives.
TEST(ArchiveReader, NestedArchivesAreOpened)
{
    TempTree t;
    const QByteArray inner = MakeArchive("ustar", "gzip", {{"tief/innen.txt", "Zielwort"}});
    const QByteArray middle = MakeZip({{"x/innen.tar.gz", inner}, {"c.txt.gz", MakeArchive("raw", "gzip", {{"d", "gz"}})}});
    t.File("aussen.7z", MakeArchive("7zip", "", {{"mitte.zip", middle}, {"z.txt", "zuletzt"}}));
    const auto seen = Walk(t, "aussen.7z");
    std::vector<QByteArray> paths;
    for (const auto &s : seen)
        paths.push_back(s.path);
    EXPECT_EQ(paths, (std::vector<QByteArray>{"aussen.7z//mitte.zip", "aussen.7z//mitte.zip//x/innen.tar.gz",
                                              "aussen.7z//mitte.zip//x/innen.tar.gz//tief/innen.txt",
                                              "aussen.7z//mitte.zip//c.txt.gz", "aussen.7z//mitte.zip//c.txt.gz//c.txt",
                                              "aussen.7z//z.txt"}));
    EXPECT_EQ(seen[2].data, "Zielwort");
    EXPECT_EQ(seen[4].data, "gz");
    EXPECT_EQ(seen[5].data, "zuletzt");
}

// Each limit skips what goes over it with one log line naming it and its reason; the walk
// goes on with what the limit leaves.
TEST(ArchiveReader, LimitsSkipWithReason)
{
    TempTree t;
    t.File("viele.zip", MakeZip({{"1", "a"}, {"2", QByteArray(5000, 'b')}, {"3", "c"}, {"4", "d"}}));
    t.File("tief.zip", MakeZip({{"in.zip", MakeZip({{"in2.zip", MakeZip({{"x.txt", "x"}})}})}}));
    {
        TLogCapture log;
        TDocumentLimits limits;
        limits.memberBytes = 1000;
        const auto seen = Walk(t, "viele.zip", limits);
        ASSERT_EQ(seen.size(), 4u); // the member over its limit is still an entry, its data cut
        EXPECT_EQ(seen[1].data.size(), 1000);
        EXPECT_EQ(seen[3].data, "d");
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].contains("viele.zip//2 übersprungen: größer als 1.000 Bytes")) << log.lines[0].toStdString();
    }
    {
        TLogCapture log;
        TDocumentLimits limits;
        limits.members = 2;
        EXPECT_EQ(Walk(t, "viele.zip", limits).size(), 2u);
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].contains("viele.zip übersprungen: mehr als 2 Einträge")) << log.lines[0].toStdString();
    }
    {
        TLogCapture log;
        TDocumentLimits limits;
        limits.depth = 2;
        EXPECT_EQ(Walk(t, "tief.zip", limits).size(), 2u); // in.zip and in.zip//in2.zip, not x.txt
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].contains("tief.zip//in.zip//in2.zip übersprungen: mehr als 2 Archive ineinander"))
            << log.lines[0].toStdString();
    }
    {
        TLogCapture log;
        TDocumentLimits limits;
        limits.archiveBytes = 3000;
        Walk(t, "viele.zip", limits);
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].contains("viele.zip übersprungen: mehr als 3.000 Bytes entpackt")) << log.lines[0].toStdString();
    }
}

// A nested ZIP bomb (petabytes unpacked, a few hundred kilobytes on disk) ends at the ratio
// limit after a few megabytes, with one log line, whatever the member limits.
TEST(ArchiveReader, NestedZipBombStopsAtTheRatio)
{
    TempTree t;
    const QByteArray bomb = MakeZipBomb(6, qint64(1) << 30);
    ASSERT_LT(bomb.size(), 4 << 20);
    t.File("bombe.zip", bomb);
    TLogCapture log;
    TDocumentLimits limits;
    limits.depth = 10;
    qint64 members = 0, bytes = 0;
    const QByteArray path = QFile::encodeName(t.Path("bombe.zip"));
    WalkArchiveMembers(TDocumentKind::Archive, AT_FDCWD, path.constData(), path, 0, limits,
                       [&](const TMemberEntry &m) {
                           ++members;
                           if (!IsArchiveKind(m.kind)) {
                               char buf[65536];
                               for (qint64 n; (n = m.reader->Read(buf, sizeof buf)) > 0;)
                                   bytes += n;
                           }
                           return true;
                       });
    EXPECT_LT(members, 20);
    EXPECT_LT(bytes, qint64(64) << 20);
    const QStringList skipped = log.Matching("übersprungen: entpackt mehr als das 200fache");
    ASSERT_EQ(skipped.size(), 1) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(skipped[0].contains("bombe.zip")) << skipped[0].toStdString();
}

// A damaged archive gives the members before the damage and one log line.
TEST(ArchiveReader, TruncatedArchivesGiveOneLogLine)
{
    TempTree t;
    QByteArray random(300000, '\0');
    for (auto &c : random)
        c = char(QRandomGenerator::global()->generate());
    const QByteArray tgz = MakeArchive("ustar", "gzip", {{"a.txt", "erstes"}, {"b.bin", random}, {"c.txt", "c"}});
    t.File("kurz.tar.gz", tgz.left(tgz.size() / 2));
    const QByteArray zip = MakeZip({{"a.txt", "erstes"}, {"b.bin", random}});
    t.File("kurz.zip", zip.left(zip.size() / 2));
    t.File("kein.7z", "7z\xBC\xAF\x27\x1C kaputt");
    for (const char *name : {"kurz.tar.gz", "kurz.zip", "kein.7z"}) {
        TLogCapture log;
        const auto seen = Walk(t, name);
        if (QByteArray(name) == "kurz.tar.gz") {
            ASSERT_GE(seen.size(), 1u);
            EXPECT_EQ(seen[0].data, "erstes");
        }
        ASSERT_EQ(log.lines.size(), 1) << name << log.lines.join('\n').toStdString();
        EXPECT_TRUE(log.lines[0].contains(QString(name) + " übersprungen: ") ||
                    log.lines[0].contains(QString(name) + "//b.bin übersprungen: "))
            << log.lines[0].toStdString();
    }
}

// A member named with "../" stays a member of its archive in the notation; a location shows
// as the notation, level by level.
TEST(MemberPath, NotationAndCleaning)
{
    EXPECT_EQ(CleanMemberName("./a//b/"), "a/b");
    EXPECT_EQ(CleanMemberName("/abs/x"), "abs/x");
    EXPECT_EQ(CleanMemberName("../../etc/passwd"), "../../etc/passwd");
    EXPECT_EQ(CleanMemberName("./"), "");
    const QByteArray p = MemberPath(MemberPath("/h/a.zip", "in/b.tar"), "c.txt");
    EXPECT_EQ(p, "/h/a.zip//in/b.tar//c.txt");
    const TEntryLocation nested{"/h/", "a.zip", {{"in/b.tar", 3}, {"c.txt", 0}}};
    EXPECT_EQ(nested.ShownPath(), p);
    EXPECT_EQ(nested.ShownFolder(), "/h/a.zip//in/b.tar//");
    EXPECT_EQ(nested.ShownName(), "c.txt");
    EXPECT_EQ(nested.DiskPath(), "/h/a.zip");
    const TEntryLocation typed{"/h/dir//sub/", "x.txt", {}};
    EXPECT_EQ(typed.ShownPath(), "/h/dir//sub/x.txt");
    EXPECT_FALSE(typed.IsMember());
    QByteArray folder, name;
    SplitMemberFolder("/h/a.zip//c.txt", folder, name);
    EXPECT_EQ(folder, "/h/a.zip//");
    EXPECT_EQ(name, "c.txt");
}

TEST(DocumentKind, ByName)
{
    const std::vector<std::pair<const char *, TDocumentKind>> cases{
        {"a.zip", TDocumentKind::Archive},  {"a.TAR.GZ", TDocumentKind::Archive}, {"a.tgz", TDocumentKind::Archive},
        {"a.tar.zst", TDocumentKind::Archive}, {"a.gz", TDocumentKind::Compressed}, {"a.txt.xz", TDocumentKind::Compressed},
        {"a.pdf", TDocumentKind::Pdf},      {"a.Docx", TDocumentKind::Ooxml},     {"a.xlsx", TDocumentKind::Ooxml},
        {"a.pptx", TDocumentKind::Ooxml},   {"a.ods", TDocumentKind::Odf},        {"a.epub", TDocumentKind::Epub},
        {"a.txt", TDocumentKind::None},     {"zip", TDocumentKind::None},         {".gz", TDocumentKind::None},
        {"a.gzip", TDocumentKind::None},
    };
    for (const auto &[name, kind] : cases)
        EXPECT_EQ(DocumentKindOfName(name), kind) << name;
}

// The member stream against the same bytes in memory: the stream engine finds the same first
// occurrence in both, wherever it lies against the blocks and with either case rule.
TEST(MemberStream, FindsWhatAMemoryStreamFinds)
{
    auto *rng = QRandomGenerator::global();
    TempTree t;
    for (int round = 0; round < 30; ++round) {
        QByteArray data(qsizetype(rng->bounded(1, 250000)), '\0');
        for (auto &c : data)
            c = "abcXyz \n"[rng->bounded(8)];
        const QString term = round % 3 ? "Xyzzy" : "xyzZY";
        if (round % 4) {
            const qsizetype at = rng->bounded(qsizetype(0), data.size());
            data.insert(at, "xYzzy");
        }
        const QString name = QString("m%1.zip").arg(round);
        t.File(name, MakeArchive(round % 2 ? "zip" : "ustar", round % 2 ? "" : "gzip", {{"m.txt", data}}));
        const bool caseSensitive = round % 5 == 0;
        TStreamSearch reference;
        TMemoryStream memory(data);
        reference.SetStream(&memory);
        const bool expected = reference.FindFirst(term, 0, EncodingAnsi, caseSensitive ? ssoCaseSens : 0);
        const qint64 expectedAt = reference.FoundStart();

        const QByteArray path = QFile::encodeName(t.Path(name));
        TArchiveReader reader({}, TArchiveFormat::Archive, path);
        ASSERT_TRUE(reader.OpenFile(AT_FDCWD, path.constData()));
        TArchiveMember m;
        ASSERT_TRUE(reader.Next(m));
        TMemberStream stream(reader, round % 3 ? m.size : -1);
        TStreamSearch engine;
        engine.SetStream(&stream);
        EXPECT_EQ(engine.FindFirst(term, 0, EncodingAnsi, caseSensitive ? ssoCaseSens : 0), expected) << round;
        EXPECT_EQ(engine.FoundStart(), expectedAt) << round;
        engine.SetStream(nullptr);
    }
}

} // namespace
