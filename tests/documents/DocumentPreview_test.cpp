// The preview of documents and archive members: the same loop and sink as for files, the
// lines from the document's text, a PDF's lines with their page.
#include "documents/DocumentFixtures.h"

#include "content/RegexMatcher.h"
#include "preview/FoundLines.h"
#include "preview/RunPreview.h"
#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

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

TEST(DocumentPreview, DocumentsAndMembersWithPagesAndContext)
{
    TempTree t;
    t.File("a.pdf", MakePdf({{"eins"}, {"zwei"}, {QString::fromUtf8("Größe drei"), QString::fromUtf8("GRÖSSE")}}));
    t.File("z.zip", MakeZip({{"d/b.docx", MakeDocx("<w:p><w:r><w:t>vor</w:t></w:r></w:p><w:p><w:r><w:t>gr\xC3\xB6</w:t>"
                                                   "</w:r><w:r><w:t>\xC3\x9F" "e</w:t></w:r></w:p>")},
                             {"n.txt", "a\ngr\xC3\xB6\xC3\x9F" "e\n"}}));
    const QByteArray root = t.NativeRoot();
    const QList<QByteArray> paths{root + "a.pdf", root + "z.zip//d/b.docx", root + "z.zip//n.txt"};
    TLines lines;
    EXPECT_TRUE(RunPreview(paths, QString::fromUtf8("größe"), true, 1, TEncodingContext::FromLocale(), lines, nullptr,
                           nullptr, false, true));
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
    EXPECT_TRUE(RunPreview({root + "z.zip//b.docx", root + "z.zip//n.txt"}, "gr(ö|oe)(ß|ss)e \\d+", true, 0,
                           TEncodingContext::FromLocale(), lines, nullptr, regex, false, true));
    EXPECT_EQ(lines.out, (QStringList{"b.docx:", QString::fromUtf8("     1: [Größe 12] und [GROESSE 345]"), "n.txt:",
                                      "     2: [groesse 6]"}));
}

} // namespace
