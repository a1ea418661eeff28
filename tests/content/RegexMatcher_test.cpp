// Regular expressions line by line: the lines found in every encoding, the matches marked,
// the literal pre-scan against PCRE2 on every line, the messages of bad patterns and the
// limits of a pattern that backtracks without end.
#include "content/RegexMatcher.h"
#include "platform/CodePages.h"
#include "content/StreamSearch.h"
#include "support/Errors.h"
#include "support/Log.h"
#include "support/QtPrint.h"

#include "content/Pages.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// The bytes of a text in an encoding: "utf8", "1252" (and other page numbers), "le", "be".
QByteArray Encode(const QString &text, const QString &how)
{
    if (how == QLatin1String("utf8"))
        return text.toUtf8();
    if (how == QLatin1String("le") || how == QLatin1String("be")) {
        QByteArray out;
        for (QChar ch : text) {
            const char lo = char(ch.unicode() & 0xFF), hi = char(ch.unicode() >> 8);
            if (how == QLatin1String("le"))
                out.append(lo).append(hi);
            else
                out.append(hi).append(lo);
        }
        return out;
    }
    return PlatformEncode(how.toInt(), text);
}

TStreamEncoding EncodingOf(const QString &how)
{
    if (how == QLatin1String("le"))
        return EncodingUtf16LE;
    if (how == QLatin1String("be"))
        return EncodingUtf16BE;
    if (how == QLatin1String("850"))
        return EncodingOem;
    if (how == QLatin1String("10000"))
        return EncodingMac;
    return EncodingAnsi;
}

// The lines of a block, split here on their own terms: start and end of each.
std::vector<std::pair<qsizetype, qsizetype>> SplitLines(const QByteArray &b, int cs)
{
    std::vector<std::pair<qsizetype, qsizetype>> lines;
    auto unit = [&](qsizetype i) -> unsigned {
        if (cs == 1)
            return uchar(b[i]);
        return uchar(b[i]) == 0 ? uchar(b[i + 1]) : uchar(b[i + 1]) == 0 ? uchar(b[i]) : 0xFFFF;
    };
    qsizetype start = 0, i = 0;
    while (i + cs <= b.size()) {
        const unsigned u = unit(i);
        if (u == '\n' || u == '\r') {
            lines.push_back({start, i});
            i += cs;
            if (u == '\r' && i + cs <= b.size() && unit(i) == '\n')
                i += cs;
            start = i;
        } else {
            i += cs;
        }
    }
    if (start < b.size())
        lines.push_back({start, b.size()});
    return lines;
}

// Line numbers (from 1) of the lines ForEachMatchingLine reports.
std::vector<int> FoundLines(TRegexMatcher &m, const QByteArray &b, const TLineDecoding &d, bool literalScan = true)
{
    const auto lines = SplitLines(b, d.CharSize());
    std::vector<int> out;
    m.ForEachMatchingLine(b, d, [&](qsizetype start, qsizetype end) {
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k].first == start) {
                EXPECT_EQ(lines[k].second, end) << "line " << k + 1;
                out.push_back(int(k) + 1);
                return true;
            }
        ADD_FAILURE() << "no line starts at " << start;
        return true;
    }, literalScan);
    return out;
}

// The plain way: PCRE2 on every line the test splits itself.
std::vector<int> EveryLine(TRegexMatcher &m, const QByteArray &b, const TLineDecoding &d)
{
    std::vector<int> out;
    const auto lines = SplitLines(b, d.CharSize());
    for (size_t k = 0; k < lines.size(); ++k)
        if (m.LineMatches(QByteArrayView(b).sliced(lines[k].first, lines[k].second - lines[k].first), d))
            out.push_back(int(k) + 1);
    return out;
}

TRegexMatcher Matcher(const QString &pattern, bool caseSensitive = false, bool wholeWords = false)
{
    return TRegexMatcher(std::make_shared<TRegex>(pattern, TRegexOptions{caseSensitive, wholeWords}));
}

} // namespace

