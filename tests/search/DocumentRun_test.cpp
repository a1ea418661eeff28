// A search run that opens documents and archives: members are hits of their own with their
// folders in the member notation, documents are found by their text, and the run on many
// threads gives what the run on one gives, log lines included.
#include "documents/DocumentFixtures.h"

#include "content/ContentTest.h"
#include "search/RunSearch.h"
#include "support/Log.h"
#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct TCollect : TSearchSink {
    QStringList hits;
    QStringList skipped; // "path: reason" below the root
    QByteArray root;
    void Skipped(const TSkippedEntry &e) override
    {
        skipped << QString::fromUtf8(e.path.mid(root.size())) + ": " + e.reason;
    }
    bool Hit(const TSearchHit &hit) override
    {
        hits << QString::fromUtf8(hit.Path().mid(root.size())) + " " + QString::number(hit.entry.Size());
        return true;
    }
};

class DocumentRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray pdf = MakePdf({{"eins"}, {"zwei"}, {"drei", "Kunde Meier"}});
        t.File("a/brief.docx", MakeDocx("<w:p><w:r><w:t>Kunde Me</w:t></w:r><w:r><w:t>ier</w:t></w:r></w:p>"));
        t.File("a/scan.pdf", pdf);
        t.File("a/plain.txt", "kunde meier");
        t.File("a/anders.txt", "nichts");
        t.File("b/ablage.zip", MakeZip({{"x/notiz.txt", "KUNDE MEIER"},
                                        {"x/leer.txt", "nichts"},
                                        {"alt.tar.gz", MakeArchive("ustar", "gzip", {{"tief.txt", "Kunde Meier"},
                                                                                     {"scan.pdf", pdf}})}}));
        QByteArray noise(100000, '\0');
        for (char &c : noise)
            c = char(QRandomGenerator::global()->generate());
        t.File("b/kaputt.zip", MakeZip({{"a.txt", noise}}).left(2000));
        t.File("c/bericht.txt.gz", MakeArchive("raw", "gzip", {{"d", "Kunde Meier"}}));
        for (int i = 0; i < 30; ++i)
            t.File(QString("d/%1/z%1.zip").arg(i), MakeZip({{"m.txt", i % 3 ? "x" : "Kunde Meier"}}));
    }
    QStringList Run(TSearchCriteria c, int threads, QStringList *log = nullptr, QStringList *skipped = nullptr)
    {
        c.path = t.Root();
        TCollect sink;
        sink.root = t.NativeRoot();
        TLogCapture capture;
        RunSearch(c, TEncodingContext::FromLocale(), sink, nullptr, threads);
        if (log)
            *log = capture.lines;
        if (skipped)
            *skipped = sink.skipped;
        return sink.hits;
    }
    TempTree t;
};

TEST_F(DocumentRun, MembersAndDocumentsAreHits)
{
    TSearchCriteria c;
    c.term = "kunde meier";
    c.searchDocuments = true;
    QStringList hits = Run(c, 1);
    hits.sort();
    QStringList expected{"a/brief.docx", "a/plain.txt", "a/scan.pdf", "b/ablage.zip//x/notiz.txt 11",
                         "b/ablage.zip//alt.tar.gz//tief.txt 11", "b/ablage.zip//alt.tar.gz//scan.pdf",
                         "c/bericht.txt.gz//bericht.txt 11"};
    for (int i = 0; i < 30; i += 3)
        expected << QString("d/%1/z%1.zip//m.txt 11").arg(i);
    for (QString &e : expected)
        if (!e.contains(' '))
            e += " " + QString::number(QFile(t.Path(e)).size());
    // The PDF inside the tar.gz has its own size.
    for (QString &e : expected)
        if (e.startsWith("b/ablage.zip//alt.tar.gz//scan.pdf"))
            e = "b/ablage.zip//alt.tar.gz//scan.pdf " +
                QString::number(MakePdf({{"eins"}, {"zwei"}, {"drei", "Kunde Meier"}}).size());
    expected.sort();
    EXPECT_EQ(hits, expected);

    // Without the choice, documents and archives are plain bytes: the text file, and the PDF
    // whose content stream happens to hold the text uncompressed.
    c.searchDocuments = false;
    hits = Run(c, 1);
    hits.sort();
    EXPECT_EQ(hits, (QStringList{"a/plain.txt 11", "a/scan.pdf " + QString::number(QFile(t.Path("a/scan.pdf")).size())}));
}

TEST_F(DocumentRun, NamesOfMembersWithoutAText)
{
    TSearchCriteria c;
    c.fileNames = "*.txt";
    c.searchDocuments = true;
    c.searchFolders = false;
    QStringList hits = Run(c, 1);
    EXPECT_TRUE(hits.contains("b/ablage.zip//x/leer.txt 6"));
    EXPECT_TRUE(hits.contains("c/bericht.txt.gz//bericht.txt 11"));
    EXPECT_FALSE(hits.contains("b/ablage.zip 0"));
}

