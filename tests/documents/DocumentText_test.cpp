/*
 * Checks the text drawn from Word, sheet, ODF and XHTML parts given as XML strings, and whole
 * documents built with the fixtures and read from a TempTree. It also covers the limits that bound
 * what a document may produce, matching of compatibility forms, case and whole words, and the
 * content test of archive members. Expectations compare the lines' texts through Texts. Where
 * logging matters, a TLogCapture scoped to the read counts the log lines.
 */
#include "documents/CompatText.h"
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

// Keeps only each line's text, so the expectations can be plain string lists.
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
    // Trace of the first paragraph: "Kunde M" + "ü" + "ller " join, the run's own w:tab gives a
    // tab before "GmbH", and the result is "Kunde Müller \tGmbH". The empty w:p gives an empty
    // line, and w:br inside one run splits "zwei" from "drei".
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
    // The second item joins its runs "Ku" and "nde"; the phonetic rPh "x" is no part of the
    // string.
    ASSERT_TRUE(AppendSharedStrings("<sst><si><t>Gr\xC3\xB6\xC3\x9F" "e</t></si><si><r><t>Ku</t></r><r><t>nde</t></r>"
                                    "<rPh><t>x</t></rPh></si></sst>",
                                    shared));
    EXPECT_EQ(shared, (std::vector<QString>{QString::fromUtf8("Größe"), "Kunde"}));
    TDocumentLines lines;
    // Row 1 traced: index 1 gives Kunde, the formula cell its cached 42, the inline string frei,
    // and index 99 beyond the two strings an empty cell. The line therefore ends with a tab. Row
    // 2's index 0 gives Größe.
    ASSERT_TRUE(AppendSheetLines("<worksheet><sheetData><row><c t=\"s\"><v>1</v></c><c><f>A1</f><v>42</v></c>"
                                 "<c t=\"inlineStr\"><is><t>frei</t></is></c><c t=\"s\"><v>99</v></c></row>"
                                 "<row><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>",
                                 shared, lines));
    EXPECT_EQ(Texts(lines), (QStringList{"Kunde\t42\tfrei\t", QString::fromUtf8("Größe")}));
}

TEST(DocumentText, OdfParagraphsSpacesAndTables)
{
    // text:s with c=3 gives three spaces and text:tab a tab, spans join inline, and tracked
    // changes give nothing. Paragraphs in one cell join with a space and cells with a tab, so the
    // row reads "x y\tz". The row repeated 1048000 times holds one empty cell and adds no line.
    // line-break splits the last paragraph.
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
    // The head's title gives no line and &nbsp; becomes U+00A0. Whitespace runs in p collapse to
    // one space and br ends a line, while pre keeps its spaces and splits at its newline.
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
    // The second w:t is closed by </w:p>, so the call fails and fills error, yet the paragraph
    // parsed before the error stays in lines.
    EXPECT_FALSE(AppendWordLines("<w:document " + wNs + "><w:p><w:r><w:t>gut</w:t></w:r></w:p><w:p><w:t>x</w:p>",
                                 lines, &error));
    EXPECT_EQ(Texts(lines).first(), "gut");
    EXPECT_FALSE(error.isEmpty());
}

QByteArray Xml(const QByteArray &root, const QByteArray &body)
{
    // The closing tag takes only the root's first word, so "p:sld xmlns:p=..." closes as </p:sld>.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + ">" + body + "</" + root.split(' ')[0] + ">";
}

// Whole documents from their files: the parts in their order (slide 2 before slide 10, the
// EPUB's spine, not the ZIP's order), a damaged part with one log line.
TEST(DocumentText, WholeDocuments)
{
    TempTree t;
    t.File("brief.docx", MakeDocx("<w:p><w:r><w:t>Sehr geehrte Frau Sch</w:t></w:r><w:r><w:t>ulz</w:t></w:r></w:p>"));
    // The ZIP lists sheet2 before sheet1 and the shared strings last. The expected "7", "Umsatz"
    // shows sheet1 read first, and sheet2's index 0 resolved to Umsatz.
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
    // The second paragraph's w:t is never closed, yet the read succeeds with both words and one
    // log line naming word/document.xml.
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
        // One capture per case, so each document's log lines are counted alone.
        TLogCapture log;
        TDocumentLines lines;
        const QByteArray path = QFile::encodeName(t.Path(name));
        EXPECT_TRUE(ReadDocumentLines(DocumentKindOfName(name), path, {}, lines)) << name;
        EXPECT_EQ(Texts(lines), expected) << name;
        EXPECT_EQ(log.lines.size(), QByteArray(name) == "kaputt.docx" ? 1 : 0) << name;
        if (!log.lines.isEmpty()) {
            EXPECT_TRUE(log.lines[0].contains("kaputt.docx: 1 nicht ganz durchsucht: word/document.xml (fehlerhaftes XML"))
                << log.lines[0].toStdString();
        }
    }
}

