/*
 * Tests the compiled name masks (`TMaskList`, `TNameMask`) against fixed cases and against
 * `RefMask`, a plain recursive reading of the rules. The rules are: only ASCII letters fold, sets
 * hold only codes up to 255, and a "?" right after a "*" is dropped. A surrogate pair counts as
 * one character. More than 30 star runs is an error. Errors name a 1-based position in UTF-16
 * units. `Fits` checks that matching a name as text and as its UTF-8 bytes agree. A seeded random
 * test then compares error positions and results between the two matchers over many generated
 * masks.
 */
#include "search/Masks.h"
#include "support/PathText.h"
#include "support/Errors.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <vector>

namespace {

// ---- A plain recursive reading of the mask rules, independent of the compiled matcher. ----

std::u32string CodePoints(const QString &s)
{
    std::u32string out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A valid high/low surrogate pair becomes one code point; a lone surrogate stays a
        // character of its own.
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(s[i], s[i + 1]));
            ++i;
        } else {
            out.push_back(s[i].unicode());
        }
    }
    return out;
}

// Folds only a-z, so "ä" and "Ä" stay different.
char32_t Up(char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

struct RefSet {
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges; // folded, inclusive
    size_t end = 0;                                   // index after the "]"
    bool Fits(char32_t c) const
    {
        c = Up(c);
        bool in = false;
        for (auto [lo, hi] : ranges)
            in = in || (c <= 255 && lo <= c && c <= hi);
        return negate ? !in : in;
    }
};

// Parses the set whose "[" is at m[i]; on an error returns the position in code units
// through errPos (positions count UTF-16 units, like the mask text).
std::optional<RefSet> ParseRefSet(const std::u32string &m, size_t i, const std::vector<int> &unitPos, int &errPos)
{
    RefSet set;
    size_t k = i + 1;
    // A "!" right after "[" negates the set; "[!!]" is a negated set holding "!".
    if (k < m.size() && m[k] == '!')
        set.negate = true, ++k;
    // A set ending right after "[" or "[!" is an error one past the end of the mask: "x[" gives 3.
    if (k >= m.size()) {
        errPos = unitPos.back();
        return std::nullopt;
    }
    // A "]" or "-" as the first member is an error at its own position: "[]" gives 2, "[!-a]"
    // gives 3.
    if (m[k] == ']' || m[k] == '-') {
        errPos = unitPos[k];
        return std::nullopt;
    }
    bool canRange = false;
    for (; k < m.size(); ++k) {
        if (m[k] == ']') {
            set.end = k + 1;
            return set;
        }
        // "-" forms a range only after a single member and not before "]". "[a-]" holds a literal
        // "-", and in "[a-c-e]" the second "-" is literal because a range cannot follow a range.
        if (m[k] == '-' && canRange && k + 1 < m.size() && m[k + 1] != ']') {
            // Endpoints are folded before comparing. "[a-_]" spans 'A' (65) to '_' (95) and so
            // holds "Q" and "^". "[_-a]" spans 95 to 65 and holds nothing.
            set.ranges.back().second = Up(m[k + 1]);
            ++k;
            canRange = false;
            continue;
        }
        set.ranges.push_back({Up(m[k]), Up(m[k])});
        canRange = true;
    }
    // No closing "]": the error points one past the end, so "[a-" gives 4.
    errPos = unitPos.back();
    return std::nullopt;
}

struct RefMask {
    std::u32string m;
    std::vector<int> unitPos; // 1-based UTF-16 position of each character, plus one past the end
    int errPos = 0;

    // Records each character's position, then scans for errors, stopping at the first one found.
    explicit RefMask(const QString &text) : m(CodePoints(text))
    {
        int pos = 1;
        for (char32_t c : m) {
            unitPos.push_back(pos);
            // A code point above 0xFFFF takes two UTF-16 units: in "😀[" the "[" is at 3 and the
            // end at 4.
            pos += c > 0xFFFF ? 2 : 1;
        }
        unitPos.push_back(pos);
        int runs = 0;
        for (size_t i = 0; i < m.size() && !errPos;) {
            if (m[i] == '*') {
                // "?" after "*" is dropped, so "*?*" is still one run.
                size_t j = i;
                // A run starts at a "*" and takes every following "*" or "?", so "*?*" counts
                // once.
                while (j < m.size() && (m[j] == '*' || m[j] == '?'))
                    ++j;
                // The 31st run is rejected at its first character. 30 repeats of "*?*x" are
                // allowed; appending "y*" makes the final "*" the 31st run, at the last position.
                if (++runs > 30)
                    errPos = unitPos[i];
                i = j;
            } else if (m[i] == '[') {
                // An invalid set sets `errPos`, which ends the loop; a valid one is skipped whole.
                auto set = ParseRefSet(m, i, unitPos, errPos);
                if (set)
                    i = set->end;
            } else {
                ++i;
            }
        }
    }

    bool Match(size_t mi, const std::u32string &n, size_t ni, bool afterStar) const
    {
        if (mi == m.size())
            return ni == n.size();
        const char32_t c = m[mi];
        if (c == '*') {
            // Tries every split of the rest of the name, including none, so "*" also matches the
            // empty rest.
            for (size_t k = ni; k <= n.size(); ++k) {
                if (Match(mi + 1, n, k, true))
                    return true;
            }
            return false;
        }
        if (c == '?') {
            if (afterStar)
                return Match(mi + 1, n, ni, true);
            return ni < n.size() && Match(mi + 1, n, ni + 1, false);
        }
        if (c == '[') {
            int unused = 0;
            auto set = ParseRefSet(m, mi, unitPos, unused);
            // The set is parsed again at each use; `Match` runs only on masks whose scan found no
            // error, so the parse succeeds.
            return ni < n.size() && set->Fits(n[ni]) && Match(set->end, n, ni + 1, false);
        }
        // Both sides are folded with `Up` only, so "Ärger*" does not fit "ärger.txt".
        return ni < n.size() && Up(n[ni]) == Up(c) && Match(mi + 1, n, ni + 1, false);
    }
    bool Matches(const QString &name) const { return Match(0, CodePoints(name), 0, false); }
};

// ---- Helpers for the compiled matcher. ----

bool Fits(const QString &mask, const QString &name)
{
    // Matches the same name once as text and once as its UTF-8 bytes; the two must agree, and the
    // byte result is returned.
    TMaskList list(mask);
    const bool fromText = list.Matches(QStringView(name));
    const bool fromBytes = list.Matches(QByteArrayView(name.toUtf8()));
    EXPECT_EQ(fromText, fromBytes) << mask.toStdString() << " / " << name.toStdString();
    return fromBytes;
}

QString ErrorOf(const QString &mask, const QString &name = QStringLiteral("x"))
{
    try {
        // Building the list raises nothing; the error surfaces only when a name is tested, which
        // this call does.
        TMaskList(mask).Matches(QStringView(name));
    } catch (const EZolvError &e) {
        return e.Message();
    }
    // An empty string means the mask raised no error.
    return QString();
}

} // namespace