TEST_F(DocumentRun, PatternsMatchDocumentTextAndMembers)
{
    // A pattern finds in documents and members what the literal text finds: the document's
    // text as Unicode, a plain member's bytes as a file's; on many threads as on one.
    TSearchCriteria literal;
    literal.term = "kunde meier";
    literal.searchDocuments = true;
    QStringList expected = Run(literal, 1);
    expected.sort();
    TSearchCriteria pattern = literal;
    pattern.term = "kunde\\s+me(i|y)er";
    pattern.regex = true;
    for (int threads : {1, 4}) {
        QStringList hits = Run(pattern, threads);
        hits.sort();
        EXPECT_EQ(hits, expected) << threads;
    }
    // The case rule holds for a pattern in a document as in a file.
    pattern.caseSensitive = true;
    pattern.term = "Kunde M[e]ier";
    QStringList exact = Run(pattern, 1);
    exact.sort();
    EXPECT_FALSE(exact.isEmpty());
    EXPECT_FALSE(exact.filter("notiz.txt").size()) << "KUNDE MEIER";
    EXPECT_FALSE(exact.filter("plain.txt").size()) << "kunde meier";
    EXPECT_EQ(exact.filter("brief.docx").size(), 1);
}

// With documents searched, an archive or a compressed file is searched through its members only:
// the term in its own bytes (a tar holds its members' bytes as they are) makes no hit of it.
TEST_F(DocumentRun, ArchivesAreSearchedThroughTheirMembersOnly)
{
    t.File("e/roh.tar", MakeArchive("ustar", "", {{"innen.txt", "Zielwort"}}));
    TSearchCriteria c;
    c.term = "Zielwort";
    c.searchDocuments = true;
    EXPECT_EQ(Run(c, 1), (QStringList{"e/roh.tar//innen.txt 8"}));
}

// A file whose first bytes hold a NUL and are not UTF-16 is no text: passed over under
// "Automatisch", and in every mode with "Binärdateien überspringen"; members alike.
TEST_F(DocumentRun, BinaryFilesAreSkipped)
{
    t.File("f/daten.bin", QByteArray("Zielwort\0\x01\x02", 11));
    t.File("f/text.txt", "Zielwort");
    t.File("f/utf16.txt", QByteArray("Z\0i\0e\0l\0w\0o\0r\0t\0", 16));
    t.File("f/a.zip", MakeZip({{"m.bin", QByteArray("Zielwort\0", 9)}, {"m.txt", "Zielwort"}}));
    struct TCase {
        int encodingIndex;
        bool skipBinary, regex;
        QStringList hits;
    };
    const QStringList plain{"f/a.zip//m.txt 8", "f/text.txt 8"};
    const std::vector<TCase> cases{
        {0, false, false, {"f/a.zip//m.bin 9", "f/a.zip//m.txt 8", "f/daten.bin 11", "f/text.txt 8"}},
        {0, true, false, plain},
        {0, true, true, plain},
        {kAutomaticEncodingIndex, false, false, plain + QStringList{"f/utf16.txt 16"}},
        {kAutomaticEncodingIndex, false, true, plain + QStringList{"f/utf16.txt 16"}},
    };
    for (const TCase &k : cases) {
        TSearchCriteria c;
        c.term = "Zielwort";
        c.searchDocuments = true;
        c.encodingIndex = k.encodingIndex;
        c.skipBinary = k.skipBinary;
        c.regex = k.regex;
        QStringList hits = Run(c, 1);
        hits.sort();
        QStringList expected = k.hits;
        expected.sort();
        EXPECT_EQ(hits, expected) << k.encodingIndex << k.skipBinary << k.regex;
    }
}

TEST_F(DocumentRun, ManyThreadsGiveWhatOneGives)
{
    TSearchCriteria c;
    c.term = "Meier";
    c.searchDocuments = true;
    QStringList log1, logN, skipped1, skippedN;
    const QStringList one = Run(c, 1, &log1, &skipped1);
    EXPECT_EQ(Run(c, 4, &logN, &skippedN), one);
    EXPECT_EQ(logN, log1);
    EXPECT_EQ(log1.filter("kaputt.zip").size(), 1) << log1.join('\n').toStdString();
    // The broken archive is in the run's list of what was not searched, on every thread
    // count alike; the readable archives beside it are not.
    EXPECT_EQ(skippedN, skipped1);
    ASSERT_EQ(skipped1.size(), 1) << skipped1.join('\n').toStdString();
    EXPECT_TRUE(skipped1[0].startsWith("b/kaputt.zip: nicht ganz durchsucht: a.txt (nicht lesbar"))
        << skipped1[0].toStdString();
}

} // namespace
