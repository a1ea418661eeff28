// The preview of documents and archive members: the same loop and sink as for files, the
// lines from the document's text, a PDF's lines with their page.
#include "documents/DocumentFixtures.h"
#include "documents/MemberLocations.h"

#include "content/RegexMatcher.h"
#include "preview/FoundLines.h"
#include "preview/RunPreview.h"
#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

struct TLines : TPreviewSink {
    QStringList out;
    bool FileStarted(const QByteArray &path) override
    {
        out << QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1)) + ":";
        return true;
    }
    bool FoundLine(const TFoundLine &line) override
    {
        const TShownLine shown = ShownFoundLine(line, TEncodingContext::FromLocale());
        QString text = shown.text;
        for (auto r = shown.occurrences.rbegin(); r != shown.occurrences.rend(); ++r)
            text.insert(r->end, ']').insert(r->begin, '[');
        out << QString::fromLatin1(FoundLinePagePrefix(line.page) + FoundLinePrefix(line.number)) + text +
                   (line.context ? " (Umfeld)" : "");
        return true;
    }
};

TPreviewQuery Query(const QString &term, int context)
{
    TPreviewQuery query;
    query.term = term;
    query.surroundingLines = context;
    query.documents = true;
    return query;
}

TEST(DocumentPreview, DocumentsAndMembersWithPagesAndContext)
{
    TempTree t;
    t.File("a.pdf", MakePdf({{"eins"}, {"zwei"}, {QString::fromUtf8("Größe drei"), QString::fromUtf8("GRÖSSE")}}));
    t.File("z.zip", MakeZip({{"d/b.docx", MakeDocx("<w:p><w:r><w:t>vor</w:t></w:r></w:p><w:p><w:r><w:t>gr\xC3\xB6</w:t>"
                                                   "</w:r><w:r><w:t>\xC3\x9F" "e</w:t></w:r></w:p>")},
                             {"n.txt", "a\ngr\xC3\xB6\xC3\x9F" "e\n"}}));
    const QByteArray root = t.NativeRoot();
    const auto members = MemberLocations(root + "z.zip");
    const QList<TEntryLocation> entries{{root, "a.pdf", {}}, members.value(root + "z.zip//d/b.docx"),
                                        members.value(root + "z.zip//n.txt")};
    TLines lines;
    EXPECT_TRUE(RunPreview(entries, Query(QString::fromUtf8("größe"), 1), lines));
    EXPECT_EQ(lines.out, (QStringList{"a.pdf:", "Seite 2,      4:  (Umfeld)", QString::fromUtf8("Seite 3,      5: [Größe] drei"),
                                      "Seite 3,      6: GRÖSSE (Umfeld)", "b.docx:", "     1: vor (Umfeld)",
                                      QString::fromUtf8("     2: [größe]"), "n.txt:", "     1: a (Umfeld)",
                                      QString::fromUtf8("     2: [größe]")}));

    // Without the choice a PDF is bytes like any file: the line found is one of its content
    // stream, in the PDF's own syntax.
    TLines plain;
    RunPreview({root + "a.pdf"}, QString::fromUtf8("größe"), true, 0, TEncodingContext::FromLocale(), plain);
    ASSERT_EQ(plain.out.size(), 2);
    EXPECT_TRUE(plain.out[1].endsWith(") Tj T*")) << plain.out[1].toStdString();
}

TEST(DocumentPreview, PatternMatchesAreMarkedInDocuments)
{
    TempTree t;
    t.File("z.zip", MakeZip({{"b.docx", MakeDocx("<w:p><w:r><w:t>Gr\xC3\xB6\xC3\x9F" "e 12 und GROESSE 345</w:t></w:r></w:p>"
                                                 "<w:p><w:r><w:t>nichts</w:t></w:r></w:p>")},
                             {"n.txt", "x\ngroesse 6\n"}}));
    const QByteArray root = t.NativeRoot();
    const auto regex = std::make_shared<const TRegex>(QString::fromUtf8("gr(ö|oe)(ß|ss)e \\d+"), TRegexOptions{});
    TLines lines;
    TPreviewQuery query = Query("gr(ö|oe)(ß|ss)e \\d+", 0);
    query.regex = regex;
    const auto members = MemberLocations(root + "z.zip");
    EXPECT_TRUE(RunPreview(QList<TEntryLocation>{members.value(root + "z.zip//b.docx"), members.value(root + "z.zip//n.txt")},
                           query, lines));
    EXPECT_EQ(lines.out, (QStringList{"b.docx:", QString::fromUtf8("     1: [Größe 12] und [GROESSE 345]"), "n.txt:",
                                      "     2: [groesse 6]"}));
}