// One table: the same lines in every encoding that the literal search reads, and the lines a
// pattern finds in them (a Windows-1252 line matches as its UTF-8 twin does).
TEST(RegexMatcher, FindsTheSameLinesInEveryEncoding)
{
    const TEncodingContext pages = LegacyPage(CpWindows1252);
    const QString text = QStringLiteral("Hauptstraße 5\nHauptstrasse 7\r\nSTRASSE 9\rein needle hier\nneedles\n"
                                        "Größe: 12\nnee\ndle");
    struct Case {
        const char *name;
        const char *pattern;
        bool caseSensitive;
        bool wholeWords;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"alternation ignoring case", "Stra(ß|ss)e", false, false, {1, 2, 3}},
        {"case counts", "Stra(ß|ss)e", true, false, {}},
        {"case counts, small letters", "stra(ß|ss)e", true, false, {1, 2}},
        {"word boundary", "\\bneedle\\b", false, false, {4}},
        {"whole words rule", "needle", false, true, {4}},
        {"a word character is every letter", "Gr..e", false, false, {6}},
        {"unicode classes", "^\\w+: \\d+$", false, false, {6}},
        {"no match across a line end", "nee\\s*dle", false, false, {4, 5}},
        {"anchors at each line", "^STRASSE", true, false, {3}},
        {"line end of CR LF", "7$", false, false, {2}},
        {"umlaut ignoring case", "GRÖSSE|größe", false, false, {6}},
    };
    for (const char *how : {"utf8", "1252", "850", "10000", "le", "be"}) {
        const QByteArray bytes = Encode(text, QString::fromLatin1(how));
        const TLineDecoding d = LineDecodingOf(EncodingOf(QString::fromLatin1(how)), pages);
        for (const Case &c : cases) {
            TRegexMatcher m = Matcher(QString::fromUtf8(c.pattern), c.caseSensitive, c.wholeWords);
            EXPECT_EQ(FoundLines(m, bytes, d), c.lines) << c.name << " in " << how;
            EXPECT_EQ(FoundLines(m, bytes, d, false), c.lines) << c.name << " in " << how << " (every line)";
        }
    }
}

// What the preview marks: every match of the line, as byte ranges of the line itself.
TEST(RegexMatcher, GivesEveryMatchAsByteRanges)
{
    const TEncodingContext pages = LegacyPage(CpWindows1252);
    struct Case {
        const char *name;
        const char *pattern;
        const char *how;
        QString line;
        std::vector<TMatchRange> ranges;
    };
    const Case cases[] = {
        {"ascii", "a+", "utf8", QStringLiteral("baaxa"), {{1, 2}, {4, 1}}},
        {"utf-8 characters", "ß+", "utf8", QStringLiteral("aßßb ß"), {{1, 4}, {7, 2}}},
        {"legacy bytes", "ß+", "1252", QStringLiteral("aßßb ß"), {{1, 2}, {5, 1}}},
        {"utf-16 le", "b.", "le", QStringLiteral("abcabd"), {{2, 4}, {8, 4}}},
        {"utf-16 be", "b.", "be", QStringLiteral("abcabd"), {{2, 4}, {8, 4}}},
        {"empty matches are no ranges", "x*", "utf8", QStringLiteral("axxb"), {{1, 2}}},
        {"after an empty match a longer one", "x*|ab", "utf8", QStringLiteral("ab"), {{0, 2}}},
    };
    for (const Case &c : cases) {
        TRegexMatcher m = Matcher(QString::fromUtf8(c.pattern));
        const QByteArray bytes = Encode(c.line, QString::fromLatin1(c.how));
        std::vector<TMatchRange> ranges;
        EXPECT_TRUE(m.LineMatches(bytes, LineDecodingOf(EncodingOf(QString::fromLatin1(c.how)), pages), &ranges)) << c.name;
        EXPECT_EQ(ranges, c.ranges) << c.name;
    }
}

