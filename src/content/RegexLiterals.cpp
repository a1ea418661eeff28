/*
 * Reads a regular expression for the literal texts that every match must hold. TParser descends
 * through alternation, concatenation, quantifiers and atoms, and gives each piece a TInfo: an
 * exact set (the finite texts it matches) and a required set (each match holds one of them).
 * Anything the parser cannot read yields no texts at all. Cross and kMaxSet keep the sets small,
 * and SetScore weighs competing sets by their characters. RegexLiteralsOf first reads the inline
 * options for case, extended and multiline mode, and decides blockSafe from them and a list of
 * constructs.
 */
#include "content/RegexLiterals.h"

#include <algorithm>
#include <optional>

namespace {

// Bounds that keep the sets small: beyond them a node simply knows less.
constexpr size_t kMaxSet = 64;
// Cross gives up once a single joined text would pass 128 characters.
constexpr qsizetype kMaxTextLength = 128;

// What a piece of a pattern tells about the texts it matches.
struct TInfo {
    // exact: the piece matches exactly one of these texts (a finite set).
    bool exactKnown = false;
    // Meaningful only when exactKnown. Empty() is the single empty text, a piece that matches
    // nothing but the empty string; Unknown() knows neither set.
    std::vector<QString> exact;
    // required: every match of the piece holds one of these texts.
    std::vector<QString> required;

    static TInfo Empty() { return TInfo{true, {QString()}, {}}; }
    static TInfo Unknown() { return TInfo{}; }
    static TInfo Literal(const QString &s) { return TInfo{true, {s}, {}}; }
};

// Space and e weigh 1, the letters taoinsrhl 2, other ASCII 3, capitals 4, and anything beyond
// ASCII 5. The lowercase list is tested before capitals, so T weighs 4, and the word the scores 2
// + 2 + 1 = 5.
int CharWeight(char16_t c)
{
    if (c == ' ' || c == 'e')
        return 1;
    if (c < 0x80 && std::string_view("taoinsrhl").find(char(c)) != std::string_view::npos)
        return 2;
    if (c >= 'A' && c <= 'Z')
        return 4;
    if (c < 0x80)
        return 3;
    return 5;
}

// The strength of a set: its weakest text, less a little for many texts.
int SetScore(const std::vector<QString> &set)
{
    if (set.empty())
        return 0;
    int weakest = INT_MAX;
    for (const QString &s : set) {
        int w = 0;
        for (QChar ch : s)
            w += CharWeight(ch.unicode());
        weakest = std::min(weakest, w);
    }
    // The penalty is the floor of log2 of the size: 5 texts halve to 2 and then to 1, a penalty of
    // 2. For {cat, dog}, cat weighs 3 + 2 + 2 = 7 and dog 3 + 2 + 3 = 8, so the score is 7 - 1 =
    // 6.
    int penalty = 0;
    for (size_t n = set.size(); n > 1; n >>= 1)
        ++penalty;
    return weakest - penalty;
}

bool HasEmpty(const std::vector<QString> &set)
{
    return std::any_of(set.begin(), set.end(), [](const QString &s) { return s.isEmpty(); });
}

// The texts a piece is known to hold: its exact set when that has no empty text, else its
// required set (possibly none).
std::vector<QString> BestOf(const TInfo &info)
{
    // The exact set is taken only when it holds no empty text, since a piece that may match
    // nothing guarantees no text. It must also score at least as well as the required set, so a
    // tie goes to the exact set.
    if (info.exactKnown && !info.exact.empty() && !HasEmpty(info.exact) &&
        SetScore(info.exact) >= SetScore(info.required))
        return info.exact;
    return info.required;
}

void Dedupe(std::vector<QString> &set)
{
    // Sorting first lets unique drop every duplicate, and leaves the set in sorted order.
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
}

std::optional<std::vector<QString>> Cross(const std::vector<QString> &a, const std::vector<QString> &b)
{
    // Refuses before building anything when the product would pass kMaxSet: 8 × 9 = 72 texts is
    // too many.
    if (a.size() * b.size() > kMaxSet)
        return std::nullopt;
    std::vector<QString> out;
    for (const QString &x : a)
        for (const QString &y : b) {
            // One text that is too long abandons the whole product, not just that pair.
            if (x.size() + y.size() > kMaxTextLength)
                return std::nullopt;
            out.push_back(x + y);
        }
    Dedupe(out);
    return out;
}

void KeepBetter(std::vector<QString> &best, const std::vector<QString> &candidate)
{
    // A set holding the empty text guarantees nothing and is never kept. A new set must score
    // strictly higher, so among equals the first one stays.
    if (candidate.empty() || HasEmpty(candidate))
        return;
    if (best.empty() || SetScore(candidate) > SetScore(best))
        best = candidate;
}

// A literal character of the pattern as a piece: line ends never; characters whose case
// variants the stream search would not fold alike are no literal when case is ignored;
// any other non-ASCII character stands alone, since "ANSI" finds each such character in
// its UTF-8 form or in the legacy page, but a line may mix the two.
TInfo CharPiece(const QString &ch, bool ignoreCase)
{
    // ch is one UTF-16 unit or a surrogate pair; c is its first unit.
    const char16_t c = ch[0].unicode();
    if (c == '\n' || c == '\r' || c == 0)
        return TInfo::Unknown();
    const bool ascii = ch.size() == 1 && c < 0x80;
    // Under ignoreCase, k and s are left out because in Unicode each has a case variant beyond
    // ASCII.
    if (ignoreCase && (!ascii || c == 'k' || c == 'K' || c == 's' || c == 'S'))
        return TInfo::Unknown();
    // A non-ASCII character is only required, never exact, so Concatenation never joins it with
    // its neighbours into a longer text.
    if (!ascii) {
        TInfo info;
        info.required = {ch};
        return info;
    }
    return TInfo::Literal(ch);
}

class TParser {
public:
    // m_p is kept by reference, so the pattern must outlive the parser.
    TParser(const QString &pattern, bool ignoreCase) : m_p(pattern), m_ignoreCase(ignoreCase) {}

