#include "search/Masks.h"

#include "support/Errors.h"
#include "support/Globals.h"
#include "support/PathText.h"

namespace {

constexpr int maxStarRuns = 30;

inline char32_t Fold(char32_t c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

// Reads one character of the mask at i and advances i: a surrogate pair is one character.
char32_t ReadChar(const QString &text, qsizetype &i)
{
    const char16_t hi = text[i].unicode();
    ++i;
    if (QChar::isHighSurrogate(hi) && i < text.size() && QChar::isLowSurrogate(text[i].unicode())) {
        const char16_t lo = text[i].unicode();
        ++i;
        return QChar::surrogateToUcs4(hi, lo);
    }
    return hi;
}

} // namespace

QString TrimMask(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

QString InvalidMaskMessage(const QString &mask, qsizetype position)
{
    return QStringLiteral("'%1' ist eine ungültige Maske für (%2)").arg(mask).arg(position);
}

TNameMask::TNameMask(const QString &mask) : m_text(mask) { Parse(); }

void TNameMask::Parse()
{
    const QString &m = m_text;
    const qsizetype n = m.size();
    qsizetype i = 0;
    int starRuns = 0;
    // After a "*" (with only "*" or "?" since), a "?" matches nothing and a "*" joins the run.
    bool afterStar = false;
    auto fail = [this](qsizetype pos) {
        m_errorPos = pos;
        m_tokens.clear();
        m_sets.clear();
    };
    while (i < n) {
        const char16_t c = m[i].unicode();
        if (c == '*') {
            if (!afterStar) {
                if (++starRuns > maxStarRuns)
                    return fail(i + 1);
                m_tokens.push_back({TKind::Star, 0});
                afterStar = true;
            }
            ++i;
            continue;
        }
        if (c == '?') {
            if (!afterStar)
                m_tokens.push_back({TKind::Any, 0});
            ++i;
            continue;
        }
        afterStar = false;
        if (c != '[') {
            m_tokens.push_back({TKind::Literal, Fold(ReadChar(m, i))});
            continue;
        }
        ++i;
        bool negate = false;
        if (i < n && m[i] == QLatin1Char('!')) {
            negate = true;
            ++i;
        }
        if (i >= n)
            return fail(n + 1); // no closing "]"
        if (m[i] == QLatin1Char(']') || m[i] == QLatin1Char('-'))
            return fail(i + 1); // empty set, or a set beginning with "-"
        std::bitset<256> bits;
        // Adds the characters from..to; only codes up to 255 can be members, and a range whose
        // end lies before its start adds nothing, not even its start.
        auto add = [&bits](char32_t from, char32_t to) {
            for (char32_t k = from; k <= to && k <= 255; ++k)
                bits.set(k);
        };
        bool closed = false;
        bool havePrev = false; // a single member not yet added: a "-" may make it a range
        char32_t prev = 0;
        while (i < n) {
            const char32_t ch = ReadChar(m, i);
            if (ch == ']') {
                closed = true;
                break;
            }
            // "x-y" is a range; a "-" right before the "]" or after a range is a member.
            if (ch == '-' && havePrev && i < n && m[i] != QLatin1Char(']')) {
                add(prev, Fold(ReadChar(m, i)));
                havePrev = false;
                continue;
            }
            if (havePrev)
                add(prev, prev);
            prev = Fold(ch);
            havePrev = true;
        }
        if (havePrev)
            add(prev, prev);
        if (!closed)
            return fail(n + 1);
        m_sets.push_back(bits);
        m_tokens.push_back({negate ? TKind::NotSet : TKind::Set, 0, int(m_sets.size() - 1)});
    }

    // Pick a shape that needs no backtracking for the masks people type most.
    const size_t t = m_tokens.size();
    size_t literals = 0;
    for (const TToken &tok : m_tokens)
        literals += tok.kind == TKind::Literal;
    const bool firstStar = t > 0 && m_tokens.front().kind == TKind::Star;
    const bool lastStar = t > 0 && m_tokens.back().kind == TKind::Star;
    if (t == 1 && firstStar)
        m_shape = TShape::All;
    else if (literals == t)
        m_shape = TShape::Exact;
    else if (lastStar && !firstStar && literals == t - 1)
        m_shape = TShape::Prefix;
    else if (firstStar && !lastStar && literals == t - 1)
        m_shape = TShape::Suffix;
    else
        m_shape = TShape::General;
    if (m_shape == TShape::Exact || m_shape == TShape::Prefix || m_shape == TShape::Suffix) {
        for (const TToken &tok : m_tokens) {
            if (tok.kind == TKind::Literal) {
                m_literal.push_back(tok.ch);
                m_literalAscii = m_literalAscii && tok.ch < 0x80;
            }
        }
    }
}

void TNameMask::ThrowIfInvalid() const
{
    if (m_errorPos)
        throw EZolvError(InvalidMaskMessage(m_text, m_errorPos));
}

template <typename Ch> inline bool TNameMask::TokenFits(const TToken &t, Ch c) const
{
    const char32_t f = Fold(char32_t(c));
    switch (t.kind) {
    case TKind::Literal: return f == t.ch;
    case TKind::Any: return true;
    case TKind::Set: return f <= 255 && m_sets[size_t(t.set)].test(f);
    case TKind::NotSet: return f > 255 || !m_sets[size_t(t.set)].test(f);
    case TKind::Star: break;
    }
    return false;
}

// Every token but "*" takes exactly one character, so on a mismatch it is enough to go back
// to the latest "*" and let it take one more character: linear in practice, never
// exponential, and the same answer as trying every split.
template <typename Ch> bool TNameMask::MatchGeneral(const Ch *s, size_t n) const
{
    const TToken *tok = m_tokens.data();
    const size_t t = m_tokens.size();
    size_t ti = 0, si = 0;
    size_t starTi = size_t(-1), starSi = 0;
    while (si < n) {
        if (ti < t && tok[ti].kind == TKind::Star) {
            starTi = ++ti;
            starSi = si;
        } else if (ti < t && TokenFits(tok[ti], s[si])) {
            ++ti;
            ++si;
        } else if (starTi != size_t(-1)) {
            ti = starTi;
            si = ++starSi;
        } else {
            return false;
        }
    }
    while (ti < t && tok[ti].kind == TKind::Star)
        ++ti;
    return ti == t;
}

template <typename Ch> bool TNameMask::MatchChars(const Ch *s, size_t n) const
{
    const size_t k = m_literal.size();
    auto same = [&](size_t from) {
        for (size_t j = 0; j < k; ++j) {
            if (Fold(char32_t(s[from + j])) != m_literal[j])
                return false;
        }
        return true;
    };
    switch (m_shape) {
    case TShape::All: return true;
    case TShape::Exact: return n == k && same(0);
    case TShape::Prefix: return n >= k && same(0);
    case TShape::Suffix: return n >= k && same(n - k);
    case TShape::General: break;
    }
    return MatchGeneral(s, n);
}

bool TNameMask::MatchesAscii(const char *name, qsizetype size) const
{
    ThrowIfInvalid();
    if (!m_literalAscii)
        return false; // a literal beyond ASCII cannot fit a plain ASCII name
    return MatchChars(reinterpret_cast<const unsigned char *>(name), size_t(size));
}

bool TNameMask::Matches(const char32_t *name, qsizetype size) const
{
    ThrowIfInvalid();
    return MatchChars(name, size_t(size));
}

bool TNameMask::Matches(QStringView name) const
{
    std::vector<char32_t> chars;
    chars.reserve(size_t(name.size()));
    for (qsizetype i = 0; i < name.size();) {
        const char16_t hi = name[i].unicode();
        ++i;
        if (QChar::isHighSurrogate(hi) && i < name.size() && name[i].isLowSurrogate())
            chars.push_back(QChar::surrogateToUcs4(hi, name[i++].unicode()));
        else
            chars.push_back(hi);
    }
    return Matches(chars.data(), qsizetype(chars.size()));
}

TMaskList::TMaskList(const QString &fieldText)
{
    if (fieldText.isEmpty() || fieldText == QLatin1String("*.*")) {
        m_all = true;
        return;
    }
    for (int n = 1;; ++n) {
        const QString mask = TrimMask(GetToken(fieldText, QLatin1Char(';'), n));
        if (mask.isEmpty())
            break;
        m_masks.emplace_back(mask);
    }
}

TMaskList TMaskList::Exclusions(const QString &fieldText)
{
    TMaskList list;
    for (const QString &element : fieldText.split(QLatin1Char(';'))) {
        const QString mask = TrimMask(element);
        if (!mask.isEmpty())
            list.m_masks.emplace_back(mask);
    }
    return list;
}

bool TMaskList::MatchCodePoints()
{
    for (const TNameMask &mask : m_masks) {
        if (mask.Matches(m_buffer.data(), qsizetype(m_buffer.size())))
            return true;
    }
    return false;
}

bool TMaskList::Matches(QByteArrayView nativeName)
{
    if (m_all)
        return true;
    const char *p = nativeName.data();
    const qsizetype n = nativeName.size();
    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i)
        ascii = (static_cast<unsigned char>(p[i]) & 0x80) == 0;
    if (ascii) {
        for (const TNameMask &mask : m_masks) {
            if (mask.MatchesAscii(p, n))
                return true;
        }
        return false;
    }
    // The name decoded without loss, as PathToText does: a byte that is not UTF-8 becomes a
    // character of its own, so a mask holding that byte fits it and no other name.
    m_buffer.clear();
    AppendPathCodePoints(nativeName, m_buffer);
    return MatchCodePoints();
}

bool TMaskList::Matches(QStringView name)
{
    if (m_all)
        return true;
    m_buffer.clear();
    for (qsizetype i = 0; i < name.size();) {
        const char16_t hi = name[i].unicode();
        ++i;
        if (QChar::isHighSurrogate(hi) && i < name.size() && name[i].isLowSurrogate())
            m_buffer.push_back(QChar::surrogateToUcs4(hi, name[i++].unicode()));
        else
            m_buffer.push_back(hi);
    }
    return MatchCodePoints();
}