// The pre-scan (literal texts, or PCRE2 over a block at once) finds exactly the lines that
// PCRE2 finds when it runs on every line alone, on random text in every encoding.
TEST(RegexMatcher, PreScanFindsWhatEveryLineFinds)
{
    const TEncodingContext pages = LegacyPage(CpWindows1252);
    const QStringList pieces = {
        QStringLiteral("needle"), QStringLiteral("Needle"), QStringLiteral("NEEDLES"), QStringLiteral("Zolvabneedle"),
        QStringLiteral("Fehler: 12"), QStringLiteral("Error: 7"), QStringLiteral("2024-01-02"), QStringLiteral("Straße"),
        QStringLiteral("STRASSE"), QStringLiteral("ß"), QStringLiteral("ä"), QStringLiteral("x"), QStringLiteral(" "),
        QStringLiteral("-"), QStringLiteral(":"), QStringLiteral("ab"), QStringLiteral("\u212Aelvin"), QStringLiteral("ſ"),
        QStringLiteral("\t"), QStringLiteral("3"),
    };
    const QStringList breaks = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")};
    const char *patterns[] = {
        "Zolv[a-z]+needle", "(Fehler|Warnung|Error): [0-9]+", "\\bneedle\\b", "[0-9]{4}-[0-9]{2}-[0-9]{2}",
        "Stra(ß|ss)e", "ä|x", "^a", "b$", "\\s+x", "x*", "(?i)kelvin", "needle(?=s)", "a.b", "^[^a]*$",
        "straße", "e:? [0-9]", "\\Qab\\E", "colou?r|ab", "^$", "ß",
    };
    // One matcher per pattern and options, reused for every text.
    std::vector<std::unique_ptr<TRegexMatcher>> matchers;
    for (const char *p : patterns)
        for (int variant = 0; variant < 4; ++variant)
            matchers.push_back(std::make_unique<TRegexMatcher>(
                std::make_shared<TRegex>(QString::fromUtf8(p), TRegexOptions{bool(variant & 1), bool(variant & 2)})));
    std::mt19937 rng(23);
    for (const char *how : {"utf8", "utf8-only", "1252-raw", "850", "10000", "le", "be"}) {
        const QString h = QString::fromLatin1(how);
        const TEncodingContext context = h == QLatin1String("utf8-only") ? TextPage(CpUtf8) : pages;
        for (int round = 0; round < 40; ++round) {
            QByteArray bytes;
            const int parts = int(rng() % 60);
            for (int k = 0; k < parts; ++k) {
                QString piece = rng() % 4 == 0 ? breaks[rng() % breaks.size()] : pieces[rng() % pieces.size()];
                if (h.startsWith(QLatin1String("utf8")) && rng() % 9 == 0) {
                    bytes.append(char(0xDF)).append(rng() % 2 ? char(0xFC) : 'x'); // legacy bytes
                    continue;
                }
                const QString page = h == QLatin1String("1252-raw")     ? QStringLiteral("1252")
                                     : h.startsWith(QLatin1String("utf8")) ? QStringLiteral("utf8")
                                                                          : h;
                bytes += Encode(piece, page);
            }
            const TLineDecoding d =
                LineDecodingOf(h.startsWith(QLatin1String("utf8")) || h == QLatin1String("1252-raw") ? EncodingAnsi
                                                                                                    : EncodingOf(h),
                               context);
            for (const auto &m : matchers) {
                ASSERT_EQ(FoundLines(*m, bytes, d), EveryLine(*m, bytes, d))
                    << m->Regex().Pattern().toStdString() << " case " << m->Regex().Options().caseSensitive << " words "
                    << m->Regex().Options().wholeWords << " in " << how << " round " << round << ": "
                    << bytes.toHex(' ').toStdString();
            }
        }
    }
}

TEST(RegexMatcher, BadPatternsGiveTheGermanReasonAndPosition)
{
    struct Case {
        const char *pattern;
        const char *message;
    };
    const Case cases[] = {
        {"(abc", "Der reguläre Ausdruck '(abc' ist ungültig: fehlende schließende Klammer ) (Position 5)"},
        {"ab)", "Der reguläre Ausdruck 'ab)' ist ungültig: schließende Klammer ) ohne öffnende (Position 3)"},
        {"a[b", "Der reguläre Ausdruck 'a[b' ist ungültig: fehlende schließende eckige Klammer ] der Zeichenklasse "
                "(Position 4)"},
        {"*a", "Der reguläre Ausdruck '*a' ist ungültig: Quantor ohne etwas davor, das wiederholt werden kann "
               "(Position 1)"},
        {"äö{3,2}", "Der reguläre Ausdruck 'äö{3,2}' ist ungültig: Zahlen im Quantor {} in falscher Reihenfolge "
                    "(Position 7)"},
        {"(?<=a+)b", "Der reguläre Ausdruck '(?<=a+)b' ist ungültig: Rückschau (?<= oder (?<! ohne feste Länge "
                     "(Position 1)"},
        {"x\\", "Der reguläre Ausdruck 'x\\' ist ungültig: \\ am Ende des Musters (Position 3)"},
    };
    for (const Case &c : cases) {
        try {
            TRegex r(QString::fromUtf8(c.pattern), TRegexOptions{});
            ADD_FAILURE() << c.pattern << " compiled";
        } catch (const EZolvError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.pattern;
        }
    }
    // Texts that would break the whole-word wrapping compile as they are.
    for (const char *ok : {"\\Qa)b", "(?x)a # note", "a|b"})
        EXPECT_NO_THROW(TRegex(QString::fromLatin1(ok), TRegexOptions{false, true})) << ok;
    TRegexMatcher quoted = Matcher(QStringLiteral("\\Qa)b"), false, true);
    EXPECT_TRUE(quoted.LineMatches("x a)b y", LineDecodingOf(EncodingAnsi, LegacyPage(CpWindows1252))));
    EXPECT_FALSE(quoted.LineMatches("xa)b", LineDecodingOf(EncodingAnsi, LegacyPage(CpWindows1252))));
}