    // The whole pattern; nullopt when it holds something not understood.
    std::optional<TInfo> Parse()
    {
        std::optional<TInfo> info = Alternation();
        // Text left over, such as a stray ')', means the pattern was not read to its end.
        if (!info || m_i != m_p.size())
            return std::nullopt;
        return info;
    }

private:
    bool AtEnd() const { return m_i >= m_p.size(); }
    char16_t Peek(qsizetype ahead = 0) const
    {
        return m_i + ahead < m_p.size() ? m_p[m_i + ahead].unicode() : char16_t(0);
    }

    std::optional<TInfo> Alternation()
    {
        std::vector<TInfo> alternatives;
        for (;;) {
            std::optional<TInfo> c = Concatenation();
            if (!c)
                return std::nullopt;
            alternatives.push_back(std::move(*c));
            if (AtEnd() || Peek() != '|')
                break;
            ++m_i;
        }
        if (alternatives.size() == 1)
            return alternatives.front();
        TInfo out;
        out.exactKnown = true;
        bool requiredKnown = true;
        // A match goes through one alternative. So the exact sets join only when each is known,
        // and the required set is the union of each alternative's best texts, known only if every
        // alternative has some. cat|dog gives exact and required {cat, dog}.
        for (const TInfo &a : alternatives) {
            if (out.exactKnown && a.exactKnown)
                out.exact.insert(out.exact.end(), a.exact.begin(), a.exact.end());
            else
                out.exactKnown = false;
            const std::vector<QString> best = BestOf(a);
            if (best.empty())
                requiredKnown = false;
            else if (requiredKnown)
                out.required.insert(out.required.end(), best.begin(), best.end());
        }
        Dedupe(out.exact);
        // Past kMaxSet texts the union is dropped, not trimmed, since a partial set would no
        // longer cover every match.
        if (out.exact.size() > kMaxSet)
            out.exactKnown = false, out.exact.clear();
        if (!out.exactKnown)
            out.exact.clear();
        Dedupe(out.required);
        if (!requiredKnown || out.required.size() > kMaxSet)
            out.required.clear();
        return out;
    }

