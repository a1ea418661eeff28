#include "documents/DocumentFixtures.h"
#include "documents/MemberAccess.h"
#include "documents/MemberLocations.h"

#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray ReadWhole(TEntryData &data)
{
    QByteArray out;
    char block[7]; // small, so that a member comes in many pieces
    qint64 n = 0;
    while ((n = data.Read(block, sizeof block)) > 0)
        out.append(block, n);
    return n == 0 ? out : QByteArray("<Fehler>");
}

QByteArray BytesOf(const TEntryLocation &where)
{
    QByteArray bytes = "<nicht erreicht>";
    WithEntryData(where, {}, [&](TEntryData &data) { bytes = ReadWhole(data); });
    return bytes;
}

// Members of one name, or of names that clean to one ("dup.txt" and "./dup.txt"), are found
// again by their place; a member inside an archive inside one by its place at each level.
// The walk's locations lead back to exactly the bytes the walk saw.
TEST(MemberAccess, MembersAreFoundByTheirPlace)
{
    TempTree t;
    t.File("dup.tar", MakeArchive("ustar", "", {{"dup.txt", "erste"}, {"d/x", "x"}, {"dup.txt", "zweite"},
                                                {"./dup.txt", "dritte"}}));
    t.File("nest.zip", MakeZip({{"in.tgz", MakeArchive("ustar", "gzip", {{"a.txt", "innen a"}, {"a.txt", "innen b"}})},
                                {"a.txt", "aussen"}}));
    const QByteArray root = t.NativeRoot();
    const struct {
        TEntryLocation where;
        QByteArray bytes;
    } cases[] = {
        {{root, "dup.tar", {{"dup.txt", 0}}}, "erste"},
        {{root, "dup.tar", {{"dup.txt", 2}}}, "zweite"},
        {{root, "dup.tar", {{"dup.txt", 3}}}, "dritte"},
        {{root, "nest.zip", {{"in.tgz", 0}, {"a.txt", 0}}}, "innen a"},
        {{root, "nest.zip", {{"in.tgz", 0}, {"a.txt", 1}}}, "innen b"},
        {{root, "nest.zip", {{"a.txt", 1}}}, "aussen"},
        {{root, "dup.tar", {}}, QByteArray()}, // the archive itself is a file on disk
    };
    for (const auto &c : cases) {
        const QByteArray bytes = BytesOf(c.where);
        if (c.where.IsMember())
            EXPECT_EQ(bytes, c.bytes) << c.where.ShownPath().constData();
        else
            EXPECT_TRUE(bytes.startsWith("dup.txt")) << "a tar begins with its first member's name";
    }
    // The walk's own locations: the last "dup.txt" it met is the one that read "dritte".
    EXPECT_EQ(BytesOf(MemberLocations(root + "dup.tar").value(root + "dup.tar//dup.txt")), "dritte");
    EXPECT_EQ(BytesOf(MemberLocations(root + "nest.zip").value(root + "nest.zip//in.tgz//a.txt")), "innen b");

    // A place that holds another name, or none, is told once and not read.
    TLogCapture log;
    EXPECT_FALSE(WithEntryData({root, "dup.tar", {{"dup.txt", 1}}}, {}, [](TEntryData &) { ADD_FAILURE(); }));
    EXPECT_FALSE(WithEntryData({root, "dup.tar", {{"dup.txt", 9}}}, {}, [](TEntryData &) { ADD_FAILURE(); }));
    ASSERT_EQ(log.lines.size(), 2);
    for (const QString &line : log.lines)
        EXPECT_TRUE(line.contains("dup.tar//dup.txt übersprungen: nicht im Archiv")) << line.toStdString();
}

// Many members of one archive are read in one pass, in the archive's order, whatever order they
// are asked in; a member asked twice is read once, and one that is not there is named.
TEST(MemberAccess, ManyMembersInOnePass)
{
    TempTree t;
    TFixtureMembers members;
    for (int i = 0; i < 40; ++i)
        members.push_back({QByteArray("m") + QByteArray::number(i) + ".txt", QByteArray("Inhalt ") + QByteArray::number(i)});
    t.File("viele.tar.gz", MakeArchive("ustar", "gzip", members));
    const QByteArray root = t.NativeRoot();
    QList<TEntryLocation> asked;
    for (int i : {31, 2, 17, 2, 39, 0})
        asked.append({root, "viele.tar.gz", {{QByteArray("m") + QByteArray::number(i) + ".txt", i}}});
    asked.append({root, "viele.tar.gz", {{"fehlt.txt", 40}}});
    std::vector<std::pair<qsizetype, QByteArray>> read;
    TLogCapture log;
    const QList<qsizetype> missed = WithMembersOfArchive(asked, {}, [&](qsizetype which, TEntryData &data) {
        read.emplace_back(which, ReadWhole(data));
        return true;
    });
    EXPECT_EQ(read, (std::vector<std::pair<qsizetype, QByteArray>>{
                        {5, "Inhalt 0"}, {1, "Inhalt 2"}, {2, "Inhalt 17"}, {0, "Inhalt 31"}, {4, "Inhalt 39"}}));
    EXPECT_EQ(missed, (QList<qsizetype>{3, 6}));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains("viele.tar.gz//fehlt.txt übersprungen: nicht im Archiv"));

    // A false answer ends the pass there.
    int calls = 0;
    WithMembersOfArchive(asked, {}, [&](qsizetype, TEntryData &) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
}

// A member is opened as a copy in a private folder (0700); a name with "../" never leaves it.
TEST(MemberAccess, ExtractStaysInThePrivateFolder)
{
    TempTree t;
    t.File("boese.tar", MakeArchive("ustar", "", {{"../../boese.txt", "Inhalt"}, {"a/..", "punkte"}}));
    const QByteArray base = PrivateExtractFolder();
    ASSERT_FALSE(base.isEmpty());
    struct stat st;
    ASSERT_EQ(::stat(base.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    qint64 index = 0;
    for (const auto &[member, content] :
         std::vector<std::pair<QByteArray, QByteArray>>{{"../../boese.txt", "Inhalt"}, {"a/..", "punkte"}}) {
        const QByteArray copy = ExtractMember({t.NativeRoot(), "boese.tar", {{member, index++}}}, {});
        ASSERT_FALSE(copy.isEmpty()) << member.constData();
        EXPECT_TRUE(copy.startsWith(base + "/")) << copy.constData();
        EXPECT_FALSE(copy.contains("/../")) << copy.constData();
        QFile f(QFile::decodeName(copy));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), content);
    }
}

} // namespace