// Minimal EPUB: each chapter name becomes OEBPS/<name>.xhtml with a manifest item of the same id.
// The spine markup is inserted as given, and content.opf comes last in the ZIP.
QByteArray Epub(const QByteArray &spine, const TFixtureMembers &chapters)
{
    TFixtureMembers members{{"mimetype", "application/epub+zip"},
                            {"META-INF/container.xml",
                             Xml("container", "<rootfiles><rootfile full-path=\"OEBPS/content.opf\"/></rootfiles>")}};
    QByteArray manifest;
    for (const auto &[name, xml] : chapters) {
        manifest += "<item id=\"" + name + "\" href=\"" + name + ".xhtml\"/>";
        members.push_back({"OEBPS/" + name + ".xhtml", xml});
    }
    members.push_back({"OEBPS/content.opf", Xml("package", "<manifest>" + manifest + "</manifest><spine>" + spine + "</spine>")});
    return MakeZip(members);
}

// What a few kilobytes may stand for: an entity of 4,000 characters used a million times, a
// spine that lists one chapter a hundred thousand times, a paragraph longer than a line keeps.
// The document is bounded by what it produces; what it keeps of a line, by the line limit; a
// search still sees the text beyond it.
TEST(DocumentText, TextIsBoundedByWhatItProduces)
{
    TempTree t;
    QByteArray uses;
    // 1,000,000 uses of a 4,000-character entity would expand to 4,000,000,000 characters from a
    // few megabytes of XML.
    for (int i = 0; i < 1000000; ++i)
        uses += "&e;";
    const QByteArray entityDoc = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY e \"" + QByteArray(4000, 'x') +
                                 "\">]><w:document " + wNs + "><w:body><w:p><w:r><w:t>" + uses +
                                 "</w:t></w:r></w:p></w:body></w:document>";
    t.File("bombe.docx", MakeZip({{"word/document.xml", entityDoc}}));
    // A document that declares an entity for its own use keeps it.
    t.File("klein.docx", MakeZip({{"word/document.xml", "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY f \"Firma\">]>"
                                                        "<w:document " + wNs + "><w:body><w:p><w:r><w:t>&f; &f;</w:t></w:r>"
                                                        "</w:p></w:body></w:document>"}}));
    QByteArray spine;
    // 100,000 itemrefs to one chapter; the single expected "Kapitel" shows it is read once.
    for (int i = 0; i < 100000; ++i)
        spine += "<itemref idref=\"k\"/>";
    t.File("schleife.epub", Epub(spine, {{"k", Xml("html", "<body><p>Kapitel</p></body>")}}));
    t.File("lang.docx", MakeDocx("<w:p><w:r><w:t>" + QByteArray(5000, 'a') + "Zielwort</w:t></w:r></w:p><w:p><w:r><w:t>"
                                 "danach</w:t></w:r></w:p>"));

    TDocumentLimits limits;
    // Kept lines stop at 1,000 characters, so lang.docx keeps 1,000 of its 5,000 a's and
    // "Zielwort" falls outside the kept text.
    limits.lineChars = 1000;
    {
        TLogCapture log;
        TDocumentLines lines;
        // The read fails, keeps no line at all and logs exactly one line.
        EXPECT_FALSE(ReadDocumentLines(TDocumentKind::Ooxml, QFile::encodeName(t.Path("bombe.docx")), limits, lines));
        EXPECT_TRUE(lines.empty());
        ASSERT_EQ(log.lines.size(), 1) << log.lines.join('\n').toStdString();
        EXPECT_TRUE(log.lines[0].contains("bombe.docx: 1 nicht ganz durchsucht: Rest (Entitäten ergäben mehr als")) << log.lines[0].toStdString();
    }
    const std::vector<std::pair<const char *, QStringList>> cases{
        {"klein.docx", {"Firma Firma"}},
        {"schleife.epub", {"Kapitel"}},
        {"lang.docx", {QString(1000, 'a'), "danach"}},
    };
    for (const auto &[name, expected] : cases) {
        TLogCapture log;
        TDocumentLines lines;
        EXPECT_TRUE(ReadDocumentLines(DocumentKindOfName(name), QFile::encodeName(t.Path(name)), limits, lines)) << name;
        EXPECT_EQ(Texts(lines), expected) << name;
        EXPECT_TRUE(log.lines.isEmpty()) << name << log.lines.join('\n').toStdString();
    }
    const QByteArray lang = QFile::encodeName(t.Path("lang.docx"));
    // The match is found past the kept 1,000 characters; false is the case-sensitivity flag, so
    // "zielwort" finds "Zielwort".
    EXPECT_TRUE(DocumentHasMatch(TDocumentKind::Ooxml, lang, limits, TTextMatcher("zielwort", false)));
    EXPECT_FALSE(DocumentHasMatch(TDocumentKind::Ooxml, lang, limits, TTextMatcher("fehlt", false)));
    // A sheet whose cells repeat one long shared string produces more than its XML holds.
    QByteArray cells;
    for (int i = 0; i < 10; ++i)
        cells += "<c t=\"s\"><v>0</v></c>";
    // Ten cells naming the 2,000-character string give row 1 20,000 characters plus nine tabs,
    // past the textBytes of 10,000 set below, from XML far shorter.
    t.File("wdh.xlsx", MakeZip({{"xl/sharedStrings.xml", Xml("sst", "<si><t>" + QByteArray(2000, 'w') + "</t></si>")},
                                {"xl/worksheets/sheet1.xml", Xml("worksheet", "<sheetData><row>" + cells +
                                                                                  "</row><row><c t=\"s\"><v>0</v></c></row>"
                                                                                  "</sheetData>")}}));
    limits.textBytes = 10000;
    TLogCapture log;
    TDocumentLines lines;
    // The limit cuts within row 1, so no line is kept, and the log line quotes the 10,000 set
    // here.
    EXPECT_FALSE(ReadDocumentLines(TDocumentKind::Ooxml, QFile::encodeName(t.Path("wdh.xlsx")), limits, lines));
    EXPECT_TRUE(lines.empty()); // the first row is already over
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains("wdh.xlsx: 1 nicht ganz durchsucht: Rest (Text länger als 10.000 Zeichen)"))
        << log.lines[0].toStdString();
}

