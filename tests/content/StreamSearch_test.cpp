/*
 * Tests the stream search engine: block-wise scanning of memory streams and files, case folding
 * under several encodings, the two byte forms of an "ANSI" search beside a legacy page, whole
 * words, forward and backward FindNext, progress stops, and read errors. MemSearch wraps a byte
 * array in a TMemoryStream and hands it to a TStreamSearch, so each case is a byte string, a text
 * and an expected offset. RefSearch restates the block algorithm step by step, and Generator
 * builds random streams for it. CompareWithReference requires the engine and RefSearch to agree on
 * each found start, found length and sequence of progress calls.
 */
#include "content/StreamSearch.h"

#include "content/Pages.h"
#include "support/Errors.h"
#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

// Non-ASCII test data is written as UTF-16 literals and stored as the UTF-8 bytes a file would
// hold.
QByteArray U8(const char16_t *s) { return QString::fromUtf16(s).toUtf8(); }

// Searches bytes in memory; returns the found offset (-1 when not found).
struct MemSearch {
    // Declared before stream: members are initialized in declaration order, so data exists before
    // stream is built from it.
    QByteArray data;
    TMemoryStream stream;
    TStreamSearch engine;
    explicit MemSearch(const QByteArray &bytes, const TEncodingContext &pages = TEncodingContext::FromLocale())
        : data(bytes), stream(data)
    {
        // The engine gets the stream's address, so it must not be used after this MemSearch is
        // destroyed.
        engine.SetStream(&stream);
        engine.SetEncodingContext(pages);
    }
    // Defaults give an ANSI, case-insensitive, forward search from offset 0.
    qint64 First(const QString &text, TStreamEncoding e = EncodingAnsi, TStreamSearchOptions o = 0, qint64 start = 0)
    {
        engine.FindFirst(text, start, e, o);
        return engine.FoundStart();
    }
    // A true previous runs this one call in the direction opposite to the saved options; the saved
    // direction stays unchanged.
    qint64 Next(bool previous = false)
    {
        engine.FindNext(previous);
        return engine.FoundStart();
    }
};

// A run of 'x' contains none of the letters the tests search for, so it never makes a hit of its
// own.
QByteArray Filler(qsizetype n) { return QByteArray(n, 'x'); }

QByteArray Utf16Le(const QString &s)
{
    // Copies the two bytes of each code unit in their in-memory order, giving exactly two bytes
    // per unit.
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

QByteArray Utf16Be(const QString &s)
{
    // Writes the high byte of each unit first, so U+00C4 becomes 0x00 0xC4.
    QByteArray out;
    for (QChar ch : s) {
        out.append(char(ch.unicode() >> 8));
        out.append(char(ch.unicode() & 0xFF));
    }
    return out;
}

} // namespace

// A block is 65536 bytes. Forward, each next block starts (L + 1) characters before the end of the
// previous one, so an occurrence of L characters is never split between two blocks.
TEST(StreamSearch, BlockBoundariesAndReadsOfLongFiles)
{
    // The text in the last L bytes of a 65536-byte file.
    {
        // A file of exactly one block: the last start checked in block 1 is 65536 - 4 = 65532, so
        // the hit is found without a second read.
        QByteArray d = Filler(65536);
        d.replace(65536 - 4, 4, "abcd");
        MemSearch s(d);
        EXPECT_EQ(s.First("abcd"), 65536 - 4);
        EXPECT_EQ(s.engine.FoundLength(), 4);
    }
    // A 65537-byte file: second block starts at 65536 - (L + 1) and is L + 2 bytes long.
    {
        QByteArray d = Filler(65537);
        d.replace(65537 - 4, 4, "abcd");
        MemSearch s(d);
        std::vector<qint64> calls;
        // The callback gets the current position and the stream size. Progress is reported before
        // the first block and after each block without a hit, with the position still at that
        // block's start.
        s.engine.OnProgress = [&](qint64 cur, qint64 max, bool &) {
            calls.push_back(cur);
            EXPECT_EQ(max, 65537);
        };
        // Block 1 checks starts 0..65532 and misses 65533; block 2 starts at 65537 - 4 - 2 = 65531
        // and finds the text 2 bytes in.
        EXPECT_EQ(s.First("abcd"), 65533);
        EXPECT_EQ(calls, (std::vector<qint64>{0, 0})); // before the search and after block 1
    }
    // Straddling the boundary: found at 65534 in the second block (which starts at 65531).
    {
        // Forward, the text at 65534..65537 is past block 1's last start of 65532, so block 2
        // (from 65531) finds it. Backward from the end, the first block already spans it.
        QByteArray d = Filler(70000);
        d.replace(65534, 4, "abcd");
        MemSearch s(d);
        std::vector<qint64> calls;
        s.engine.OnProgress = [&](qint64 cur, qint64, bool &) { calls.push_back(cur); };
        EXPECT_EQ(s.First("abcd"), 65534);
        EXPECT_EQ(calls, (std::vector<qint64>{0, 0}));
        // Backward from 0 starts at the last character: the block runs from 69999 - 65535 = 4464
        // up to the end.
        EXPECT_EQ(s.First("abcd", EncodingAnsi, ssoBackward), 65534);
    }
}