    std::optional<TInfo> Concatenation()
    {
        // whole starts as the single empty text, so crossing it with the first piece yields that
        // piece's exact set.
        TInfo whole = TInfo::Empty();  // exact set of all pieces so far
        std::vector<QString> best;     // the strongest required set seen
        // run holds the exact texts of the current stretch of exact pieces; it is nullopt after a
        // piece that is not exact.
        std::optional<std::vector<QString>> run = std::vector<QString>{QString()}; // exact run
        while (!AtEnd() && Peek() != '|' && Peek() != ')') {
            std::optional<TInfo> piece = Quantified();
            if (!piece)
                return std::nullopt;
            KeepBetter(best, piece->required);
            if (piece->exactKnown) {
                // For ab.cd: a and b build the run {ab}, which becomes best, and the dot drops the
                // run. Then c and d build {cd}, whose 3 + 3 = 6 beats the 2 + 3 = 5 of ab and
                // replaces it.
                run = run ? Cross(*run, piece->exact) : piece->exact;
                // When the stretch grows too large, a new one starts at this piece; that piece's
                // texts alone must still appear.
                if (!run)
                    run = piece->exact; // the run grew too large: start a new one here
            } else {
                if (run)
                    KeepBetter(best, *run);
                run.reset();
            }
            // whole stays exact only while every piece is exact and each product fits.
            if (whole.exactKnown && piece->exactKnown) {
                std::optional<std::vector<QString>> c = Cross(whole.exact, piece->exact);
                if (c)
                    whole.exact = *c;
                else
                    whole.exactKnown = false, whole.exact.clear();
            } else {
                whole.exactKnown = false;
                whole.exact.clear();
            }
            if (run)
                KeepBetter(best, *run);
        }
        whole.required = best;
        return whole;
    }

    std::optional<TInfo> Quantified()
    {
        std::optional<TInfo> atom = Atom();
        if (!atom)
            return std::nullopt;
        for (;;) {
            // maxCount -1 stands for no upper bound.
            int minCount = 0, maxCount = -1;
            const char16_t c = Peek();
            if (c == '*') {
                ++m_i;
            } else if (c == '+') {
                ++m_i;
                minCount = 1;
            } else if (c == '?') {
                ++m_i;
                maxCount = 1;
            } else if (c == '{' && Braces(minCount, maxCount)) {
            } else {
                return atom;
            }
            if (Peek() == '?' || Peek() == '+')
                ++m_i; // lazy or possessive: the same texts
            TInfo out;
            // With at least one repeat, the atom's best texts stay required. Only {1} keeps the
            // atom as it is, so a{2} knows a as required but has no exact set.
            if (minCount >= 1) {
                out.required = BestOf(*atom);
                if (minCount == 1 && maxCount == 1)
                    out = *atom;
            } else if (maxCount == 1 && atom->exactKnown) {
                out.exactKnown = true;
                out.exact = atom->exact;
                out.exact.push_back(QString());
                Dedupe(out.exact);
            } else if (maxCount == 0) {
                out = TInfo::Empty();
            }
            // Any other case, such as * or {0,3}, or ? on an atom that is not exact, leaves out
            // knowing nothing; the loop then reads any stacked quantifier on the result.
            atom = out;
        }
    }

