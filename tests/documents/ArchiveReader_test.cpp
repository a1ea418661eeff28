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
#include <functional>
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

// Each limit skips what goes over it and nothing else: every name is still listed, and one log
// line per archive on disk says what was cut and why.
TEST(ArchiveReader, LimitsSkipWithReason)
{
    TempTree t;
    const TFixtureMembers four{{"1", "a"}, {"2", QByteArray(5000, 'b')}, {"3", "c"}, {"4", QByteArray(5000, 'd')}};
    t.File("viele.zip", MakeZip(four));
    t.File("viele.tar", MakeArchive("ustar", "", four));
    t.File("tief.zip", MakeZip({{"in.zip", MakeZip({{"in2.zip", MakeZip({{"x.txt", "x"}})}})}}));
    struct TCase {
        const char *file;
        std::function<void(TDocumentLimits &)> narrow;
        size_t members;
        const char *line;
    };
    const std::vector<TCase> cases{
        {"viele.zip", [](TDocumentLimits &l) { l.memberBytes = 1000; }, 4,
         "viele.zip: 2 nicht ganz durchsucht: 2 (größer als 1.000 Bytes); 4 (größer als 1.000 Bytes)"},
        // A ZIP's directory is held whole, so its members are counted; a tar is streamed.
        {"viele.zip", [](TDocumentLimits &l) { l.members = 2; }, 2, "viele.zip: 1 nicht ganz durchsucht: Rest (mehr als 2 Einträge)"},
        {"viele.tar", [](TDocumentLimits &l) { l.members = 2; }, 4, nullptr},
        {"tief.zip", [](TDocumentLimits &l) { l.depth = 2; }, 2,
         "tief.zip: 1 nicht ganz durchsucht: in.zip//in2.zip (mehr als 2 Archive ineinander)"},
        // Past the archive's bytes no member's data is read, but every name still comes.
        {"viele.tar", [](TDocumentLimits &l) { l.archiveBytes = 3000; }, 4,
         "viele.tar: 2 nicht ganz durchsucht: 3 (mehr als 3.000 Bytes aus dem Archiv entpackt); 4 ("},
    };
    for (const TCase &c : cases) {
        TLogCapture log;
        TDocumentLimits limits;
        c.narrow(limits);
        const auto seen = Walk(t, c.file, limits);
        EXPECT_EQ(seen.size(), c.members) << c.file;
        if (!c.line) {
            EXPECT_TRUE(log.lines.isEmpty()) << c.file << log.lines.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(log.lines.size(), 1) << c.file << log.lines.join('\n').toStdString();
        EXPECT_TRUE(log.lines[0].contains(QString::fromUtf8(c.line))) << log.lines[0].toStdString();
    }
    TDocumentLimits limits;
    limits.memberBytes = 1000;
    const auto seen = Walk(t, "viele.zip", limits);
    EXPECT_EQ(seen[1].data.size(), 1000); // the member over its limit is read up to it
    EXPECT_EQ(seen[2].data, "c");
}

// A backup of a zero-filled disk image packs to a few kilobytes; that is no danger when it is
// streamed. Both members are read, the small one beside it too.
TEST(ArchiveReader, WellPackedMembersAreRead)
{
    TempTree t;
    const qint64 zeros = qint64(24) << 20;
    t.File("backup.tar.gz", MakeArchive("ustar", "gzip", {{"disk.img", QByteArray(zeros, '\0')}, {"notes.txt", "Zielwort"}}));
    TLogCapture log;
    const QByteArray path = QFile::encodeName(t.Path("backup.tar.gz"));
    std::vector<std::pair<QByteArray, qint64>> seen;
    WalkArchiveMembers(TDocumentKind::Archive, AT_FDCWD, path.constData(), path, 0, {}, [&](const TMemberEntry &m) {
        QByteArray data;
        m.reader->ReadAll(data, zeros + 1);
        seen.emplace_back(m.name, data.size());
        return true;
    });
    EXPECT_EQ(seen, (std::vector<std::pair<QByteArray, qint64>>{{"disk.img", zeros}, {"notes.txt", 8}}));
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

// A nested ZIP bomb (petabytes unpacked, a few hundred kilobytes on disk) spends the budget of
// the member that holds it and no more: the file beside it is still read, and one log line
// names what was cut.
TEST(ArchiveReader, NestedZipBombSpendsItsMembersBudget)
{
    TempTree t;
    const QByteArray bomb = MakeZipBomb(6, qint64(1) << 30);
    ASSERT_LT(bomb.size(), 4 << 20);
    t.File("42needle.tar", MakeArchive("ustar", "", {{"42.zip", bomb}, {"needle.txt", "Zielwort"}}));
    TLogCapture log;
    TDocumentLimits limits;
    limits.depth = 10;
    limits.memberBytes = qint64(16) << 20;
    limits.archiveBytes = qint64(64) << 20;
    qint64 bytes = 0;
    QByteArray needle;
    const QByteArray path = QFile::encodeName(t.Path("42needle.tar"));
    WalkArchiveMembers(TDocumentKind::Archive, AT_FDCWD, path.constData(), path, 0, limits,
                       [&](const TMemberEntry &m) {
                           if (m.name == "needle.txt") {
                               m.reader->ReadAll(needle, 100);
                           } else if (!IsArchiveKind(m.kind)) {
                               for (char buf[65536]; qint64 n = m.reader->Read(buf, sizeof buf);) {
                                   if (n <= 0)
                                       break;
                                   bytes += n;
                               }
                           }
                           return true;
                       });
    EXPECT_EQ(needle, "Zielwort");
    EXPECT_LT(bytes, qint64(64) << 20);
    ASSERT_EQ(log.lines.size(), 1) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(log.lines[0].contains("42needle.tar: ")) << log.lines[0].toStdString();
    EXPECT_TRUE(log.lines[0].contains("42.zip (entpackt mehr als 16.777.216 Bytes)")) << log.lines[0].toStdString();
}

// A 7z must seek (its directory is at its end): inside a ZIP or a tar it is copied to a private
// temporary file and read from there.
TEST(ArchiveReader, SevenZipInsideAnotherArchive)
{
    TempTree t;
    const QByteArray seven = MakeArchive("7zip", "", {{"innen.txt", "Zielwort"}});
    t.File("a.zip", MakeZip({{"x.7z", seven}}));
    t.File("a.tar.gz", MakeArchive("ustar", "gzip", {{"x.7z", seven}}));
    for (const char *name : {"a.zip", "a.tar.gz"}) {
        TLogCapture log;
        const auto seen = Walk(t, name);
        ASSERT_EQ(seen.size(), 2u) << name << log.lines.join('\n').toStdString();
        EXPECT_EQ(seen[1].path, QByteArray(name) + "//x.7z//innen.txt");
        EXPECT_EQ(seen[1].data, "Zielwort");
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
    }
}

// A compressed file's single member has the size its format records: the gzip trailer on disk;
// where nothing tells it (a .gz inside a tar, a .bz2) it is unknown, never 0.
TEST(ArchiveReader, CompressedMemberSizes)
{
    TempTree t;
    QByteArray text;
    for (int i = 0; text.size() < 563383; ++i)
        text += QByteArray::number(i) + " Zeile\n";
    text.truncate(563383);
    t.File("a.txt.gz", MakeArchive("raw", "gzip", {{"d", text}}));
    t.File("b.txt.bz2", MakeArchive("raw", "bzip2", {{"d", text}}));
    t.File("c.tar", MakeArchive("ustar", "", {{"in.txt.gz", MakeArchive("raw", "gzip", {{"d", text}})}}));
    EXPECT_EQ(Walk(t, "a.txt.gz").at(0).size, 563383);
    EXPECT_EQ(Walk(t, "b.txt.bz2").at(0).size, -1);
    const auto nested = Walk(t, "c.tar");
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(nested[1].size, -1);
    EXPECT_EQ(nested[1].data.size(), 563383);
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
                    log.lines[0].contains(QString(name) + ": "))
            << log.lines[0].toStdString();
        EXPECT_FALSE(log.lines[0].contains('\n')) << log.lines[0].toStdString();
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