TEST(StreamSearch, CaseAndEncodings)
{
    // expected is the byte offset of the hit, or -1.
    struct Case {
        QByteArray data;
        QString text;
        TStreamEncoding encoding;
        TStreamSearchOptions options;
        qint64 expected;
    };
    const QString strasse = QString::fromUtf16(u"STRAßE");
    // ß does not fold to SS, Σ folds to σ, and encoding 10 is Windows-1252. Legacy bytes searched
    // as ANSI under a UTF-8 page do not match, and a single byte is too short to hold a UTF-16
    // character.
    const Case cases[] = {
        {U8(u"die straße"), strasse, EncodingAnsi, 0, 4},
        {U8(u"die straße"), "STRASSE", EncodingAnsi, 0, -1},
        {U8(u"die straße"), strasse, EncodingAnsi, ssoCaseSens, -1},
        {U8(u"die STRAßE"), strasse, EncodingAnsi, ssoCaseSens, 4},
        {U8(u"xx Grüße"), QString::fromUtf16(u"GRÜßE"), EncodingAnsi, 0, 3},
        {U8(u"xx Grüße"), QString::fromUtf16(u"Grüße"), EncodingAnsi, ssoCaseSens, 3},
        {U8(u"xx Grüße"), QString::fromUtf16(u"grüße"), EncodingAnsi, ssoCaseSens, -1},
        {U8(u"ein ΣΟΦΙΑ"), QString::fromUtf16(u"σοφια"), EncodingAnsi, 0, 4},
        {"Gr\x81\xE1" "e", QString::fromUtf16(u"GRÜßE"), EncodingOem, 0, 0},    // OEM 850
        {"Gr\x81\xE1" "e", QString::fromUtf16(u"Grüße"), EncodingAnsi, 0, -1},
        {"Gr\x9F\xA7" "e", QString::fromUtf16(u"Grüße"), EncodingMac, ssoCaseSens, 0}, // Mac Roman
        {"a K\xFC" "che", QString::fromUtf16(u"KÜCHE"), 10, 0, 2},                       // Windows-1252
        {"a K\xFC" "che", QString::fromUtf16(u"Küche"), EncodingAnsi, 0, -1},
        {QByteArray("\xFF\xFE") + Utf16Le("ab"), "AB", EncodingUtf16LE, 0, 2},
        {QByteArray("\xFF\xFE") + Utf16Le("ab"), "ab", EncodingUtf16BE, 0, -1},
        {Utf16Be(QString::fromUtf16(u"x Ärger")), QString::fromUtf16(u"äRGER"), EncodingUtf16BE, 0, 4},
        {Utf16Le("ab"), "ab", EncodingAnsi, 0, -1},
        {"a", "a", EncodingUtf16LE, 0, -1}, // one byte is no UTF-16 character
        {"", "a", EncodingAnsi, 0, -1},
        {"abc", "", EncodingAnsi, 0, -1},
        {"x  y", " y", EncodingAnsi, 0, 2}, // blanks are part of the text
    };
    for (const Case &c : cases) {
        // Each case gets a fresh engine, so no saved state carries over from the case before.
        MemSearch s(c.data, TextPage(CpUtf8)); // "ANSI" without a legacy page
        // On failure, the message names the text and the encoding number.
        EXPECT_EQ(s.First(c.text, c.encoding, c.options), c.expected) << c.text.toStdString() << " enc " << c.encoding;
    }
}

// With 1252 as the text page, ANSI bytes are read as single-byte Windows-1252. OEM data is still
// decoded with its own page, and an ANSI search does not find it.
TEST(StreamSearch, AnsiStandInSetToWindows1252)
{
    const TEncodingContext ansi = TextPage(1252);
    // Offsets count one byte per character: "Grüße und " is 10 bytes, so "Küche" starts at 10.
    MemSearch s("Gr\xFC\xDF" "e und K\xDC" "CHE", ansi);
    EXPECT_EQ(s.First(QString::fromUtf16(u"GRÜßE")), 0);
    EXPECT_EQ(s.First(QString::fromUtf16(u"küche")), 10);
    EXPECT_EQ(s.First(QString::fromUtf16(u"küche"), EncodingAnsi, ssoCaseSens), -1);
    MemSearch oem("Gr\x81\xE1" "e", ansi);
    EXPECT_EQ(oem.First(QString::fromUtf16(u"grüße"), EncodingOem), 0);
    EXPECT_EQ(oem.First(QString::fromUtf16(u"grüße"), EncodingAnsi), -1);
}

// "ANSI" with a legacy page: the UTF-8 form and the legacy form of the text in one search.
TEST(StreamSearch, AnsiFindsUtf8AndLegacyPageForms)
{
    // length is FoundLength in bytes of the form found. "größe" takes 7 bytes in UTF-8 and 5 in a
    // single-byte page.
    struct Case {
        const char *name;
        int legacyPage;
        QByteArray data;
        const char16_t *text;
        TStreamSearchOptions options;
        qint64 expected;
        qint64 length;
    };
    // In "xx Größe und Maße", "Größe" is at 3 in both forms. "Maße" is at 13 in the 1252 bytes and
    // at 15 in UTF-8, because ö and ß take two bytes each.
    const QByteArray utf8 = U8(u"xx Größe und Maße");
    const QByteArray cp1252 = "xx Gr\xF6\xDF" "e und Ma\xDF" "e";
    // The rows cover the legacy form, which needs a legacy page other than UTF-8 and a text with a
    // non-ASCII character. They also check that ß never matches SS, that appending "n" breaks a
    // whole word, and that a page lacking a letter finds no legacy form.
    const Case cases[] = {
        {"utf-8, case ignored", 1252, utf8, u"größe", 0, 3, 7},
        {"1252, case ignored", 1252, cp1252, u"GRÖSSE", 0, -1, 0},
        {"1252, case ignored, exact letters", 1252, cp1252, u"GRÖßE", 0, 3, 5},
        {"1252, case respected, other case", 1252, cp1252, u"größe", ssoCaseSens, -1, 0},
        {"1252, case respected", 1252, cp1252, u"Größe", ssoCaseSens, 3, 5},
        {"utf-8, case respected", 1252, utf8, u"Größe", ssoCaseSens, 3, 7},
        {"whole word in 1252", 1252, cp1252, u"maße", ssoWholeWords, 13, 4},
        {"whole word in utf-8", 1252, utf8, u"Maße", ssoWholeWords, 15, 5},
        {"no whole word", 1252, cp1252 + "n", u"maße", ssoWholeWords, -1, 0},
        {"1250: Łódź", 1250, "in \xA3\xF3" "d\x9F", u"łódź", 0, 3, 4},
        {"1252 cannot write Ł", 1252, "in \xA3\xF3" "d\x9F", u"łódź", 0, -1, 0},
        {"65001: UTF-8 only", CpUtf8, cp1252, u"größe", 0, -1, 0},
        {"65001: UTF-8 found", CpUtf8, utf8, u"größe", 0, 3, 7},
        {"plain ASCII: one form", 1252, "a Masse", u"MASSE", 0, 2, 5},
    };
    for (const Case &c : cases) {
        // The legacy page varies by row, so each row builds its own context.
        MemSearch s(c.data, LegacyPage(c.legacyPage));
        EXPECT_EQ(s.First(QString::fromUtf16(c.text), EncodingAnsi, c.options), c.expected) << c.name;
        EXPECT_EQ(s.engine.FoundLength(), c.length) << c.name;
    }

    // Windows-1252 serves as the legacy page beside the UTF-8 text page for the rest of this test.
    const TEncodingContext legacy = LegacyPage(CpWindows1252);
    // A file holding both forms: each place is found once, in file order, both ways.
    MemSearch both(cp1252 + " / " + utf8, legacy);
    const QString text = QString::fromUtf16(u"größe");
    // The 1252 copy, the 3 bytes of " / ", then "xx " before "größe" in the UTF-8 copy.
    const qint64 second = cp1252.size() + 3 + 3;
    EXPECT_EQ(both.First(text), 3);
    EXPECT_EQ(both.Next(), second);
    // The second hit is the UTF-8 form, so the length is its 7 bytes, not 5.
    EXPECT_EQ(both.engine.FoundLength(), 7);
    EXPECT_EQ(both.Next(), -1);
    // Backward from 0 means from the end of the file, so the later hit comes first.
    EXPECT_EQ(both.First(text, EncodingAnsi, ssoBackward), second);
    EXPECT_EQ(both.Next(), 3);
    EXPECT_EQ(both.Next(), -1);
    // UTF-8 bytes that are Windows-1252 text as well: one hit at the one place.
    MemSearch once(U8(u"Ä Ä"), legacy);
    EXPECT_EQ(once.First(QString::fromUtf16(u"ä")), 0);
    EXPECT_EQ(once.Next(), 3);
    EXPECT_EQ(once.Next(), -1);
    // The other encodings keep one form.
    MemSearch oem(cp1252, legacy);
    EXPECT_EQ(oem.First(text, EncodingOem), -1);
    // A UTF-8 occurrence across the first block boundary after a legacy one before it.
    QByteArray edge = Filler(70000);
    edge.replace(65536 - 3, 7, U8(u"größe"));
    edge.replace(65536 - 12, 5, "gr\xF6\xDF" "e");
    MemSearch boundary(edge, legacy);
    // Forward, block 1 sees the legacy hit; FindNext then resumes one byte after it and reaches
    // the UTF-8 one.
    EXPECT_EQ(boundary.First(text), 65536 - 12);
    EXPECT_EQ(boundary.Next(), 65536 - 3);
    EXPECT_EQ(boundary.First(text, EncodingAnsi, ssoBackward), 65536 - 3);
    EXPECT_EQ(boundary.Next(), 65536 - 12);
}