    // {n}, {n,}, {n,m}; anything else leaves "{" a literal character.
    bool Braces(int &minCount, int &maxCount)
    {
        // j reads ahead from just after the brace. m_i moves past the closing brace only on
        // success, so a failed read leaves { to Atom as a literal character.
        qsizetype j = m_i + 1;
        auto number = [&](int &value) {
            const qsizetype start = j;
            long v = 0;
            while (j < m_p.size() && m_p[j].isDigit() && m_p[j].unicode() < 0x80) {
                // Values are capped at 100000, which keeps v from overflowing on long runs of
                // digits.
                v = std::min<long>(v * 10 + (m_p[j].unicode() - '0'), 100000);
                ++j;
            }
            value = int(v);
            return j > start;
        };
        if (!number(minCount))
            return false;
        maxCount = minCount;
        if (j < m_p.size() && m_p[j] == QLatin1Char(',')) {
            ++j;
            maxCount = -1;
            if (j < m_p.size() && m_p[j].isDigit())
                number(maxCount);
        }
        if (j >= m_p.size() || m_p[j] != QLatin1Char('}'))
            return false;
        m_i = j + 1;
        return true;
    }

    TInfo Char(const QString &ch) const { return CharPiece(ch, m_ignoreCase); }

    QString NextChar()
    {
        // A surrogate pair is kept as one character; a high surrogate at the very end is taken
        // alone.
        const qsizetype len = m_p[m_i].isHighSurrogate() && m_i + 1 < m_p.size() ? 2 : 1;
        const QString ch = m_p.mid(m_i, len);
        m_i += len;
        return ch;
    }

    std::optional<TInfo> Atom()
    {
        const char16_t c = Peek();
        switch (c) {
        case '(': return Group();
        // A class matches one of many characters, so it gives Unknown; an unclosed class fails the
        // whole parse.
        case '[': return SkipClass() ? std::optional<TInfo>(TInfo::Unknown()) : std::nullopt;
        case '\\': return Escape();
        case '.': ++m_i; return TInfo::Unknown();
        case '^':
        // Anchors match no text, just as the empty string does.
        case '$': ++m_i; return TInfo::Empty();
        case '*':
        case '+':
        case '?': return std::nullopt; // a quantifier with nothing before it
        default: return Char(NextChar());
        }
    }

    std::optional<TInfo> Group()
    {
        ++m_i; // "("
        bool zeroWidth = false;
        if (Peek() == '*')
            return std::nullopt; // verbs such as (*ACCEPT) can end a match early
        if (Peek() == '?') {
            const char16_t k = Peek(1);
            // Non-capturing, branch-reset and atomic groups read their body like a plain group.
            if (k == ':' || k == '|' || k == '>') {
                m_i += 2;
            } else if (k == '=' || k == '!') {
                m_i += 2;
                zeroWidth = true;
            } else if (k == '<' && (Peek(2) == '=' || Peek(2) == '!')) {
                m_i += 3;
                zeroWidth = true;
            } else if (k == '<' || k == '\'' || (k == 'P' && Peek(2) == '<')) {
                // A named group.
                m_i += k == 'P' ? 3 : 2;
                const char16_t close = k == '\'' ? '\'' : '>';
                // The name is skipped up to its closing quote or >; a name that never closes fails
                // the parse.
                while (!AtEnd() && Peek() != close)
                    ++m_i;
                if (AtEnd())
                    return std::nullopt;
                ++m_i;
            } else if (k == '#') {
                while (!AtEnd() && Peek() != ')')
                    ++m_i;
                if (AtEnd())
                    return std::nullopt;
                ++m_i;
                return TInfo::Empty();
            } else {
                // Options: (?i) (?-s) (?i:...). Case and extended mode are settled before
                // parsing (RegexLiteralsOf); the others do not change the texts.
                m_i += 1;
                while (!AtEnd() && ((Peek() >= 'a' && Peek() <= 'z') || (Peek() >= 'A' && Peek() <= 'Z') ||
                                    Peek() == '-' || Peek() == '^'))
                    ++m_i;
                // A bare option group such as (?i) matches no text itself.
                if (Peek() == ')') {
                    ++m_i;
                    return TInfo::Empty();
                }
                if (Peek() != ':')
                    return std::nullopt; // recursion, conditions, callouts: not read here
                ++m_i;
            }
        }
        std::optional<TInfo> inner = Alternation();
        if (!inner || Peek() != ')')
            return std::nullopt;
        ++m_i;
        if (zeroWidth)
            return TInfo::Empty();
        return inner;
    }