// A pattern that backtracks without end gives up on its line, and only there.
TEST(RegexMatcher, LimitHitIsNoMatchOnThatLine)
{
    TRegexMatcher m = Matcher(QStringLiteral("(a|aa)+$|ok"));
    const QByteArray bytes = QByteArray(40, 'a') + "b\nok\n" + QByteArray(40, 'a') + "b\n";
    const TLineDecoding d = LineDecodingOf(EncodingAnsi, LegacyPage(CpWindows1252));
    EXPECT_EQ(FoundLines(m, bytes, d), std::vector<int>{2});
    EXPECT_TRUE(m.LimitHit());
    m.ResetLimitHit();
    EXPECT_TRUE(m.LineMatches("ok", d));
    EXPECT_FALSE(m.LimitHit());
}

TEST(RegexLiterals, TextsEveryMatchHolds)
{
    struct Case {
        const char *pattern;
        bool ignoreCase;
        std::vector<const char *> texts;
        bool blockSafe;
    };
    const Case cases[] = {
        {"Zolv[a-z]+needle", false, {"Zolv"}, true},
        {"(Fehler|Warnung|Error): [0-9]+", false, {"Error: ", "Fehler: ", "Warnung: "}, true},
        {"\\bneedle\\b", true, {"needle"}, true},
        {"[0-9]{4}-[0-9]{2}-[0-9]{2}", false, {"-"}, true},
        {"colou?r", false, {"color", "colour"}, true},
        {"Stra(ß|ss)e", false, {"Stra"}, true},
        {"Kassel", true, {"el"}, true}, // k and s fold with the Kelvin sign and the long s
        {"ab|c.*", false, {"ab", "c"}, true},
        {"ab|c*", false, {}, true},
        {"a(*ACCEPT)bcd", false, {}, false},
        {"(?x) a b c", false, {}, true},
        {"foo(?=bar)", false, {"foo"}, false},
        {"(?i)Needle", false, {"needle"}, true},
        {"\\Qa.b\\E+", false, {"a.b"}, true},
        {"x{2}yz", false, {"yz"}, true},
        {"^\\Aabc", false, {"abc"}, false},
    };
    for (const Case &c : cases) {
        const TRegexLiterals l = RegexLiteralsOf(QString::fromUtf8(c.pattern), c.ignoreCase);
        std::vector<QString> expected;
        for (const char *t : c.texts)
            expected.push_back(QString::fromUtf8(t));
        std::vector<QString> got = l.texts;
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        if (c.ignoreCase || QString::fromUtf8(c.pattern).startsWith(QLatin1String("(?i)")))
            for (QString &s : got)
                s = s.toLower();
        EXPECT_EQ(got, expected) << c.pattern;
        EXPECT_EQ(l.blockSafe, c.blockSafe) << c.pattern;
    }
    EXPECT_LT(RegexLiteralsOf(QStringLiteral("[0-9]+ [a-z]+"), false).score, kWeakLiteralScore);
    EXPECT_GE(RegexLiteralsOf(QStringLiteral("[0-9]{4}-[0-9]{2}"), false).score, kWeakLiteralScore);
    EXPECT_GE(RegexLiteralsOf(QStringLiteral("Zolv[a-z]+needle"), false).score, kWeakLiteralScore);
}

