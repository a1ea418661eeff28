// Replacing in files: the new bytes in each file's own form, the groups and case of a
// pattern's replacement, and the diff that shows it.
#include "content/ContentTest.h"
#include "replace/ReplacePlan.h"
#include "replace/UnifiedDiff.h"
#include "support/Errors.h"
#include "support/SpawnProgram.h"
#include "support/Slurp.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace {

// UTF-8 for text and Windows-1252 as the legacy page, used for files that are not valid UTF-8.
TEncodingContext GermanPages()
{
    TEncodingContext c;
    c.textPage = CpUtf8;
    c.legacyPage = CpWindows1252;
    return c;
}

// The cases below use encoding index 0 for UTF-8 or the legacy page, 1 for the OEM page, 2 for the
// Mac page, 3 and 4 for UTF-16 little and big endian, 5 to read a byte-order mark.
TReplaceQuery Query(const QString &term, int encodingIndex = 0, bool regex = false, bool caseSensitive = false)
{
    TReplaceQuery q;
    q.term = term;
    q.regex = regex;
    q.caseSensitive = caseSensitive;
    q.encodingIndex = encodingIndex;
    q.encodings = GermanPages();
    return q;
}

// Each UTF-16 code unit becomes two bytes, high first for big endian; no byte-order mark is added,
// so callers prepend one where a case needs it.
QByteArray Utf16(const QString &text, bool bigEndian)
{
    QByteArray out;
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

// A plan together with the bytes it was made from and the bytes its edits give; nothing is written
// back to disk.
struct TPlanned {
    TFilePlan plan;
    QByteArray before;
    QByteArray after;
};

TPlanned PlanOn(TempTree &t, const QByteArray &content, const TReplaceQuery &query, const QString &replacement,
                bool keepCase = false)
{
    // Every plan reads the same file name, which is why each case makes a fresh TempTree.
    const QByteArray path = QFile::encodeName(t.File(QStringLiteral("f.txt"), content));
    TFileMatches matches(query);
    TReplacement r(query, replacement, keepCase);
    TPlanned p;
    // PlanFile hands back the bytes it read, so the edits are applied to exactly what was planned
    // on.
    p.plan = PlanFile(path, query, matches, r, &p.before);
    // The edited bytes are computed in memory, so the tests check the result without writing a
    // file.
    p.after = ApplyEdits(p.before, p.plan.edits);
    return p;
}

struct TFormCase {
    const char *name;
    int encodingIndex;
    QByteArray before;
    QString term;
    QString replacement;
    QByteArray after;
};

// Every byte outside the matches stays: line ends of every kind, a missing last line end, the
// byte-order mark, and the encoding of the new text is the file's own.
TEST(ReplaceForms, KeepEveryByteOutsideTheMatches)
{
    // Both texts have non-ASCII letters and differ in length, so every shift in bytes is
    // exercised.
    const QString old = QStringLiteral("Grüße"), neu = QStringLiteral("Maß");
    // The second case has an upper-case hit, matched because queries here ignore case unless told
    // otherwise; the legacy case is not valid UTF-8 and must keep its page.
    const TFormCase cases[] = {
        {"utf8 lf", 0, "a Gr\xC3\xBC\xC3\x9F" "e\nb\n", old, neu, "a Ma\xC3\x9F\nb\n"},
        {"utf8 crlf no final newline", 0, "x\r\ngr\xC3\xBC\xC3\x9F" "e\r\nGR\xC3\x9C\xC3\x9F" "E", old, neu,
         "x\r\nMa\xC3\x9F\r\nMa\xC3\x9F"},
        {"mixed line ends and a lone cr", 0, "a\rGr\xC3\xBC\xC3\x9F" "e\r\nb\nGr\xC3\xBC\xC3\x9F" "e\n\n", old, neu,
         "a\rMa\xC3\x9F\r\nb\nMa\xC3\x9F\n\n"},
        {"utf8 with mark", 5, "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\n", old, neu, "\xEF\xBB\xBFMa\xC3\x9F\n"},
        {"legacy page file", 0, "Gr\xFC\xDF" "e\r\n\xE4\r\n", old, neu, "Ma\xDF\r\n\xE4\r\n"},
        {"oem page", 1, "Gr\x81\xE1" "e\n", old, neu, "Ma\xE1\n"},
        {"mac page", 2, "Gr\x9F\xA7" "e", old, neu, "Ma\xA7"},
        {"utf16 le with mark, auto", 5, "\xFF\xFE" + Utf16(u"x\r\nGrüße\r\n"_qs, false), old, neu,
         "\xFF\xFE" + Utf16(u"x\r\nMaß\r\n"_qs, false)},
        {"utf16 le without mark", 3, Utf16(u"Grüße\nGrüße"_qs, false), old, neu, Utf16(u"Maß\nMaß"_qs, false)},
        {"utf16 be with mark", 4, "\xFE\xFF" + Utf16(u"a Grüße\n"_qs, true), old, neu,
         "\xFE\xFF" + Utf16(u"a Maß\n"_qs, true)},
        {"utf16 be auto", 5, "\xFE\xFF" + Utf16(u"Grüße"_qs, true), old, u"€"_qs, "\xFE\xFF" + Utf16(u"€"_qs, true)},
        {"replacement grows and empties", 0, "aXa\nXX\n", u"x"_qs, u""_qs, "aa\n\n"},
    };
    for (const TFormCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        // An empty skip text means the file was planned.
        const TPlanned p = PlanOn(t, c.before, Query(c.term, c.encodingIndex), c.replacement);
        EXPECT_EQ(p.plan.skipped, QString());
        EXPECT_EQ(p.after, c.after);
    }
}

// A replacement the file's encoding cannot hold refuses the file; nothing is written as "?".
TEST(ReplaceForms, RefuseWhatTheEncodingCannotHold)
{
    // Each case gives a replacement the file's form cannot encode; the last is a lone surrogate no
    // UTF-8 can hold.
    const struct {
        const char *name;
        int encodingIndex;
        QByteArray before;
        QString replacement;
    } cases[] = {
        {"euro in oem 850", 1, "Preis\n", u"€"_qs},
        {"greek in a legacy 1252 file", 0, "Preis \xE4\n", u"Ω"_qs},
        {"lone surrogate in utf-8", 0, "Preis\n", QString(QChar(0xD800))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        const TPlanned p = PlanOn(t, c.before, Query(u"Preis"_qs, c.encodingIndex), c.replacement);
        // The whole file is refused: no edits and no wish to write, rather than writing a
        // substitute character.
        EXPECT_TRUE(p.plan.skipped.contains(u"Codierung"_qs)) << qPrintable(p.plan.skipped);
        EXPECT_TRUE(p.plan.edits.empty());
        EXPECT_FALSE(p.plan.WantsWrite());
    }
}

TEST(ReplaceForms, SkipFilesThatAreNotPlainText)
{
    TempTree t;
    const TReplaceQuery q = Query(u"a"_qs);
    TFileMatches matches(q);
    TReplacement r(q, u"b"_qs, false);
    const struct {
        QString name;
        QByteArray content;
        const char *reason;
    } cases[] = {
        {u"bin.dat"_qs, QByteArray("a\0a", 3), "Binär"},
        {u"doc.pdf"_qs, "a", "Dokument"},
        {u"doc.docx"_qs, "a", "Dokument"},
        {u"pack.zip"_qs, "a", "Archiv"},
    };
    for (const auto &c : cases) {
        // The pdf, docx and zip files hold only the plain byte "a", so they are refused by name;
        // only bin.dat is refused for its NUL byte.
        const TFilePlan plan = PlanFile(QFile::encodeName(t.File(c.name, c.content)), q, matches, r);
        EXPECT_TRUE(plan.skipped.contains(QString::fromUtf8(c.reason))) << qPrintable(c.name) << qPrintable(plan.skipped);
    }
    // A path naming a member inside an archive is refused as an archive.
    EXPECT_TRUE(SkippedMemberPlan(QFile::encodeName(t.File(u"pack.zip"_qs)) + "//inner.txt").skipped.contains(u"Archiv"_qs));
    // A folder typed with "//" holds plain files: nothing in the path makes one a member.
    t.File(u"dir/sub/plain.txt"_qs, "a");
    // A double slash after a real folder still names a plain file on disk, which gets its one
    // edit.
    const TFilePlan typed = PlanFile(QFile::encodeName(t.Path(u"dir"_qs)) + "//sub/plain.txt", q, matches, r);
    EXPECT_TRUE(typed.skipped.isEmpty()) << qPrintable(typed.skipped);
    EXPECT_EQ(typed.edits.size(), 1u);
    // A file that does not exist gets a skip reason.
    EXPECT_FALSE(PlanFile(QFile::encodeName(t.Path(u"missing.txt"_qs)), q, matches, r).skipped.isEmpty());
}

TEST(ReplaceText, GroupsOfAPattern)
{
    const struct {
        const char *name;
        QString pattern;
        QString replacement;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"numbered", u"(\\w+)@(\\w+)"_qs, u"$2 at $1"_qs, "mail anna@host now\n", "mail host at anna now\n"},
        {"braced and named", u"(?<day>\\d\\d)\\.(?<mon>\\d\\d)\\."_qs, u"${mon}/${day}/$$"_qs, "am 24.12. und 01.05.\n",
         "am 12/24/$ und 05/01/$\n"},
        {"bare name and group ten", u"(?<w>a)(b)(c)(d)(e)(f)(g)(h)(i)(j)"_qs, u"$w-$10-${1}0"_qs, "abcdefghij\n",
         "a-j-a0\n"},
        {"group that took no part", u"x(y)?z"_qs, u"[$1]"_qs, "xz xyz\n", "[] [y]\n"},
        {"lookahead past the match", u"foo(?=bar)"_qs, u"F"_qs, "foobar foobaz\n", "Fbar foobaz\n"},
        {"umlauts in groups", u"(ü+)"_qs, u"<$1>"_qs, "Tür \xC3\xBC\xC3\xBC\n", "T<\xC3\xBC>r <\xC3\xBC\xC3\xBC>\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        const TPlanned p = PlanOn(t, c.before, Query(c.pattern, 0, true), c.replacement);
        EXPECT_EQ(p.plan.skipped, QString());
        EXPECT_EQ(p.after, c.after);
    }
    // The same groups in a UTF-16 file: the template works on the decoded text.
    TempTree t;
    // Index 3 reads the file as UTF-16 little endian; the groups are filled in on the decoded text
    // and written back in that form.
    const TPlanned p = PlanOn(t, Utf16(u"24.12.\n"_qs, false), Query(u"(\\d+)\\.(\\d+)\\."_qs, 3, true), u"$2-$1"_qs);
    EXPECT_EQ(p.after, Utf16(u"12-24\n"_qs, false));
}

// A literal search text is the text, whatever the pattern syntax would make of it.
TEST(ReplaceText, LiteralTextsMatchThemselves)
{
    TempTree t;
    // Every character here has a meaning in a pattern; a literal query must match them as plain
    // text, ignoring case.
    const QString term = u"a.b*(c)\\E$ [x]{2}\t|"_qs;
    const QByteArray before = "axbc a.b*(c)\\E$ [x]{2}\t| A.B*(C)\\E$ [X]{2}\t|\n";
    // "axbc" is kept because "." is not a wildcard here; both spelled forms, one upper case,
    // become "-".
    EXPECT_EQ(PlanOn(t, before, Query(term), u"-"_qs).after, "axbc - -\n");
}

TEST(ReplaceText, BadTemplatesAreRefusedBeforeAnyFile)
{
    // Two groups, the first named a.
    const TReplaceQuery q = Query(u"(?<a>x)(y)"_qs, 0, true);
    // A missing group number, unknown names, a trailing or lone "$", and an unclosed brace.
    for (const QString &bad : {u"$3"_qs, u"${b}"_qs, u"$b"_qs, u"end $"_qs, u"$-"_qs, u"${a"_qs}) {
        SCOPED_TRACE(qPrintable(bad));
        // The constructor throws, so a bad template stops the run before any file is planned.
        EXPECT_THROW(TReplacement(q, bad, false), EZolvError);
    }
    // A literal search takes "$" as it stands.
    TempTree t;
    // With a literal search no group syntax applies and the replacement is written verbatim.
    EXPECT_EQ(PlanOn(t, "x\n", Query(u"x"_qs), u"$1${a}"_qs).after, "$1${a}\n");
}

TEST(ReplaceText, KeepTheCaseOfEachMatch)
{
    const struct {
        const char *match;
        const char *replacement;
        const char *result;
    } cases[] = {
        {"straße", "Weg", "weg"},   {"STRASSE", "neuer Weg", "NEUER WEG"}, {"Straße", "neuer weg", "Neuer weg"},
        {"sTrAße", "Weg", "Weg"},   {"S", "weg", "Weg"},                   {"s", "Weg", "weg"},
        {"42", "Weg", "Weg"},       {"Äpfel", "übel", "Übel"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.match);
        const QString match = QString::fromUtf8(c.match);
        EXPECT_EQ(InCaseShape(QString::fromUtf8(c.replacement), CaseShapeOf(match)), QString::fromUtf8(c.result));
    }
    // In a file, each match in its own case.
    TempTree t;
    // keepCase on: each hit shapes its own replacement.
    const TPlanned p = PlanOn(t, "katze Katze KATZE\n", Query(u"katze"_qs), u"Hund"_qs, true);
    EXPECT_EQ(p.after, "hund Hund HUND\n");
}

TEST(ReplacePlan, LinesAndTextsOfTheEdits)
{
    TempTree t;
    const TPlanned p = PlanOn(t, "eins\r\nzwei Zwei\rdrei\nzwei", Query(u"zwei"_qs), u"2"_qs);
    ASSERT_EQ(p.plan.edits.size(), 3u);
    EXPECT_EQ(p.plan.edits[0].line, 2);
    EXPECT_EQ(p.plan.edits[1].line, 2);
    EXPECT_EQ(p.plan.edits[1].oldText, u"Zwei"_qs);
    EXPECT_EQ(p.plan.edits[2].line, 4);
    // Occurrences left out stay as they are.
    std::vector<TReplaceEdit> some = p.plan.edits;
    // An edit marked not chosen leaves its occurrence as it stands while the others still apply.
    some[1].chosen = false;
    EXPECT_EQ(ApplyEdits(p.before, some), "eins\r\n2 Zwei\rdrei\n2");
    // The count is grouped with dots and uses the singular for one file.
    EXPECT_EQ(ReplaceCountText(1234, 1), u"1.234 Ersetzungen in 1 Datei"_qs);
}

// The diff is what `diff -u` itself writes for the old and the new file.
TEST(ReplaceDiff, SameAsDiffItself)
{
    QByteArray many;
    for (int i = 1; i <= 30; ++i)
        many += "Zeile " + QByteArray::number(i) + (i % 9 == 0 ? " alt" : "") + "\n";
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"one line", "alt\n"},
        {"no final newline", "a\nb\nalt"},
        {"crlf", "a\r\nalt\r\nb\r\n"},
        {"hunks apart and together", many},
        {"replacement with a line end", "x alt y\nz\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        // This case gives a replacement with a line end, so one old line becomes two new ones.
        const bool multiline = QByteArrayView(c.name) == "replacement with a line end";
        const TPlanned p = PlanOn(t, c.content, Query(u"alt"_qs), multiline ? u"neu\nzeile"_qs : u"neu"_qs);
        const QString after = t.File(u"after.txt"_qs, p.after);
        const QByteArray path = QFile::encodeName(t.Path(u"f.txt"_qs));
        // The labels replace diff's file names and times, so the header lines are fixed and match
        // what UnifiedDiff writes.
        const TSpawnResult diff = SpawnProgram(
            {"diff", "-u", "--label", "a/" + path, "--label", "b/" + path, path, QFile::encodeName(after)});
        // diff exits with 1 when the files differ; 0 or 2 would mean no change or a failure of
        // diff itself.
        ASSERT_EQ(diff.exitCode, 1) << diff.err.constData();
        // The output must equal diff's byte for byte.
        EXPECT_EQ(UnifiedDiff(path, p.before, p.plan), diff.out);
    }
}

TEST(ReplaceDiff, OtherEncodingsShowAsUtf8)
{
    TempTree t;
    // A UTF-16 file with a byte-order mark, read with index 5.
    const TPlanned p = PlanOn(t, "\xFF\xFE" + Utf16(u"Grüße\n"_qs, false), Query(u"Grüße"_qs, 5), u"Maß"_qs);
    // The diff lines are UTF-8 whatever the file's form, the mark is not shown, and a one-line
    // hunk gives its range without a count.
    EXPECT_EQ(UnifiedDiff("f", p.before, p.plan), "--- a/f\n+++ b/f\n@@ -1 +1 @@\n-Gr\xC3\xBC\xC3\x9F" "e\n+Ma\xC3\x9F\n");
}

} // namespace