    bool SkipClass()
    {
        ++m_i; // "["
        // A ] right after [ or [^ is a member, so []a] and [^]a] each close at their second ].
        if (Peek() == '^')
            ++m_i;
        if (Peek() == ']')
            ++m_i; // a "]" first is a member
        while (!AtEnd()) {
            const char16_t c = Peek();
            if (c == '\\') {
                // An escape skips two units, so \] stays inside the class.
                m_i += 2;
            } else if (c == '[' && Peek(1) == ':') {
                // POSIX names such as [:alpha:] are skipped whole, so their ] does not end the
                // class; without a :] the [ is an ordinary member.
                const qsizetype end = m_p.indexOf(QLatin1String(":]"), m_i + 2);
                m_i = end < 0 ? m_i + 1 : end + 2;
            } else if (c == ']') {
                ++m_i;
                return true;
            } else {
                ++m_i;
            }
        }
        return false;
    }

    // Skips a {...}, <...> or '...' argument after an escape, when there is one.
    void SkipArgument()
    {
        const char16_t open = Peek();
        const char16_t close = open == '{' ? '}' : open == '<' ? '>' : open == '\'' ? '\'' : 0;
        if (!close)
            return;
        // An argument without its closing mark takes the rest of the pattern.
        const qsizetype end = m_p.indexOf(QChar(close), m_i + 1);
        m_i = end < 0 ? m_p.size() : end + 1;
    }

    std::optional<TInfo> Escape()
    {
        ++m_i; // "\"
        if (AtEnd())
            return std::nullopt;
        const char16_t c = Peek();
        ++m_i;
        switch (c) {
        case 'Q': {
            // \Q quotes the text up to \E; without an \E the quote runs to the end of the pattern.
            const qsizetype end = m_p.indexOf(QLatin1String("\\E"), m_i);
            const QString quoted = m_p.mid(m_i, end < 0 ? -1 : end - m_i);
            m_i = end < 0 ? m_p.size() : end + 2;
            return Quoted(quoted);
        }
        case 'E': return TInfo::Empty();
        // Assertions and \K match no text.
        case 'b': case 'B': case 'A': case 'z': case 'Z': case 'G': case 'K': return TInfo::Empty();
        case 'd': case 'D': case 'w': case 'W': case 's': case 'S': case 'h': case 'H': case 'v': case 'V':
        // Classes and the escapes \R, \X and \C stand for characters not known in advance.
        case 'R': case 'X': case 'C': return TInfo::Unknown();
        case 'N': case 'p': case 'P':
            // Properties come as \p{...} or as a single letter, as in \pL; \N skips only a braced
            // argument.
            if (Peek() == '{')
                SkipArgument();
            else if (c != 'N' && !AtEnd())
                ++m_i;
            return TInfo::Unknown();
        case 'g': case 'k':
            if (Peek() == '-' || Peek() == '+')
                ++m_i;
            while (!AtEnd() && Peek() >= '0' && Peek() <= '9')
                ++m_i;
            SkipArgument();
            return TInfo::Unknown();
        case 'c': if (!AtEnd()) ++m_i; return TInfo::Unknown();
        case 'x': case 'o': {
            if (Peek() == '{') {
                SkipArgument();
            } else if (c == 'x') {
                // Without braces, \x takes up to two hex digits.
                for (int k = 0; k < 2 && !AtEnd() && isxdigit(Peek() < 0x80 ? int(Peek()) : 0); ++k)
                    ++m_i;
            }
            return TInfo::Unknown(); // a character by number: left to the pattern itself
        }
        case 't': return TInfo::Literal(QStringLiteral("\t"));
        default:
            // ASCII letters and digits not handled above give Unknown. Any other escaped
            // character, such as \. or \*, is that character itself, read again through NextChar
            // after stepping back.
            if (c < 0x80 && (isalnum(int(c))))
                return TInfo::Unknown(); // back references, octal numbers, control escapes
            m_i -= 1;
            return Char(NextChar());
        }
    }