// A stream from its start: the mark of the first line, the encoding a file tells, lines
// across the blocks it is read in, and one log line for a file whose lines are too costly.
TEST(StreamHoldsMatch, ReadsWholeLinesOfTheToldEncoding)
{
    const TEncodingContext pages = LegacyPage(CpWindows1252);
    const TLineDecoding ansi = LineDecodingOf(EncodingAnsi, pages);
    auto holds = [&](const QByteArray &bytes, const char *pattern, bool autoDetect) {
        TMemoryStream stream(bytes);
        TRegexMatcher m = Matcher(QString::fromUtf8(pattern), true);
        return StreamHoldsMatch(stream, m, ansi, autoDetect, QStringLiteral("f"));
    };
    const QByteArray le = "\xFF\xFE" + Encode(QStringLiteral("Straße\nx"), QStringLiteral("le"));
    EXPECT_TRUE(holds(le, "^Straße$", true));
    EXPECT_FALSE(holds(le, "^Straße$", false));
    EXPECT_TRUE(holds(Encode(QStringLiteral("Straße\r\n"), QStringLiteral("be")), "^Straße$", true));
    EXPECT_TRUE(holds("\xEF\xBB\xBF" "abc", "^abc", false));
    EXPECT_TRUE(holds("Gr\xFC\xDF" "e", "^Grüße$", true));

    // A CR LF split between two reads makes no empty line; a line after a long one is found.
    const qsizetype block = 256 * 1024;
    QByteArray crlf = QByteArray(block - 1, 'a');
    crlf[block / 2] = '\n';
    crlf += "\r\nb\r\n";
    EXPECT_FALSE(holds(crlf, "^$", false));
    EXPECT_TRUE(holds(crlf, "^b$", false));
    EXPECT_TRUE(holds(QByteArray(3 * block, 'a') + "\nneedle\n", "^needle", false));

    // A line given up on is an error naming its line (CR LF, a lone CR and LF each end one),
    // once for the file, also past the first block.
    const QByteArray costly = QByteArray(40, 'a') + "b\n";
    struct Case {
        QByteArray bytes;
        const char *line;
    } const cases[] = {
        {"eins\r\nzwei\rdrei\n" + costly + costly, "Zeile 4 "},
        {costly, "Zeile 1 "},
        {QByteArray("z\n").repeated(200000) + costly, "Zeile 200001 "},
    };
    for (const Case &c : cases) {
        QStringList log;
        SetLogSink([&](const QString &line) { log << line; });
        EXPECT_FALSE(holds(c.bytes, "(a|aa)+$", false));
        SetLogSink({});
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains(QStringLiteral("[ERROR] Regulärer Ausdruck zu aufwendig: f, ") + c.line))
            << log[0].toStdString();
    }
}

// A long alternation is compiled in parts, which PCRE2 holds where the whole is too large for
// it; a line matches as one pattern would match it: the leftmost occurrence, the earlier word
// where two begin alike. The reference finds that from the rules, word by word.
TEST(RegexMatcher, LongAlternationMatchesLikeOnePattern)
{
    std::mt19937 random(7);
    std::vector<QByteArray> words;
    QStringList alternatives;
    for (int i = 0; i < 20000; ++i) {
        QByteArray w;
        const int length = 2 + int(random() % 7);
        for (int k = 0; k < length; ++k)
            w.append(char('a' + random() % 6));
        words.push_back(w);
        alternatives << QString::fromLatin1(w);
    }
    const auto regex = std::make_shared<TRegex>(alternatives.join(QLatin1Char('|')), TRegexOptions{true, false});
    EXPECT_GT(regex->PartCount(), 1);
    TRegexMatcher m(regex);
    const TLineDecoding d = LineDecodingOf(EncodingAnsi, LegacyPage(CpWindows1252));
    auto reference = [&](const QByteArray &line) {
        std::vector<TMatchRange> ranges;
        for (qsizetype i = 0; i < line.size();) {
            const QByteArray *first = nullptr;
            for (const QByteArray &w : words)
                if (QByteArrayView(line).sliced(i).startsWith(w)) {
                    first = &w;
                    break;
                }
            if (!first) {
                ++i;
                continue;
            }
            ranges.push_back({i, first->size()});
            i += first->size();
        }
        return ranges;
    };
    for (int n = 0; n < 100; ++n) {
        QByteArray line;
        const int length = int(random() % 24);
        for (int k = 0; k < length; ++k)
            line.append(random() % 5 == 0 ? ' ' : char('a' + random() % 7));
        std::vector<TMatchRange> ranges;
        const bool matches = m.LineMatches(line, d, &ranges);
        const std::vector<TMatchRange> expected = reference(line);
        EXPECT_EQ(ranges, expected) << line.constData();
        EXPECT_EQ(matches, !expected.empty()) << line.constData();
    }
    // What cannot be split (a back-reference) stays too large, and the message quotes only the
    // pattern's start.
    try {
        TRegex("(x)\\1|" + alternatives.join(QLatin1Char('|')), TRegexOptions{});
        ADD_FAILURE() << "compiled";
    } catch (const EZolvError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Muster zu groß"))) << e.Message().left(200).toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("'(x)\\1|") + alternatives.join('|').left(kPatternExcerptChars - 6) +
                                         QChar(0x2026) + "'"))
            << e.Message().left(200).toStdString();
        EXPECT_LT(e.Message().size(), 200);
    }
}
