#include "documents/DocumentFixtures.h"
#include "documents/MemberAccess.h"

#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct TListed {
    qint64 number;
    QString text;
    int page;
    bool context;
    qsizetype ranges;
    bool operator==(const TListed &) const = default;
};

std::vector<TListed> Listed(const QByteArray &path, const QString &term, int context)
{
    std::vector<TListed> out;
    CollectTextFoundLines(path, TTextMatcher(term, false), context, {}, TEncodingContext::FromLocale(), [&](const TTextFoundLine &l) {
        out.push_back({l.number, l.text, l.page, l.context, l.ranges.size()});
        return true;
    });
    return out;
}

// The preview's lines of a PDF name their page; those of a document or a plain member inside
// archives come with their context, each line once.
TEST(MemberAccess, FoundLinesOfDocumentsAndMembers)
{
    TempTree t;
    t.File("a.pdf", MakePdf({{"eins"}, {"zwei"}, {"drei", QString::fromUtf8("Maß für Maß")}}));
    const QByteArray docx = MakeDocx("<w:p><w:r><w:t>vor</w:t></w:r></w:p><w:p><w:r><w:t>M</w:t></w:r><w:r><w:t>aß"
                                     "</w:t></w:r></w:p><w:p><w:r><w:t>nach</w:t></w:r></w:p><w:p/>");
    t.File("akte.zip", MakeZip({{"in/brief.docx", docx},
                                {"notiz.tgz", MakeArchive("ustar", "gzip", {{"n.txt", "a\r\nb MASS\rc\nd maß\n"}})}}));
    const QByteArray root = t.NativeRoot();
    EXPECT_EQ(Listed(root + "a.pdf", QString::fromUtf8("maß"), 0),
              (std::vector<TListed>{{6, QString::fromUtf8("Maß für Maß"), 3, false, 2}}));
    EXPECT_EQ(Listed(root + "akte.zip//in/brief.docx", QString::fromUtf8("maß"), 1),
              (std::vector<TListed>{{1, "vor", 0, true, 0}, {2, QString::fromUtf8("Maß"), 0, false, 1},
                                    {3, "nach", 0, true, 0}}));
    EXPECT_EQ(Listed(root + "akte.zip//notiz.tgz//n.txt", "b", 1),
              (std::vector<TListed>{{1, "a", 0, true, 0}, {2, "b MASS", 0, false, 1}, {3, "c", 0, true, 0}}));
    EXPECT_EQ(Listed(root + "akte.zip//notiz.tgz//n.txt", QString::fromUtf8("MAß"), 0),
              (std::vector<TListed>{{4, QString::fromUtf8("d maß"), 0, false, 1}}));
    TLogCapture log;
    EXPECT_TRUE(Listed(root + "akte.zip//fehlt.txt", "x", 0).empty());
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains("akte.zip//fehlt.txt übersprungen: nicht im Archiv")) << log.lines[0].toStdString();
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
    for (const auto &[member, content] :
         std::vector<std::pair<QByteArray, QByteArray>>{{"../../boese.txt", "Inhalt"}, {"a/..", "punkte"}}) {
        const QByteArray copy = ExtractMember(t.NativeRoot() + "boese.tar//" + member, {});
        ASSERT_FALSE(copy.isEmpty()) << member.constData();
        EXPECT_TRUE(copy.startsWith(base + "/")) << copy.constData();
        EXPECT_FALSE(copy.contains("/../")) << copy.constData();
        QFile f(QFile::decodeName(copy));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), content);
    }
}

} // namespace