// Texts of 40000, 70000 and 200000 characters, in ANSI and UTF-16LE, are longer than a block in
// most cases. They are placed at 0, across the first block edge at 65530, inside the file at
// 300002, and at its end (-1).
TEST(StreamSearch, TextLongerThanTheBlockIsFoundWhereverItStands)
{
    TempTree files;
    for (const qsizetype length : {qsizetype(40000), qsizetype(70000), qsizetype(200000)}) {
        QString text;
        // "Wort0 Wort1 ..." is plain ASCII, so its UTF-8 length in bytes equals its length in
        // characters.
        for (int i = 0; text.size() < length; ++i)
            text += QStringLiteral("Wort%1 ").arg(i);
        text.truncate(length);
        for (const TStreamEncoding e : {EncodingAnsi, EncodingUtf16LE}) {
            const QByteArray occurrence = e == EncodingAnsi ? text.toUtf8() : Utf16Le(text);
            const qint64 c = CharSizeOfEncoding(e);
            for (const qint64 at : {qint64(0), qint64(65530), qint64(300002), qint64(-1)}) {
                // One million bytes of 'x', or of zero bytes for UTF-16. Both offsets 65530 and
                // 300002 are even, so UTF-16 occurrences stay aligned to two-byte units.
                QByteArray data(1000000, e == EncodingAnsi ? 'x' : '\0');
                // -1 places the occurrence so that it ends on the last byte.
                const qint64 place = at < 0 ? data.size() - occurrence.size() : at;
                data.replace(place, occurrence.size(), occurrence);
                MemSearch s(data);
                const std::string what = QStringLiteral("length %1 enc %2 at %3").arg(length).arg(e).arg(place).toStdString();
                EXPECT_EQ(s.First(text, e), place) << what;
                EXPECT_EQ(s.engine.FoundLength(), occurrence.size()) << what;
                // Each file holds exactly one occurrence, so FindNext must fail.
                EXPECT_EQ(s.Next(), -1) << what;
                // Upper case with case ignored, backward from 0 (that is, from the end), finds the
                // same place.
                EXPECT_EQ(s.First(text.toUpper(), e, ssoBackward), place) << what;
                // A forward start one character past the occurrence excludes it.
                EXPECT_EQ(s.First(text, e, 0, place + c), -1) << what;
                // One placement per length and encoding is also read from a temporary file, with
                // case respected.
                if (at == 300002) {
                    TStreamSearch viaFile;
                    viaFile.SetFileName(files.File(QStringLiteral("long.bin"), data));
                    EXPECT_TRUE(viaFile.FindFirst(text, 0, e, ssoCaseSens)) << what;
                    EXPECT_EQ(viaFile.FoundStart(), place) << what;
                }
            }
        }
    }
}

TEST(StreamSearch, WholeWords)
{
    // ASCII punctuation and blanks delimit words. Letters, digits, '_' and non-ASCII letters such
    // as ü do not.
    struct Case { QByteArray data; const char16_t *text; bool found; };
    const Case cases[] = {
        {"the cat.", u"cat", true},   {"(cat)", u"cat", true},     {"cat", u"cat", true},
        {"cats", u"cat", false},      {"bobcat", u"cat", false},   {"cat_2", u"cat", false},
        {"a cats cat", u"cat", true}, {U8(u"xüber"), u"über", false}, {U8(u"üüber"), u"über", false},
        {U8(u"-über-"), u"über", true}, {"cat9", u"cat", false},
    };
    for (const Case &c : cases) {
        MemSearch s(c.data);
        EXPECT_EQ(s.First(QString::fromUtf16(c.text), EncodingAnsi, ssoWholeWords) >= 0, c.found) << c.data.toStdString();
    }
    // The start offset is no delimiter: the neighbour before it is read from the stream.
    MemSearch s("xcat cat");
    EXPECT_EQ(s.First("cat", EncodingAnsi, ssoWholeWords, 1), 5);
    EXPECT_EQ(s.First("cat", EncodingAnsi, ssoWholeWords | ssoBackward, 3), -1);
    // A word at a block edge is judged by its neighbours in the stream.
    QByteArray d = Filler(65536 + 100);
    d.replace(65536 - 4, 9, " cat cat ");
    MemSearch edge(d);
    // The first word's right neighbour at 65536 lies past block 1's end and is read from the
    // stream.
    EXPECT_EQ(edge.First("cat", EncodingAnsi, ssoWholeWords), 65536 - 3);
    EXPECT_EQ(edge.First("cat", EncodingAnsi, ssoWholeWords | ssoBackward), 65536 + 1);
}