    TInfo Quoted(const QString &text)
    {
        // Reads quoted text the way Concatenation would, one character at a time through
        // CharPiece, so the case and non-ASCII rules still apply; the result is exact only when
        // every character is.
        TInfo whole = TInfo::Empty();
        std::vector<QString> best;
        QString run;
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const TInfo piece = Char(text.mid(i, len));
            i += len;
            if (piece.exactKnown) {
                run += piece.exact.front();
            } else {
                // KeepBetter ignores the run while it is empty, as that set holds the empty text.
                KeepBetter(best, {run});
                KeepBetter(best, piece.required);
                run.clear();
                whole.exactKnown = false;
            }
        }
        KeepBetter(best, {run});
        if (whole.exactKnown)
            whole.exact = {run};
        else
            whole.exact.clear();
        whole.required = best;
        return whole;
    }

    const QString &m_p;
    qsizetype m_i = 0;
    bool m_ignoreCase;
};

// Inline options that switch case off or change the reading of the pattern, found by a plain
// look at every "(?" (also inside classes: a false find only costs speed).
void InlineOptions(const QString &p, bool &caseless, bool &extended, bool &multilineChanged)
{
    // For each (?, the letters after it are read. A - marks later letters as negated, and i sets
    // caseless only when not negated and never clears it. x and m are noted either way, and the
    // first other character ends the scan.
    for (qsizetype i = p.indexOf(QLatin1String("(?")); i >= 0; i = p.indexOf(QLatin1String("(?"), i + 2)) {
        bool negated = false;
        for (qsizetype j = i + 2; j < p.size(); ++j) {
            const QChar ch = p[j];
            if (ch == QLatin1Char('-')) {
                negated = true;
            } else if (ch == QLatin1Char('^')) {
            } else if (ch == QLatin1Char('i')) {
                caseless = caseless || !negated;
            } else if (ch == QLatin1Char('x')) {
                extended = true;
            } else if (ch == QLatin1Char('m')) {
                multilineChanged = true;
            } else if (!(ch.unicode() < 0x80 && ch.isLetter())) {
                break;
            }
        }
    }
}

bool BlockSafe(const QString &p, bool multilineChanged)
{
    // A changed multiline mode, or any of the constructs below found anywhere in the pattern,
    // makes blockSafe false.
    if (multilineChanged)
        return false;
    static const char *const unsafe[] = {"(?=", "(?!", "(?<=", "(?<!", "(*", "(?(", "\\A", "\\z", "\\Z", "\\G",
                                         "\\K"};
    for (const char *u : unsafe)
        if (p.contains(QLatin1String(u)))
            return false;
    return true;
}

} // namespace

TRegexLiterals RegexLiteralsOf(const QString &pattern, bool ignoreCase)
{
    TRegexLiterals out;
    bool extended = false, multilineChanged = false;
    out.ignoreCase = ignoreCase;
    // Inline options may switch ignoreCase on before parsing, so CharPiece already treats the
    // characters as caseless.
    InlineOptions(pattern, out.ignoreCase, extended, multilineChanged);
    out.blockSafe = BlockSafe(pattern, multilineChanged);
    // In extended mode no texts are given, but ignoreCase and blockSafe are already set.
    if (extended)
        return out; // blanks and comments inside the pattern: not read here
    TParser parser(pattern, out.ignoreCase);
    const std::optional<TInfo> info = parser.Parse();
    if (!info)
        return out;
    out.texts = BestOf(*info);
    // An empty text among the results guarantees nothing, so the whole set is dropped.
    if (HasEmpty(out.texts))
        out.texts.clear();
    // With no texts the score is 0.
    out.score = SetScore(out.texts);
    return out;
}
