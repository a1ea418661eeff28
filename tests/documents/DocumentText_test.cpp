#include "documents/DocumentFixtures.h"
#include "documents/DocumentSearch.h"
#include "documents/DocumentText.h"
#include "documents/TextMatcher.h"

#include "content/StreamSearch.h"
#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

QStringList Texts(const TDocumentLines &lines)
{
    QStringList out;
    for (const auto &l : lines)
        out << l.text;
    return out;
}

const QByteArray wNs = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Word splits a word over runs when its formatting changes inside it; the paragraph's runs
// join without a gap. Tab stops in the properties and deleted text are no text.
TEST(DocumentText, WordParagraphsJoinRuns)
{
    const QByteArray xml = "<w:document " + wNs + "><w:body>"
        "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
        "<w:r><w:t>Kunde M</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>\xC3\xBC</w:t></w:r>"
        "<w:r><w:t xml:space=\"preserve\">ller </w:t></w:r><w:del><w:r><w:delText>alt</w:delText></w:r></w:del>"
        "<w:r><w:tab/><w:t>GmbH</w:t></w:r></w:p>"
        "<w:p/><w:p><w:r><w:t>zwei</w:t><w:br/><w:t>drei</w:t></w:r></w:p></w:body></w:document>";
    TDocumentLines lines;
    ASSERT_TRUE(AppendWordLines(xml, lines));
    EXPECT_EQ(Texts(lines), (QStringList{QString::fromUtf8("Kunde Müller \tGmbH"), "", "zwei", "drei"}));
}

TEST(DocumentText, SheetRowsWithSharedAndInlineStrings)
{
    std::vector<QString> shared;
    ASSERT_TRUE(AppendSharedStrings("<sst><si><t>Gr\xC3\xB6\xC3\x9F" "e</t></si><si><r><t>Ku</t></r><r><t>nde</t></r>"
                                    "<rPh><t>x</t></rPh></si></sst>",
                                    shared));
    EXPECT_EQ(shared, (std::vector<QString>{QString::fromUtf8("Größe"), "Kunde"}));
    TDocumentLines lines;
    ASSERT_TRUE(AppendSheetLines("<worksheet><sheetData><row><c t=\"s\"><v>1</v></c><c><f>A1</f><v>42</v></c>"
                                 "<c t=\"inlineStr\"><is><t>frei</t></is></c><c t=\"s\"><v>99</v></c></row>"
                                 "<row><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>",
                                 shared, lines));
    EXPECT_EQ(Texts(lines), (QStringList{"Kunde\t42\tfrei\t", QString::fromUtf8("Größe")}));
}

TEST(DocumentText, OdfParagraphsSpacesAndTables)
{
    const QByteArray xml =
        "<office:document-content xmlns:office=\"o\" xmlns:text=\"t\" xmlns:table=\"b\"><office:body><office:text>"
        "<text:h>Titel</text:h><text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:span>d</text:span></text:p>"
        "<text:tracked-changes><text:p>weg</text:p></text:tracked-changes>"
        "<table:table><table:table-row><table:table-cell><text:p>x</text:p><text:p>y</text:p></table:table-cell>"
        "<table:table-cell><text:p>z</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell/></table:table-row></table:table>"
        "<text:p>Ende<text:line-break/>neu</text:p></office:text></office:body></office:document-content>";
    TDocumentLines lines;
    ASSERT_TRUE(AppendOdfLines(xml, lines));
    EXPECT_EQ(Texts(lines), (QStringList{"Titel", "a   b\tcd", "x y\tz", "Ende", "neu"}));
}

TEST(DocumentText, XhtmlBlocksAndEntities)
{
    const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                           "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">"
                           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>nicht</title></head><body>"
                           "<h1>Kapitel&nbsp;1</h1><p>Ein\n   <em>kurzer</em>\tSatz<br/>zweite</p>"
                           "<pre>a\n  b</pre></body></html>";
    TDocumentLines lines;
    ASSERT_TRUE(AppendXhtmlLines(xml, lines));
    EXPECT_EQ(Texts(lines), (QStringList{QString("Kapitel") + QChar(0xA0) + "1", "Ein kurzer Satz", "zweite", "a",
                                         "  b"}));
}

TEST(DocumentText, BrokenXmlKeepsTheTextBefore)
{
    TDocumentLines lines;
    QString error;
    EXPECT_FALSE(AppendWordLines("<w:document " + wNs + "><w:p><w:r><w:t>gut</w:t></w:r></w:p><w:p><w:t>x</w:p>",
                                 lines, &error));
    EXPECT_EQ(Texts(lines).first(), "gut");
    EXPECT_FALSE(error.isEmpty());
}

QByteArray Xml(const QByteArray &root, const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + ">" + body + "</" + root.split(' ')[0] + ">";
}

