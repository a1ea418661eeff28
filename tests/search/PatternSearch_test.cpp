// A run whose content text is a regular expression: the files found, on one thread and on
// several, with each file's own encoding under "Automatisch", and a bad pattern that ends
// the run before it begins.
#include "search/RunSearch.h"
#include "support/Errors.h"
#include "support/TempTree.h"

#include "content/Pages.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Keeps each hit's path relative to the root and counts the calls to Started. Both overrides
// answer true, so the sink never stops a run, and the count shows whether a run began at all.
struct TPathSink : TSearchSink {
    QString root;
    QStringList hits;
    int started = 0;
    bool Hit(const TSearchHit &hit) override
    {
        // Path() is native bytes. Decoding them and dropping as many characters as the root has
        // leaves the name that the cases list, such as "utf8.txt".
        hits << QFile::decodeName(hit.Path()).mid(root.size());
        return true;
    }
    bool Started(qsizetype) override
    {
        ++started;
        return true;
    }
};

// Writes each UTF-16 unit as two bytes, with no byte-order mark; callers add FF FE or FE FF
// themselves for the "mark" files. For example, 'F' (0x0046) gives 46 00 in little-endian and 00
// 46 in big-endian.
QByteArray Utf16(const QString &s, bool bigEndian)
{
    QByteArray out;
    for (QChar ch : s) {
        const char lo = char(ch.unicode() & 0xFF), hi = char(ch.unicode() >> 8);
        bigEndian ? out.append(hi).append(lo) : out.append(lo).append(hi);
    }
    return out;
}

} // namespace

TEST(PatternSearch, FindsFilesByTheirLinesInTheirEncoding)
{
    // With the Windows-1252 page, the byte 0xDF in legacy.txt reads as ß.
    const TEncodingContext pages = LegacyPage(CpWindows1252);
    TempTree t;
    const QString line = QStringLiteral("Fehler: 42 in der Hauptstraße\n");
    t.File("utf8.txt", line.toUtf8());
    t.File("legacy.txt", "Fehler: 42 in der Hauptstra\xDF" "e\n");
    t.File("le-mark.txt", "\xFF\xFE" + Utf16(line, false));
    t.File("le-bare.txt", Utf16(line, false));
    t.File("be-mark.txt", "\xFE\xFF" + Utf16(line, true));
    // "Fehler:" and "42" sit on separate lines, so split.txt is left out of the "no match across
    // lines" case, although \s+ would match the line break.
    t.File("split.txt", "Fehler:\n42 Hauptstraße\n");
    struct Case {
        const char *name;
        const char *pattern;
        int encodingIndex;
        bool caseSensitive;
        QStringList hits;
    };
    // "case counts" finds nothing: every line starts with "Fehler", which "^fehler" does not match
    // when case counts.
    const Case cases[] = {
        {"ANSI reads UTF-8 and the legacy page", "(Fehler|Error): [0-9]+ .*stra(ß|ss)e$", 0, false,
         {"legacy.txt", "utf8.txt"}},
        {"Automatisch reads each file as it tells", "(Fehler|Error): [0-9]+ .*stra(ß|ss)e$", 5, false,
         {"be-mark.txt", "le-bare.txt", "le-mark.txt", "legacy.txt", "utf8.txt"}},
        {"UTF-16 LE", "^Fehler: \\d+", 3, true, {"le-bare.txt", "le-mark.txt"}},
        {"case counts", "^fehler", 5, true, {}},
        {"no match across lines", "Fehler:\\s+42", 0, false, {"legacy.txt", "utf8.txt"}},
    };
    // Each thread count runs every case with fresh criteria and a fresh sink.
    for (int threads : {1, 3})
        for (const Case &c : cases) {
            TSearchCriteria criteria;
            criteria.path = t.Root();
            criteria.term = QString::fromUtf8(c.pattern);
            criteria.regex = true;
            criteria.encodingIndex = c.encodingIndex;
            criteria.caseSensitive = c.caseSensitive;
            TPathSink sink;
            sink.root = t.Root();
            RunSearch(criteria, pages, sink, threads);
            // Sorting makes the comparison independent of hit order; the expected lists are
            // already alphabetical.
            sink.hits.sort();
            EXPECT_EQ(sink.hits, c.hits) << c.name << " on " << threads << " threads";
        }
}

TEST(PatternSearch, BadPatternStartsNoRun)
{
    TempTree t;
    t.File("a.txt", "x");
    TSearchCriteria criteria;
    criteria.path = t.Root();
    criteria.term = QStringLiteral("(x");
    criteria.regex = true;
    TPathSink sink;
    // "(x" has an unclosed group, so RunSearch throws before it calls Started, and started stays
    // 0.
    EXPECT_THROW(RunSearch(criteria, TEncodingContext::FromLocale(), sink), EZolvError);
    EXPECT_EQ(sink.started, 0);
    // The same text without the check box is a plain text.
    criteria.regex = false;
    // The same sink is reused, so this run alone raises started to 1.
    EXPECT_NO_THROW(RunSearch(criteria, TEncodingContext::FromLocale(), sink));
    EXPECT_EQ(sink.started, 1);
}

// "Automatisch" for a plain text: each file is searched in the encoding its first bytes tell.
TEST(PatternSearch, AutomaticEncodingOfAPlainText)
{
    const TEncodingContext pages = LegacyPage(CpWindows1252);
    TempTree t;
    const QString line = QStringLiteral("Grüße aus der Hauptstraße\n");
    t.File("utf8.txt", line.toUtf8());
    t.File("legacy.txt", "Gr\xFC\xDF" "e aus der Hauptstra\xDF" "e\n");
    t.File("le-mark.txt", "\xFF\xFE" + Utf16(line, false));
    t.File("le-bare.txt", Utf16(line, false));
    t.File("be-mark.txt", "\xFE\xFF" + Utf16(line, true));
    // zeros.bin is expected in neither search below.
    t.File("zeros.bin", QByteArray(100, '\0'));
    for (int threads : {1, 2}) {
        TSearchCriteria criteria;
        criteria.path = t.Root();
        criteria.term = QStringLiteral("HAUPTSTRASSE");
        criteria.encodingIndex = 5;
        TPathSink sink;
        sink.root = t.Root();
        RunSearch(criteria, pages, sink, threads);
        // The next search matches "Grüße" with a lowercase term, so case is ignored here; only the
        // spelling ß against ss keeps this search empty.
        EXPECT_TRUE(sink.hits.isEmpty()) << "ß is not ss for the plain search";
        criteria.term = QStringLiteral("grüße");
        // The sink is not cleared; the assertion above shows that the first search added nothing,
        // so its hits come from this search alone.
        RunSearch(criteria, pages, sink, threads);
        sink.hits.sort();
        EXPECT_EQ(sink.hits, (QStringList{"be-mark.txt", "le-bare.txt", "le-mark.txt", "legacy.txt", "utf8.txt"}))
            << threads;
    }
}