// The lines of a document or a plain member inside archives come with their context, each
// line once; a plain member is split and matched as a file is. A member that is not in its
// archive (any more) shows its header alone and is named in the log.
TEST(DocumentPreview, NestedMembersAndAMissingOne)
{
    TempTree t;
    const QByteArray docx = MakeDocx("<w:p><w:r><w:t>vor</w:t></w:r></w:p><w:p><w:r><w:t>M</w:t></w:r><w:r><w:t>aß"
                                     "</w:t></w:r></w:p><w:p><w:r><w:t>nach</w:t></w:r></w:p><w:p/>");
    t.File("akte.zip", MakeZip({{"in/brief.docx", docx},
                                {"notiz.tgz", MakeArchive("ustar", "gzip", {{"n.txt", "a\r\nb MASS\rc\nd maß\n"}})}}));
    const QByteArray root = t.NativeRoot();
    const auto members = MemberLocations(root + "akte.zip");
    const TEntryLocation brief = members.value(root + "akte.zip//in/brief.docx");
    const TEntryLocation notiz = members.value(root + "akte.zip//notiz.tgz//n.txt");
    TLines lines;
    EXPECT_TRUE(RunPreview(QList<TEntryLocation>{brief, notiz}, Query(QString::fromUtf8("maß"), 1), lines));
    EXPECT_EQ(lines.out, (QStringList{"brief.docx:", "     1: vor (Umfeld)", QString::fromUtf8("     2: [Maß]"),
                                      "     3: nach (Umfeld)", "n.txt:", "     3: c (Umfeld)",
                                      QString::fromUtf8("     4: d [maß]")}));
    TLines b;
    EXPECT_TRUE(RunPreview(QList<TEntryLocation>{notiz}, Query("b", 1), b));
    EXPECT_EQ(b.out, (QStringList{"n.txt:", "     1: a (Umfeld)", "     2: [b] MASS", "     3: c (Umfeld)"}));

    TLogCapture log;
    TLines missing;
    EXPECT_TRUE(RunPreview(QList<TEntryLocation>{{root, "akte.zip", {{"fehlt.txt", 2}}}}, Query("x", 0), missing));
    EXPECT_EQ(missing.out, QStringList{"fehlt.txt:"});
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains("akte.zip//fehlt.txt übersprungen: nicht im Archiv")) << log.lines[0].toStdString();
}

// The found lines of many members of one archive, asked in any order, with files on disk
// between them, a member asked twice and members of one name, are those of the same texts
// read as files one by one: the one pass over the archive changes nothing that is shown.
TEST(DocumentPreview, ManyMembersOfOneArchiveAsFilesOneByOne)
{
    TempTree t;
    std::mt19937 random(29);
    const char *words[] = {"needle", "Nadel", "NEEDLE", "heu", "", "ne edle", "needles"};
    TFixtureMembers members;
    for (int i = 0; i < 120; ++i) {
        QByteArray text;
        const int lines = int(random() % 12);
        for (int l = 0; l < lines; ++l)
            text += QByteArray(words[random() % 7]) + (random() % 3 == 0 ? "\r\n" : "\n");
        // Every tenth name twice: the second of a name is another member.
        const QByteArray name = "f" + QByteArray::number(i % 10 == 9 ? i - 1 : i) + ".txt";
        members.push_back({name, text});
        t.File("plain" + QByteArray::number(i) + "/" + name, text);
    }
    t.File("viele.tgz", MakeArchive("ustar", "gzip", members));
    t.File("mitte.txt", "needle am Rand\n");
    const QByteArray root = t.NativeRoot();

    std::vector<int> order(members.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.begin() + 60, random); // the rest in the archive's order
    order.insert(order.begin() + 30, order[5]);            // one member twice
    QList<TEntryLocation> entries;
    QList<QByteArray> files;
    for (size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        if (k % 25 == 7) {
            entries.append({root, "mitte.txt", {}});
            files.append(root + "mitte.txt");
        }
        entries.append({root, "viele.tgz", {{members[size_t(i)].first, i}}});
        files.append(root + "plain" + QByteArray::number(i) + "/" + members[size_t(i)].first);
    }
    for (int context : {0, 2}) {
        TPreviewQuery query = Query("needle", context);
        query.documents = false;
        TLines fromArchive, fromFiles;
        EXPECT_TRUE(RunPreview(entries, query, fromArchive));
        EXPECT_TRUE(RunPreview(files, "needle", true, context, TEncodingContext::FromLocale(), fromFiles));
        EXPECT_EQ(fromArchive.out.size(), fromFiles.out.size());
        EXPECT_EQ(fromArchive.out, fromFiles.out);
    }
}

} // namespace