// Whole documents from their files: the parts in their order (slide 2 before slide 10, the
// EPUB's spine, not the ZIP's order), a damaged part with one log line.
TEST(DocumentText, WholeDocuments)
{
    TempTree t;
    t.File("brief.docx", MakeDocx("<w:p><w:r><w:t>Sehr geehrte Frau Sch</w:t></w:r><w:r><w:t>ulz</w:t></w:r></w:p>"));
    t.File("tabelle.xlsx",
           MakeZip({{"xl/worksheets/sheet2.xml", Xml("worksheet", "<sheetData><row><c t=\"s\"><v>0</v></c></row></sheetData>")},
                    {"xl/worksheets/sheet1.xml", Xml("worksheet", "<sheetData><row><c><v>7</v></c></row></sheetData>")},
                    {"xl/sharedStrings.xml", Xml("sst", "<si><t>Umsatz</t></si>")}}));
    t.File("folien.pptx", MakeZip({{"ppt/slides/slide10.xml", Xml("p:sld xmlns:p=\"p\" xmlns:a=\"a\"",
                                                                  "<a:p><a:r><a:t>zehn</a:t></a:r></a:p>")},
                                   {"ppt/slides/slide2.xml", Xml("p:sld xmlns:p=\"p\" xmlns:a=\"a\"",
                                                                 "<a:p><a:r><a:t>zwei</a:t></a:r></a:p>")}}));
    t.File("text.odt", MakeOdt("<text:p>Stra\xC3\x9F" "e</text:p>"));
    t.File("buch.epub",
           MakeZip({{"mimetype", "application/epub+zip"},
                    {"OEBPS/b.xhtml", Xml("html", "<body><p>zweites</p></body>")},
                    {"OEBPS/a.xhtml", Xml("html", "<body><p>erstes</p></body>")},
                    {"META-INF/container.xml",
                     Xml("container", "<rootfiles><rootfile full-path=\"OEBPS/content.opf\"/></rootfiles>")},
                    {"OEBPS/content.opf", Xml("package", "<manifest><item id=\"b\" href=\"b.xhtml\"/>"
                                                         "<item id=\"a\" href=\"a.xhtml\"/></manifest>"
                                                         "<spine><itemref idref=\"b\"/><itemref idref=\"a\"/></spine>")}}));
    t.File("kaputt.docx", MakeDocx("<w:p><w:r><w:t>vorher</w:t></w:r></w:p><w:p><w:r><w:t>nachher</w:r></w:p>"));
    const std::vector<std::pair<const char *, QStringList>> cases{
        {"brief.docx", {"Sehr geehrte Frau Schulz"}},
        {"tabelle.xlsx", {"7", "Umsatz"}},
        {"folien.pptx", {"zwei", "zehn"}},
        {"text.odt", {QString::fromUtf8("Straße")}},
        {"buch.epub", {"zweites", "erstes"}},
        {"kaputt.docx", {"vorher", "nachher"}},
    };
    for (const auto &[name, expected] : cases) {
        TLogCapture log;
        TDocumentLines lines;
        const QByteArray path = QFile::encodeName(t.Path(name));
        EXPECT_TRUE(ReadDocumentLines(DocumentKindOfName(name), path, {}, lines)) << name;
        EXPECT_EQ(Texts(lines), expected) << name;
        EXPECT_EQ(log.lines.size(), QByteArray(name) == "kaputt.docx" ? 1 : 0) << name;
    }
}

TEST(TextMatcher, CaseAndWholeWords)
{
    struct Case {
        const char *term;
        bool caseSensitive, wholeWords;
        const char *line;
        qsizetype at;
    };
    const std::vector<Case> cases{
        {"müller", false, false, "Kunde MÜLLER", 6}, {"müller", true, false, "Kunde MÜLLER", -1},
        {"Straße", false, false, "STRAßE 1", 0},      {"an", false, true, "Anna an", 5},
        {"an", false, true, "Anna, an_x", -1},        {"an", false, false, "Anna", 0},
        {"äb", false, true, "xäb äb", 4},             {"", false, false, "x", -1},
    };
    for (const auto &c : cases) {
        const TTextMatcher m(QString::fromUtf8(c.term), c.caseSensitive, c.wholeWords);
        EXPECT_EQ(m.IndexIn(QString::fromUtf8(c.line)), c.at) << c.term << " in " << c.line;
    }
    QList<qsizetype> found;
    TTextMatcher("aa", false).ForEachMatch(u"AAAaa", [&](qsizetype at, qsizetype) { found << at; });
    EXPECT_EQ(found, (QList<qsizetype>{0, 2}));
}

// The content test of members: a document inside an archive by its text (whatever encoding
// the run chose for plain files), a plain member by the stream engine, an archive member not by
// its packed bytes.
TEST(DocumentSearch, MemberContentTest)
{
    TempTree t;
    const QByteArray docx = MakeDocx("<w:p><w:r><w:t>Rechnung f\xC3\xBC</w:t></w:r><w:r><w:t>r M\xC3\xBCller</w:t></w:r></w:p>");
    t.File("ablage.zip", MakeZip({{"brief.docx", docx},
                                  {"notiz.txt", "Rechnung f\xC3\xBCr M\xC3\xBCller"},
                                  {"alt.zip", MakeZip({{"stored.txt", "Rechnung für Müller"}})}}));
    const QByteArray path = QFile::encodeName(t.Path("ablage.zip"));
    for (TStreamEncoding encoding : {EncodingAnsi, EncodingUtf16LE}) {
        TMemberContentTest test;
        test.term = QString::fromUtf8("für müller");
        test.encoding = encoding;
        TStreamSearch engine;
        QStringList hits;
        WalkArchiveMembers(TDocumentKind::Archive, AT_FDCWD, path.constData(), path, 0, {},
                           [&](const TMemberEntry &m) {
                               if (test.Test(m, engine))
                                   hits << QString::fromUtf8(m.folder.mid(t.NativeRoot().size()) + m.name);
                               return true;
                           });
        const QStringList expected = encoding == EncodingAnsi
                                         ? QStringList{"ablage.zip//brief.docx", "ablage.zip//notiz.txt",
                                                       "ablage.zip//alt.zip//stored.txt"}
                                         : QStringList{"ablage.zip//brief.docx"};
        EXPECT_EQ(hits, expected) << encoding;
    }
}

} // namespace