TEST(NameMask, FitsTheNamesItShould)
{
    struct Case { const char *mask; const char *name; bool fits; };
    const Case cases[] = {
        // The whole field "*.*" lets everything pass; within a list it needs a dot.
        {"*.*", "README", true},
        {"*.*;*.txt", "README", false},
        {"*.*;*.txt", "a.b", true},
        {"*", "README", true},
        {"*.", "a.txt", false},
        {"*.", "README", false},
        {" *.txt ; *.doc ", "brief.DOC", true},
        {"\t*.txt\x01", "a.txt", true}, // control characters are trimmed like blanks
        {"*.txt;;*.doc", "a.doc", false}, // the list ends at its first empty element
        {";*", "a", false},
        {"Bericht*.DOC", "bericht_2021.doc", true},
        {"Ärger*", "ärger.txt", false},
        {"ä*", "äx", true},
        {"[!a-c]*", "delta", true},
        {"[!a-c]*", "ß.txt", true},
        {"[!a-c]*", "€uro", true},
        {"[!a-c]*", "Alpha", false},
        {"[a-c]*", "€uro", false},
        {"[a-c]*", "Beta", true},
        // A "?" right after a "*" is dropped.
        {"*?.txt", ".txt", true},
        {"a*?", "a", true},
        {"a*??*?", "a", true},
        {"?*", "a", true},
        {"a?", "a", false},
        {"a?", "ab", true},
        {"?a", "a", false},
        {"a*b?c", "axxbyc", true},
        {"a*b?c", "abc", false},
        // Ranges: endpoints are folded first; a range ending before its start adds nothing.
        {"[c-a]", "b", false},
        {"[!c-a]", "b", true},
        {"[_-a]", "_", false},
        {"[a-_]", "q", true},
        {"[a-_]", "^", true},
        {"[a-]", "-", true},
        {"[a-]", "A", true},
        {"[a-c-e]", "-", true},
        {"[a-c-e]", "e", true},
        {"[a-c-e]", "d", false},
        {"[[]", "[", true},
        {"[!!]", "!", false},
        // Only codes up to 255 are members of a set.
        {"[€]", "€", false},
        {"[!€]", "€", true},
        {"[a-€]", "ÿ", true},
        {"[a-€]", "€", false},
        {"[ß]", "ß", true},
        {"[ä]", "Ä", false},
        // A surrogate pair is one character, in the mask and in the name.
        {"😀*", "😀x", true},
        {"?", "😀", true},
        {"??", "😀", false},
        {"[!a]", "😀", true},
        {"[😀]", "😀", false},
        {"x😀", "x😁", false},
    };
    // Each case is checked through `Fits`, which also compares the text and byte paths.
    for (const Case &c : cases)
        EXPECT_EQ(Fits(QString::fromUtf8(c.mask), QString::fromUtf8(c.name)), c.fits) << c.mask << " / " << c.name;
}