// FindNext resumes one character after the last start, so overlapping hits in "aaaa" are 0, 1 and
// 2.
TEST(StreamSearch, FindNextBackwardAndOverlaps)
{
    MemSearch s("aaaa");
    EXPECT_EQ(s.First("aa"), 0);
    EXPECT_EQ(s.Next(), 1);
    EXPECT_EQ(s.Next(), 2);
    EXPECT_EQ(s.Next(), -1);
    // After a failure the found start is -1, and -1 + 1 gives a forward restart at 0.
    EXPECT_EQ(s.Next(), 0); // a forward FindNext after a failed search starts again at 0

    // "one" stands at 0, 6 and 12.
    MemSearch t("one x one x one");
    EXPECT_EQ(t.First("one", EncodingAnsi, ssoBackward), 12); // backward from 0: from the end
    EXPECT_EQ(t.Next(false), 6);
    EXPECT_EQ(t.Next(true), 12);
    EXPECT_EQ(t.First("one"), 0);
    // Backward from a hit at 0, no whole occurrence ends before the found one's last character, so
    // nothing is found.
    EXPECT_EQ(t.Next(true), -1);
    // A forward start of 5 finds 6; previous then searches backward from 6 + 1 = 7, which still
    // excludes the hit at 6.
    EXPECT_EQ(t.First("one", EncodingAnsi, 0, 5), 6);
    EXPECT_EQ(t.Next(true), 0);
    EXPECT_EQ(t.engine.SavedOptions(), 0); // FindNext leaves the saved options alone

    // Offsets are in bytes: "ab" at characters 0, 3 and 6 gives 0, 6 and 12, each 4 bytes long.
    const QByteArray wide = Utf16Le("ab ab ab");
    MemSearch u(wide);
    EXPECT_EQ(u.First("AB", EncodingUtf16LE, ssoBackward), 12);
    EXPECT_EQ(u.Next(), 6);
    EXPECT_EQ(u.Next(true), 12);
    EXPECT_EQ(u.engine.FoundLength(), 4);
}