// Each part is read on its own: an EPUB chapter with a stray "<" (an address in angle
// brackets) is read as HTML would read it; one beyond repair is cut with a log line naming it,
// and the chapters after it are read. An ODT's headers and footers are in styles.xml.
TEST(DocumentText, PartsAreReadOnTheirOwn)
{
    TempTree t;
    t.File("buch.epub",
           Epub("<itemref idref=\"a\"/><itemref idref=\"b\"/><itemref idref=\"c\"/>",
                {{"a", Xml("html", "<body><p>Fragen an <a@b.org> &amp; mehr & so</p><p>zweiter<br>Absatz</p></body>")},
                 {"b", Xml("html", "<body><p>gut</p><p>kaputt <b>fett</p></body>")},
                 {"c", Xml("html", "<body><p>Ende</p></body>")}}));
    const QByteArray styles =
        "<?xml version=\"1.0\"?><office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:styles><style:style style:name=\"x\">"
        "<style:header-footer-properties/></style:style></office:styles><office:master-styles>"
        "<style:master-page style:name=\"Standard\"><style:header><text:p>Kopfzeile</text:p></style:header>"
        "<style:footer><text:p>Fu\xC3\x9Fzeile</text:p></style:footer></style:master-page></office:master-styles>"
        "</office:document-styles>";
    // Expected order: content.xml's text, then the master page's header and footer from
    // styles.xml; the header-footer-properties in office:styles give no line.
    t.File("brief.odt", MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                 {"content.xml", "<?xml version=\"1.0\"?><office:document-content "
                                                 "xmlns:office=\"o\" xmlns:text=\"t\"><office:body><office:text>"
                                                 "<text:p>Inhalt</text:p></office:text></office:body>"
                                                 "</office:document-content>"},
                                 {"styles.xml", styles}}));
    TLogCapture log;
    TDocumentLines lines;
    EXPECT_TRUE(ReadDocumentLines(TDocumentKind::Epub, QFile::encodeName(t.Path("buch.epub")), {}, lines));
    EXPECT_EQ(Texts(lines), (QStringList{"Fragen an <a@b.org> & mehr & so", "zweiter", "Absatz", "gut", "kaputt fett", "Ende"}));
    ASSERT_EQ(log.lines.size(), 1) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(log.lines[0].contains("buch.epub: 1 nicht ganz durchsucht: OEBPS/b.xhtml (fehlerhaftes XML"))
        << log.lines[0].toStdString();
    lines.clear();
    EXPECT_TRUE(ReadDocumentLines(TDocumentKind::Odf, QFile::encodeName(t.Path("brief.odt")), {}, lines));
    EXPECT_EQ(Texts(lines), (QStringList{"Inhalt", "Kopfzeile", QString::fromUtf8("Fußzeile")}));
}