TEST(NameMask, InvalidMasksNameTheRejectedPosition)
{
    QString thirtyRuns, thirtyOneRuns;
    for (int i = 0; i < 30; ++i)
        thirtyRuns += QStringLiteral("*?*x");
    // Thirty runs are allowed; the extra "y*" adds a 31st, whose "*" is the last unit of the mask.
    thirtyOneRuns = thirtyRuns + QStringLiteral("y*");
    struct Case { QString mask; int position; };
    const Case cases[] = {
        {QStringLiteral("[abc"), 5},
        {QStringLiteral("x["), 3},
        {QStringLiteral("[!"), 3},
        {QStringLiteral("[]"), 2},
        {QStringLiteral("[!]"), 3},
        {QStringLiteral("[-a]"), 2},
        {QStringLiteral("[!-a]"), 3},
        {QStringLiteral("[a-"), 4},
        {QString::fromUtf8("😀["), 4}, // positions count UTF-16 units
        {thirtyOneRuns, int(thirtyOneRuns.size())},
    };
    for (const Case &c : cases) {
        // Both the compiled list's message and the reference's `errPos` must name the same
        // position.
        EXPECT_EQ(ErrorOf(c.mask), QStringLiteral("'%1' ist eine ungültige Maske für (%2)").arg(c.mask).arg(c.position));
        EXPECT_EQ(RefMask(c.mask).errPos, c.position) << c.mask.toStdString();
    }
    // A valid mask leaves `ErrorOf` returning an empty string.
    EXPECT_EQ(ErrorOf(thirtyRuns, QStringLiteral("xx")), QString());
    // The message names the trimmed mask.
    EXPECT_EQ(ErrorOf(QStringLiteral(" [abc ")), QStringLiteral("'[abc' ist eine ungültige Maske für (5)"));
}

TEST(NameMask, InvalidMaskIsRaisedOnlyWhenANameReachesIt)
{
    // Elements are tried in order: "a.txt" fits "*.txt" before the broken "[abc" is reached, while
    // "a.doc" reaches it and raises.
    TMaskList list(QStringLiteral("*.txt;[abc"));
    EXPECT_TRUE(list.Matches(QByteArrayView("a.txt")));
    EXPECT_THROW(list.Matches(QByteArrayView("a.doc")), EZolvError);
    TMaskList everything(QStringLiteral("*;["));
    EXPECT_TRUE(everything.Matches(QByteArrayView("a.doc")));
}