// Setting go to false on the first call, made before any block is read, ends the search as not
// found with length 0.
TEST(StreamSearch, ProgressStopsAndSaveRestore)
{
    MemSearch s(Filler(300000) + "needle");
    int calls = 0;
    s.engine.OnProgress = [&](qint64, qint64, bool &go) {
        ++calls;
        go = false;
    };
    EXPECT_FALSE(s.engine.FindFirst("needle", 0, EncodingAnsi, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.engine.FoundLength(), 0);
    s.engine.OnProgress = nullptr;

    EXPECT_TRUE(s.engine.FindFirst("needle", 0, EncodingAnsi, 0));
    // SaveOptions keeps the text, encoding and found start. RestoreOptions brings them back after
    // a different failed search.
    s.engine.SaveOptions();
    EXPECT_FALSE(s.engine.FindFirst("zzz", 0, EncodingOem, ssoCaseSens));
    s.engine.RestoreOptions();
    EXPECT_EQ(s.engine.SavedText(), "needle");
    EXPECT_EQ(s.engine.FoundStart(), 300000);
    EXPECT_EQ(s.engine.SavedEncoding(), EncodingAnsi);
}

TEST(StreamSearch, ReadErrorsAndSources)
{
    // Size claims 200000 bytes; every seek past 0 throws, and reads return 'x' bytes.
    struct Failing : TSearchStream {
        qint64 Size() override { return 200000; }
        void Seek(qint64 p) override
        {
            if (p > 0)
                throw EZolvError("kaputt");
        }
        qint64 Read(char *b, qint64 n) override
        {
            memset(b, 'x', size_t(n));
            return n;
        }
    } failing;
    TStreamSearch engine;
    engine.SetStream(&failing);
    try {
        engine.FindFirst("needle", 0, EncodingAnsi, 0);
        FAIL() << "no error";
    } catch (const EZolvError &e) {
        // "needle" has 6 characters, so the second block starts at 65536 - (6 + 1) = 65529. The
        // error names that offset.
        EXPECT_EQ(e.Message(), "Read error at offset 65529");
    }
    // A read that fails without raising ends the data.
    struct Short : TSearchStream {
        qint64 Size() override { return 200000; }
        void Seek(qint64 p) override { pos = p; }
        qint64 Read(char *b, qint64 n) override
        {
            if (pos > 0)
                return -1;
            memset(b, 'x', size_t(n));
            return n;
        }
        qint64 pos = 0;
    } shortRead;
    engine.SetStream(&shortRead);
    EXPECT_FALSE(engine.FindFirst("needle", 0, EncodingAnsi, 0));

    // A missing file throws, and the engine is left with no stream.
    EXPECT_THROW(engine.SetFileName("/nonexistent/zolv"), EZolvError);
    EXPECT_EQ(engine.Stream(), nullptr);
}

// ---------------------------------------------------------------------------------------
// A literal transcription of the block algorithm: per block the bytes are turned into
// comparison characters, compared position by position, the text converted for every block.
// Comparison characters are packed into integers: a byte or a code unit as itself, a
// character of several ANSI bytes as those bytes with bit 31 set.

namespace {

// The fields mirror the engine's saved text, encoding, options and found start. progress records
// each reported position, and a stopAtCall of n stops at the n-th report.
struct RefSearch {
    TEncodingContext enc; // the pages the search runs under
    QByteArray data;
    std::vector<qint64> progress;
    int stopAtCall = -1;
    QString savedText;
    TStreamEncoding savedEncoding = 0;
    TStreamSearchOptions savedOptions = 0;
    qint64 foundStart = -1;
    qint64 foundLength = 0; // in characters of the source, of the form found
    // Counts hits made by the legacy form, so the caller can check that form was actually
    // exercised.
    int legacyHits = 0;

    // A single byte stays itself. Longer sequences shift the value 8 bits per byte, XOR in the
    // byte and bit 31, then set bit 31. Bytes 0xC3 0x84 give 0x8000C384, which can never equal a
    // single byte.
    static uint32_t Pack(const QByteArray &b)
    {
        if (b.size() == 1)
            return uchar(b[0]);
        uint32_t v = 0x80000000u;
        for (char ch : b)
            v = (v << 8) ^ uchar(ch) ^ 0x80000000u;
        return v | 0x80000000u;
    }
    // Only values below 128 can be delimiters, so packed multi-byte characters and non-ASCII units
    // always count as word characters.
    static bool Delim(uint32_t v) { return v < 128 && IsWordDelimiter(v); }

    // The comparison characters of a piece of the stream, as read and folded.
    void Convert(const QByteArray &block, TStreamEncoding e, bool fold, std::vector<uint32_t> &asRead,
                 std::vector<uint32_t> &folded)
    {
        // There are four paths. UTF-16 compares code units. An ANSI or UTF-8 encoding under a
        // UTF-8 text page compares raw bytes. A single-byte page under a UTF-8 page decodes each
        // byte to one packed ANSI character. Any other page decodes, converts to ANSI and compares
        // bytes.
        asRead.clear();
        folded.clear();
        if (CharSizeOfEncoding(e) == 2) {
            const QString units = BytesToUtf16(block.constData(), block.size(), e == EncodingUtf16BE);
            const QString low = FoldCaseUtf16(units);
            for (qsizetype i = 0; i < units.size(); ++i) {
                asRead.push_back(units[i].unicode());
                folded.push_back(fold ? low[i].unicode() : units[i].unicode());
            }
            return;
        }
        if (enc.textPage == CpUtf8 && (e == 0 || EffectiveCodePageOfEncoding(e, enc) == CpUtf8)) {
            // Valid UTF-8 decodes and encodes to itself; invalid bytes are kept as they are.
            const QByteArray low = FoldCaseAnsi(block, enc);
            for (qsizetype i = 0; i < block.size(); ++i) {
                asRead.push_back(uchar(block[i]));
                folded.push_back(uchar(fold ? low[i] : block[i]));
            }
            return;
        }
        if (enc.textPage == CpUtf8 && PlatformIsSingleByte(EffectiveCodePageOfEncoding(e, enc))) {
            // A single-byte page: one comparison character per byte.
            const QString units = DecodeBlock(block, e, enc);
            for (QChar u : units) {
                const QByteArray a = ToAnsi(QStringView(&u, 1), enc);
                asRead.push_back(Pack(a));
                folded.push_back(Pack(fold ? FoldCaseAnsi(a, enc) : a));
            }
            return;
        }
        const QByteArray a = ToAnsi(DecodeBlock(block, e, enc), enc);
        const QByteArray low = FoldCaseAnsi(a, enc);
        for (qsizetype i = 0; i < a.size(); ++i) {
            asRead.push_back(uchar(a[i]));
            folded.push_back(uchar(fold ? low[i] : a[i]));
        }
    }

    // Converts the text the same way Convert handles the stream. Under a UTF-8 text page with a
    // single-byte stream page, the lead byte sets each character's length: below 0x80 one byte,
    // 0xE0 and up three, 0xF0 and up four, else two. Each character then packs to one value, as
    // Convert does.
    void ConvertText(const QString &t, TStreamEncoding e, bool fold, std::vector<uint32_t> &out)
    {
        out.clear();
        if (CharSizeOfEncoding(e) == 2) {
            const QString f = fold ? FoldCaseUtf16(t) : t;
            for (QChar u : f)
                out.push_back(u.unicode());
            return;
        }
        QByteArray a = ToAnsi(t, enc);
        if (fold)
            a = FoldCaseAnsi(a, enc);
        const bool utf8Chars = enc.textPage == CpUtf8 && e != 0 &&
                               PlatformIsSingleByte(EffectiveCodePageOfEncoding(e, enc));
        for (qsizetype i = 0; i < a.size();) {
            qsizetype len = 1;
            if (utf8Chars) {
                const uchar b = uchar(a[i]);
                len = b < 0x80 ? 1 : (b >= 0xF0 ? 4 : (b >= 0xE0 ? 3 : 2));
            }
            out.push_back(Pack(a.mid(i, len)));
            i += len;
        }
    }

    // The legacy form of an "ANSI" search: with a UTF-8 text page and a legacy page beside
    // it, a text that is not plain ASCII also stands in a file as its characters in that
    // page, one byte each; ignoring case, both sides are lower-cased unit by unit.
    const std::array<char16_t, 256> *LegacyTable(const QString &T, TStreamEncoding e)
    {
        // A legacy form needs an ANSI search, a UTF-8 text page and a legacy page that is not
        // UTF-8. All-ASCII texts have the same bytes in both forms, so they get no second form.
        if (e != EncodingAnsi || enc.textPage != CpUtf8 || enc.legacyPage == CpUtf8)
            return nullptr;
        if (std::all_of(T.begin(), T.end(), [](QChar ch) { return ch.unicode() < 0x80; }))
            return nullptr;
        return SingleByteTable(enc.legacyPage);
    }
    static bool LegacyDelim(const std::array<char16_t, 256> &table, uchar b) { return Delim(table[b]); }

    // Positions before the data or past its end count as delimiters. Otherwise the character at
    // offset is decoded unfolded, and an empty decode also counts as a delimiter.
    bool DelimAt(qint64 offset, TStreamEncoding e)
    {
        const int c = CharSizeOfEncoding(e);
        if (offset < 0 || offset + c > data.size())
            return true;
        std::vector<uint32_t> r, f;
        Convert(data.mid(offset, c), e, false, r, f);
        return r.empty() || Delim(r[0]);
    }

    qint64 SearchStream(const QString &T, TStreamEncoding e, TStreamSearchOptions o, qint64 S)
    {
        if (T.isEmpty())
            return -1;
        // An empty text, or a stream shorter than one character, is never searched.
        const qint64 c = CharSizeOfEncoding(e);
        const qint64 size = data.size();
        if (size < c)
            return -1;
        const bool forward = !(o & ssoBackward);
        const bool fold = !(o & ssoCaseSens);
        std::vector<uint32_t> t;
        ConvertText(T, e, fold, t);
        const std::array<char16_t, 256> *legacy = LegacyTable(T, e);
        const QString legacyText = fold ? FoldCaseUtf16(T) : T;
        // L8 and LL are the lengths of the two forms in comparison characters. The block overlap
        // uses the longer one, L, so neither form is split between blocks.
        const qint64 L8 = qint64(t.size());
        const qint64 LL = legacy ? legacyText.size() : 0;
        const qint64 L = std::max(L8, LL);
        // Rounds down to a character boundary. With size 7 and c = 2, align(7) is 6 and maxPos is
        // 4.
        auto align = [c](qint64 x) { return (x / c) * c; };
        const qint64 maxPos = std::max<qint64>(align(size) - c, 0);
        qint64 cur = align(S);
        // Forward from past the end finds nothing; backward clamps to the last character.
        if (cur > maxPos) {
            if (forward)
                return -1;
            cur = maxPos;
        }
        // Backward from before 0 finds nothing; forward clamps to 0.
        if (cur < 0) {
            if (!forward)
                return -1;
            cur = 0;
        }
        auto report = [&]() {
            progress.push_back(cur);
            return stopAtCall < 0 || int(progress.size()) < stopAtCall;
        };
        if (!report())
            return -1;
        for (;;) {
            qint64 start, len;
            // A backward block ends just after the character at cur. From cur = 69999 with c = 1,
            // it starts at 4464 and is 65536 bytes long.
            if (forward) {
                start = cur;
                len = 65536;
            } else {
                start = std::max<qint64>(cur - (65536 - c), 0);
                len = std::min<qint64>(cur - start + c, 65536);
            }
            const QByteArray block = data.mid(start, len);
            const qint64 n = block.size();
            // A block shorter than 65536 bytes means the data ended, so it is the last one.
            const bool last = n < 65536;
            std::vector<uint32_t> b, bf;
            Convert(block, e, fold, b, bf);
            const qint64 count = qint64(bf.size());
            // Every start at which a form fits; forwards, a block that is not the last
            // leaves the starts at which the longer form does not fit to the next block.
            const qint64 lastI = forward && !last ? count - L + 1 : count - std::min(L8, legacy ? LL : L8) + 1;
            // i is 1-based. Neighbours inside the block come from the unfolded characters b; those
            // outside it are read from the stream through DelimAt.
            auto utf8At = [&](qint64 i) {
                if (i - 1 + L8 > count)
                    return false;
                for (qint64 j = 0; j < L8; ++j)
                    if (bf[size_t(i - 1 + j)] != t[size_t(j)])
                        return false;
                if (o & ssoWholeWords) {
                    const bool before = i >= 2 ? Delim(b[size_t(i - 2)]) : DelimAt(start + (i - 2) * c, e);
                    const bool after = i - 1 + L8 < qint64(b.size()) ? Delim(b[size_t(i - 1 + L8)])
                                                                      : DelimAt(start + (i - 1 + L8) * c, e);
                    if (!before || !after)
                        return false;
                }
                return true;
            };
            // Each raw byte is mapped through the page table and folded one unit at a time before
            // it is compared. Whole-word neighbours are read from the data bytes, and bytes
            // outside the data count as delimiters.
            auto legacyAt = [&](qint64 i) {
                if (!legacy || i - 1 + LL > qint64(block.size()))
                    return false;
                for (qint64 j = 0; j < LL; ++j) {
                    const char16_t u = (*legacy)[uchar(block[i - 1 + j])];
                    if ((fold ? FoldCaseUtf16(QString(QChar(u)))[0] : QChar(u)) != legacyText[j])
                        return false;
                }
                if (o & ssoWholeWords) {
                    const qint64 before = start + i - 2, after = start + i - 1 + LL;
                    if (before >= 0 && !LegacyDelim(*legacy, uchar(data[before])))
                        return false;
                    if (after < data.size() && !LegacyDelim(*legacy, uchar(data[after])))
                        return false;
                }
                return true;
            };
            // Forward checks starts in ascending order, backward in descending order. At each
            // start the UTF-8 form is tried before the legacy one, so a place is reported only
            // once.
            for (qint64 k = 1; k <= lastI; ++k) {
                const qint64 i = forward ? k : lastI - k + 1;
                if (utf8At(i)) {
                    foundLength = L8;
                    return start + (i - 1) * c;
                }
                if (legacyAt(i)) {
                    ++legacyHits;
                    foundLength = LL;
                    return start + (i - 1) * c;
                }
            }
            // Reported after each block without a hit, while cur still holds that block's start.
            if (!report())
                return -1;
            // Forward, blocks advance by 65536 - (L + 1) * c, so consecutive blocks overlap by L +
            // 1 characters: with L = 4, from 0 to 65531. Backward, they step back by the block
            // length minus the same overlap.
            if (forward)
                cur = cur + 65536 - (L + 1) * c;
            else
                cur = cur - len + (L + 1) * c;
            cur = align(cur);
            // If the overlap fills the whole block, cur would not move, so this transcription
            // stops; longer texts are tested against fixed expectations instead.
            if (65536 - (L + 1) * c <= 0)
                return -1;
            if (cur < 0 || cur > maxPos || last)
                return -1;
        }
    }

    // Backward from 0 means from the end: LLONG_MAX is clamped to the last character in
    // SearchStream.
    qint64 FindFirst(const QString &T, qint64 S, TStreamEncoding e, TStreamSearchOptions o)
    {
        savedText = T;
        savedEncoding = e;
        savedOptions = o;
        if ((o & ssoBackward) && S == 0)
            S = LLONG_MAX;
        return foundStart = SearchStream(T, e, o, S);
    }

    qint64 FindNext(bool previous)
    {
        const qint64 c = CharSizeOfEncoding(savedEncoding);
        std::vector<uint32_t> t;
        ConvertText(savedText, savedEncoding, !(savedOptions & ssoCaseSens), t);
        // The length of the occurrence found last, in the form it was found in.
        const qint64 L = foundStart >= 0 ? foundLength : qint64(t.size());
        // previous flips the saved direction for this call only.
        const bool backward = bool(savedOptions & ssoBackward) != previous;
        // Backward, the new start is the character before the found hit's last one, so a new hit
        // must end earlier. With foundStart 6, L = 3 and c = 1 it is 7, so starts up to 5 fit.
        // Forward resumes one character after the hit.
        const qint64 start = backward ? foundStart + (L - 2) * c : foundStart + c;
        TStreamSearchOptions o = savedOptions;
        // Only the local copy is flipped; savedOptions stays as FindFirst set it.
        if (previous)
            o ^= ssoBackward;
        return foundStart = SearchStream(savedText, savedEncoding, o, start);
    }
};

// Random streams built from pieces that make matches, near misses and block-edge cases.
struct Generator {
    TEncodingContext enc;
    std::mt19937 rng;
    explicit Generator(unsigned seed) : rng(seed) {}
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    QString Term(TStreamEncoding e)
    {
        // The terms mix ASCII, letters with case pairs, ß, Σσ, characters missing from some pages,
        // a blank, a period and '_'.
        static const char16_t *const pool[] = {u"ab", u"aB", u"a", u"Ab.", u"äb", u"ÄB", u"ß", u"x y", u"Σσ", u"ab_",
                                               u"€", u"-", u"aa", u"Bä", u"k", u"ÿ", u"İ", u"STRAßE", u"Łódź", u"ŁÓ", u"Größe"};
        (void)e;
        return QString::fromUtf16(pool[Int(0, int(std::size(pool)) - 1)]);
    }

    // Bytes of a piece in the stream's encoding.
    QByteArray Encode(const QString &s, TStreamEncoding e)
    {
        if (e == EncodingUtf16LE)
            return Utf16Le(s);
        if (e == EncodingUtf16BE)
            return Utf16Be(s);
        // Under a UTF-8 text page with a legacy page, about one piece in three is written in the
        // legacy page, so both forms occur.
        if (e == EncodingAnsi && enc.textPage == CpUtf8) {
            // With a legacy page beside UTF-8, files hold either form.
            if (enc.legacyPage != CpUtf8 && Int(0, 2) == 0)
                return PlatformEncode(enc.legacyPage, s);
            return s.toUtf8();
        }
        if (e == EncodingAnsi)
            return PlatformEncode(enc.textPage, s);
        return PlatformEncode(EffectiveCodePageOfEncoding(e, enc), s);
    }

    // Sizes: one round in six is tiny (0..40 bytes), one in six is within 20 bytes of one block,
    // and the rest are 100..200000 bytes. UTF-16 sizes are rounded down to even.
    QByteArray Data(const QString &term, TStreamEncoding e)
    {
        const int c = CharSizeOfEncoding(e);
        const int kind = Int(0, 5);
        qsizetype size = kind == 0 ? Int(0, 40) : (kind == 1 ? 65536 + Int(-20, 20) : Int(100, 200000));
        if (c == 2)
            size &= ~qsizetype(1);
        static const char16_t *const pieces[] = {u" ", u".", u"_", u"x", u"Ä", u"ä", u"b", u"B", u"a", u"A",
                                                 u"ß", u"σ", u"Σ", u"\u212A", u"y", u"€", u"ı"};
        QByteArray d;
        while (d.size() < size) {
            // Out of 100 draws: 8 insert the term, 4 lower case, 4 upper case, 4 a raw byte, 20 a
            // filler run, and 60 a single piece from the list.
            const int r = Int(0, 99);
            if (r < 8)
                d += Encode(term, e);
            else if (r < 12)
                d += Encode(term.toLower(), e);
            else if (r < 16)
                d += Encode(term.toUpper(), e);
            else if (r < 20)
                d += char(Int(0, 255)); // raw bytes, also invalid UTF-8 and odd alignment
            else if (r < 40)
                d += QByteArray(Int(1, 300), c == 2 ? '\0' : 'x');
            else
                d += Encode(QString::fromUtf16(pieces[Int(0, int(std::size(pieces)) - 1)]), e);
        }
        d.truncate(size);
        // Occurrences placed across block edges (forward and backward placements).
        const QByteArray occ = Encode(Int(0, 1) ? term : term.toUpper(), e);
        // Only streams longer than a block get up to three placed occurrences. Each is moved back
        // by up to its own length from a multiple of the forward block step, plus jitter, so it
        // straddles a block edge.
        for (int k = 0; k < 3 && size > 65536; ++k) {
            const qsizetype edge = Int(1, 3) * (65536 - (term.size() + 1) * c) + Int(-8, 8) * c;
            const qsizetype at = std::clamp<qsizetype>(edge - Int(0, int(occ.size())), 0, size - occ.size());
            if (at >= 0)
                d.replace(at, occ.size(), occ);
        }
        return d;
    }
};

// Each round draws an encoding, a term, a stream and a start. Both searches run FindFirst and
// three FindNext calls, and their starts, lengths and progress records must match. ASSERT ends the
// round at the first difference.
void CompareWithReference(unsigned seed, int rounds, int ansiPage, int legacyPage = CpUtf8)
{
    const TEncodingContext pages = TextPage(ansiPage, legacyPage);
    int legacyHits = 0;
    Generator g(seed);
    g.enc = pages;
    TempTree files;
    const TStreamEncoding encodings[] = {EncodingAnsi, EncodingOem, EncodingMac, EncodingUtf16LE,
                                         EncodingUtf16BE, 10 /* 1252 */, 52 /* 10007 */, 95 /* EUC-CN */};
    for (int round = 0; round < rounds; ++round) {
        // With a legacy page, half the rounds search "ANSI", where the two forms meet.
        const bool twoForms = ansiPage == CpUtf8 && legacyPage != CpUtf8;
        const TStreamEncoding e =
            twoForms && g.Int(0, 1) ? EncodingAnsi : encodings[g.Int(0, int(std::size(encodings)) - 1)];
        const QString term = g.Term(e);
        RefSearch ref;
        ref.enc = pages;
        ref.data = g.Data(term, e);
        TMemoryStream stream(ref.data);
        TStreamSearch engine;
        engine.SetEncodingContext(pages);
        // Every fourth round reads a file, through the stream's read-ahead.
        const bool viaFile = round % 4 == 3;
        if (viaFile)
            engine.SetFileName(files.File(QStringLiteral("round.bin"), ref.data));
        else
            engine.SetStream(&stream);
        std::vector<qint64> progress;
        // The engine's callback stops at the same call number as RefSearch's report, so both stop
        // at the same block.
        engine.OnProgress = [&](qint64 cur, qint64, bool &go) {
            progress.push_back(cur);
            go = ref.stopAtCall < 0 || int(progress.size()) < ref.stopAtCall;
        };
        // One round in ten stops at call 1, 2 or 3.
        if (g.Int(0, 9) == 0)
            ref.stopAtCall = g.Int(1, 3);
        // Case is kept here: the folding is compared with its own plain reference in
        // CaseFold_test.cpp; this transcription checks the blocks, directions and words.
        const TStreamSearchOptions options = TStreamSearchOptions(g.Int(0, 7) | ssoCaseSens);
        const qint64 size = ref.data.size();
        const int startKind = g.Int(0, 3);
        // A quarter of the rounds start at 0, a quarter within 3 of 0 (negatives included), and
        // the rest anywhere up to 5 bytes outside the data.
        const qint64 start = startKind == 0 ? 0 : (startKind == 1 ? g.Int(-3, 3) : g.Int(-5, int(size) + 5));
        const std::string what = QStringLiteral("seed %1 round %2 ansi %3 enc %4 term '%5' size %6 opt %7 start %8")
                                 .arg(seed).arg(round).arg(ansiPage).arg(e).arg(term).arg(size).arg(options).arg(start)
                                 .toStdString() + (viaFile ? " file" : "");
        const qint64 expected = ref.FindFirst(term, start, e, options);
        engine.FindFirst(term, start, e, options);
        ASSERT_EQ(engine.FoundStart(), expected) << what;
        if (expected >= 0) {
            // RefSearch counts characters of the source; multiplying by the character size gives
            // the engine's length in bytes.
            ASSERT_EQ(engine.FoundLength(), ref.foundLength * CharSizeOfEncoding(e)) << what;
        }
        ASSERT_EQ(progress, ref.progress) << what;
        for (int k = 0; k < 3; ++k) {
            const bool previous = g.Int(0, 1);
            // Progress is cleared so each FindNext is compared on its own calls.
            ref.progress.clear();
            progress.clear();
            const qint64 next = ref.FindNext(previous);
            engine.FindNext(previous);
            ASSERT_EQ(engine.FoundStart(), next) << what << " next " << k << " previous " << previous;
            ASSERT_EQ(progress, ref.progress) << what << " next " << k;
        }
        legacyHits += ref.legacyHits;
    }
    // The legacy form was really met, not only the UTF-8 one.
    if (ansiPage == CpUtf8 && legacyPage != CpUtf8) {
        // Requires more than one legacy hit per ten rounds, so the legacy path is not left
        // untested.
        EXPECT_GT(legacyHits, rounds / 10);
    }
}

} // namespace

// Each test uses a fixed seed so that a failure repeats exactly.
TEST(StreamSearchReference, SameResultsAsTheLiteralAlgorithmUtf8Ansi) { CompareWithReference(4711, 300, CpUtf8); }

// "ANSI" as UTF-8 and a legacy page beside it: both forms in one search.
TEST(StreamSearchReference, SameResultsAsTheLiteralAlgorithmUtf8AndLegacyAnsi)
{
    CompareWithReference(4712, 250, CpUtf8, CpWindows1252);
    CompareWithReference(4713, 150, CpUtf8, 1250);
}

TEST(StreamSearchReference, SameResultsAsTheLiteralAlgorithmWindows1252Ansi)
{
    CompareWithReference(815, 200, CpWindows1252);
}

// Files larger than the stream's read-ahead: the blocks served from the bytes read ahead
// (forward, backward, FindNext both ways) give what the same bytes in memory give.
TEST(StreamSearchReference, FileReadAheadGivesTheSameResultsAsMemory)
{
    std::mt19937 rng(2024);
    auto pick = [&](qint64 lo, qint64 hi) { return std::uniform_int_distribution<qint64>(lo, hi)(rng); };
    TempTree files;
    // Files of 3 to 5 read-ahead sizes force several refills, and the blocks are served from bytes
    // already read ahead.
    const qint64 ahead = TFileStream::ReadAheadSize;
    for (int round = 0; round < 12; ++round) {
        const bool wide = round % 3 == 2;
        const TStreamEncoding e = wide ? EncodingUtf16LE : EncodingAnsi;
        const QString term = round % 2 ? QStringLiteral("Needle") : QStringLiteral("ab");
        const QByteArray occ = wide ? Utf16Le(term) : term.toUtf8();
        QByteArray data(pick(3 * ahead, 5 * ahead) & ~qint64(1), wide ? '\0' : 'x');
        // Occurrences across the ends of the read-ahead and of the blocks, and a few anywhere.
        for (int k = 0; k < 6; ++k) {
            // Half the occurrences lie near multiples of the read-ahead size, the others near
            // multiples of the forward block step, each with up to 12 bytes of jitter.
            const qint64 edge = k < 3 ? pick(1, 4) * ahead : pick(1, 20) * (65536 - (term.size() + 1) * (wide ? 2 : 1));
            const qint64 at = std::clamp<qint64>(edge + pick(-12, 12), 0, data.size() - occ.size());
            data.replace(at, occ.size(), occ);
        }
        const QString path = files.File(QStringLiteral("big.bin"), data);
        TMemoryStream stream(data);
        TStreamSearch inMemory, inFile;
        inMemory.SetStream(&stream);
        inFile.SetFileName(path);
        // Forward with case ignored, then backward with case respected, each from a random start.
        for (TStreamSearchOptions o : {TStreamSearchOptions(0), TStreamSearchOptions(ssoBackward | ssoCaseSens)}) {
            const qint64 start = pick(0, data.size());
            inMemory.FindFirst(term, start, e, o);
            inFile.FindFirst(term, start, e, o);
            ASSERT_EQ(inFile.FoundStart(), inMemory.FoundStart()) << round << " start " << start;
            for (int k = 0; k < 8; ++k) {
                // About one FindNext in three is reversed with previous.
                const bool previous = pick(0, 2) == 0;
                inMemory.FindNext(previous);
                inFile.FindNext(previous);
                ASSERT_EQ(inFile.FoundStart(), inMemory.FoundStart()) << round << " next " << k;
            }
        }
    }
}