// Ligatures and other compatibility forms are matched as the letters they stand for; the
// occurrence is marked on the line's own characters.
TEST(DocumentText, CompatibilityFormsMatchTheirLetters)
{
    // The expected ranges count characters of the line, not letters. "libreoffice" has 11 letters
    // but spans 10 line characters, so one character there stands for two letters; "office" starts
    // at 5 and covers 5.
    const QString line = QString::fromUtf8("LibreO\xEF\xAC\x80ice \xEF\xAC\x81nden \xEF\xBC\xA1\xEF\xBC\xA2");
    struct TCase {
        const char *term;
        QList<std::pair<qsizetype, qsizetype>> ranges;
    };
    const std::vector<TCase> cases{
        {"libreoffice", {{0, 10}}}, {"office", {{5, 5}}}, {"finden", {{11, 5}}}, {"ab", {{17, 2}}}, {"fff", {}},
    };
    for (const TCase &c : cases) {
        const TTextMatcher matcher(QString::fromUtf8(c.term), false);
        QList<std::pair<qsizetype, qsizetype>> ranges;
        // In every case CompatCollect's result, CompatMatches and the presence of an expected
        // range agree; "fff" expects none.
        EXPECT_EQ(CompatCollect(matcher, line, ranges), !c.ranges.isEmpty()) << c.term;
        EXPECT_EQ(ranges, c.ranges) << c.term;
        EXPECT_EQ(CompatMatches(matcher, line), !c.ranges.isEmpty()) << c.term;
    }
    TempTree t;
    t.File("lig.docx", MakeDocx("<w:p><w:r><w:t>LibreO\xEF\xAC\x80ice</w:t></w:r></w:p>"));
    // Even with case-sensitive matching the form inside a DOCX is found by the document path.
    EXPECT_TRUE(DocumentHasMatch(TDocumentKind::Ooxml, QFile::encodeName(t.Path("lig.docx")), {},
                                 TTextMatcher("LibreOffice", true)));
}

TEST(TextMatcher, CaseAndWholeWords)
{
    struct Case {
        const char *term;
        bool caseSensitive, wholeWords;
        const char *line;
        qsizetype at;
    };
    // Case by case: MÜLLER matches müller only when case is ignored; STRAßE matches Straße at 0;
    // as a whole word, "an" skips Anna and is found at 5; before _ it is no whole word; the x
    // before the first äb joins it into a word, so the match is at 4; an empty term finds nothing.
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
    // Matches don't overlap: after the match at 0 the search resumes at 2, so "AAAaa" gives 0 and
    // 2, not 0, 1, 2 and 3.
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
    // The run's encoding applies to plain members only. With UTF-16LE, the UTF-8 bytes of
    // notiz.txt and stored.txt no longer match, while brief.docx, whose decoded text is split over
    // two runs, matches in both.
    for (TStreamEncoding encoding : {EncodingAnsi, EncodingUtf16LE}) {
        TMemberContentTest test;
        test.term = QString::fromUtf8("für müller");
        test.encoding = encoding;
        TStreamSearch engine;
        QStringList hits;
        // The walk reaches members of the nested alt.zip too, but alt.zip itself is never a hit,
        // so its packed bytes are not matched.
        WalkArchiveMembers(TDocumentKind::Archive, AT_FDCWD, path.constData(), path, 0, {},
                           [&](const TMemberEntry &m) {
                               // folder holds the archive path, so cutting the root off gives
                               // names such as ablage.zip//brief.docx.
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