TEST(NameMask, BytesThatAreNotUtf8AreCharactersOfTheirOwn)
{
    // "\xff" is not valid UTF-8 but still counts as one character for "?".
    TMaskList list(QStringLiteral("?.txt"));
    EXPECT_TRUE(list.Matches(QByteArrayView("\xff.txt")));
    EXPECT_FALSE(TMaskList(QStringLiteral("[!a-z].txt")).Matches(QByteArrayView("a.txt")));
    // As a character above 255 it is no member of any set, so a negated set accepts it.
    EXPECT_TRUE(TMaskList(QStringLiteral("[!a-z].txt")).Matches(QByteArrayView("\xff.txt")));
    // A mask typed or given with such a byte (decoded the same lossless way) fits exactly the
    // names holding that byte: not another invalid byte, not the replacement character, not
    // the character of the same number.
    TMaskList bad(PathToText(QByteArrayView("bad\xffname")));
    EXPECT_TRUE(bad.Matches(QByteArrayView("bad\xffname")));
    EXPECT_TRUE(TMaskList(PathToText(QByteArrayView("*\xff*"))).Matches(QByteArrayView("bad\xffname")));
    for (const char *other : {"bad\xfename", "bad\xef\xbf\xbdname", "bad\xc3\xbfname", "badname"})
        EXPECT_FALSE(bad.Matches(QByteArrayView(other))) << other;
}

TEST(NameMask, AgreesWithPlainReferenceOnRandomMasksAndNames)
{
    // A fixed seed keeps the generated masks and names the same on every run.
    std::mt19937 rng(20210330);
    // "*" appears twice so star runs come up more often.
    const QStringList maskAtoms = {"*", "*", "?", "[", "]", "!", "-", "a", "A", "b", "z", ".", "_", "ß", "€", "😀"};
    const QStringList nameAtoms = {"a", "A", "b", "B", "z", ".", "-", "!", "_", "[", "]", "ß", "€", "😀"};
    const QStringList setAtoms = {"a", "b", "z", "_", "-", "-", "!", "]", "ß", "€", "😀"};
    auto pick = [&](const QStringList &atoms, int maxLen) {
        QString s;
        const int len = int(rng() % unsigned(maxLen + 1));
        for (int i = 0; i < len; ++i)
            s += atoms[qsizetype(rng() % unsigned(atoms.size()))];
        return s;
    };
    // Mostly well-formed sets, so ranges and negation are exercised and not only errors.
    auto pickMask = [&] {
        QString s;
        const int parts = 1 + int(rng() % 4);
        for (int i = 0; i < parts; ++i) {
            if (rng() % 3 == 0)
                s += (rng() % 2 ? "[" : "[!") + pick(setAtoms, 4) + "]";
            else
                s += pick(maskAtoms, 3);
        }
        return s;
    };
    int compared = 0, invalid = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString mask = pickMask();
        // An empty mask has no meaning as a single `TNameMask` and is skipped.
        if (mask.isEmpty())
            continue;
        const RefMask ref(mask);
        const TNameMask compiled(mask);
        // The compiled mask and the reference must report the same error position, 0 meaning
        // valid.
        ASSERT_EQ(compiled.ErrorPosition(), ref.errPos) << mask.toStdString();
        if (ref.errPos) {
            ++invalid;
            continue;
        }
        TMaskList list(mask);
        for (int k = 0; k < 12; ++k) {
            QString name = pick(nameAtoms, 9);
            // An empty name is replaced by "a" so every comparison tests a non-empty name.
            if (name.isEmpty())
                name = QStringLiteral("a");
            const bool expected = ref.Matches(name);
            ASSERT_EQ(compiled.Matches(QStringView(name)), expected) << mask.toStdString() << " / " << name.toStdString();
            // "*.*" alone lets everything through a `TMaskList` but needs a dot as a single mask,
            // so only the single mask is compared for it.
            if (mask != QLatin1String("*.*")) {
                ASSERT_EQ(list.Matches(QByteArrayView(name.toUtf8())), expected) << mask.toStdString() << " / " << name.toStdString();
            }
            ++compared;
        }
    }
    // The generator must reach both kinds of masks, or the comparison proves little.
    EXPECT_GT(compared, 100000);
    EXPECT_GT(invalid, 1000);
}
