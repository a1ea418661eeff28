#include "content/RegexMatcher.h"

#include "content/StreamSearch.h"
#include "platform/CodePages.h"
#include "support/Errors.h"
#include "support/Utf8.h"

#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>
#include <algorithm>
#include <cstring>
#include <functional>

// ---------------------------------------------------------------------------------------
// Compiling

struct TRegex::TCodes {
    pcre2_code_8 *code8 = nullptr;   // for lines that are UTF-8 as they stand
    pcre2_code_16 *code16 = nullptr; // for decoded lines and UTF-16 files
};

namespace {

// A word character touching a match ends the whole-word rule: the digits, the ASCII letters,
// "_" and every code from 128 up (IsWordDelimiter).
const QString kWordChar = QStringLiteral("[0-9A-Za-z_\\x{80}-\\x{10FFFF}]");

// Options of every compile: Unicode mode, the pattern's ^ and $ at each line, CR, LF and
// CR LF as line ends (so a run over a block of lines sees the same lines), bytes that are no
// valid UTF never matched but never an error.
uint32_t CompileOptions(const TRegexOptions &o)
{
    return PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE | PCRE2_NEVER_BACKSLASH_C |
           (o.caseSensitive ? 0 : PCRE2_CASELESS);
}

// The pattern as compiled: with the whole-word rule as lookarounds around it. "\E" closes a
// "\Q" left open, and a line end closes a comment of extended mode, so the closing part is
// never swallowed.
QString WrappedPattern(const QString &pattern, const TRegexOptions &o, bool extended)
{
    if (!o.wholeWords)
        return pattern;
    return QStringLiteral("(?<!%1)(?:%2\\E%3)(?!%1)")
        .arg(kWordChar, pattern, extended ? QStringLiteral("\n") : QString());
}

// The position (from 1, in characters) of a UTF-16 offset of the pattern.
qsizetype CharPosition(const QString &pattern, size_t offset)
{
    const qsizetype units = std::min<qsizetype>(qsizetype(offset), pattern.size());
    return QStringView(pattern).first(units).toUcs4().size() + 1;
}

bool ExtendedSomewhere(const QString &pattern)
{
    for (qsizetype i = pattern.indexOf(QLatin1String("(?")); i >= 0; i = pattern.indexOf(QLatin1String("(?"), i + 2))
        for (qsizetype j = i + 2; j < pattern.size() && pattern[j].unicode() < 0x80 &&
                                  (pattern[j].isLetter() || pattern[j] == QLatin1Char('-'));
             ++j)
            if (pattern[j] == QLatin1Char('x'))
                return true;
    return false;
}

} // namespace

namespace {

// The alternatives of a pattern's top level ("a|b(c|d)|e" gives "a", "b(c|d)", "e"), when
// matching them as separate patterns finds what the whole finds: no back-reference or
// recursion (group numbers change), no option or verb that reaches past an alternative.
// Empty when the pattern is no such alternation.
QStringList TopLevelAlternatives(const QString &p)
{
    static const QRegularExpression unsafe(QStringLiteral(R"(\\[1-9gkR]|\(\?(?![:=!]|<[=!])|\(\*)"));
    // A look at the raw text is enough to refuse: an escaped "\(" before "?" is refused too,
    // which only costs the split.
    if (p.contains(unsafe))
        return {};
    QStringList pieces;
    qsizetype depth = 0, from = 0;
    bool inClass = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 < p.size() && p[i + 1] == QLatin1Char('Q')) {
                const qsizetype e = p.indexOf(QLatin1String("\\E"), i + 2);
                if (e < 0)
                    break;
                i = e + 1;
            } else {
                ++i;
            }
        } else if (inClass) {
            inClass = c != QLatin1Char(']');
        } else if (c == QLatin1Char('[')) {
            inClass = true;
            // A "]" first in the set (after a "^") is one of its characters.
            if (i + 1 < p.size() && p[i + 1] == QLatin1Char('^'))
                ++i;
            if (i + 1 < p.size() && p[i + 1] == QLatin1Char(']'))
                ++i;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                return {};
        } else if (c == QLatin1Char('|') && depth == 0) {
            pieces << p.mid(from, i - from);
            from = i + 1;
        }
    }
    if (depth != 0 || inClass || pieces.isEmpty())
        return {};
    pieces << p.mid(from);
    return pieces;
}

// Pattern text per part when a long alternation is compiled in parts: PCRE2 keeps a compiled
// pattern below 64 K code units, which an alternation of some 3,000 words already exceeds.
constexpr qsizetype kPartChars = 12000;

} // namespace

TRegex::TRegex(const QString &pattern, const TRegexOptions &options)
    : m_pattern(pattern), m_options(options)
{
    const uint32_t flags = CompileOptions(options);
    pcre2_compile_context_16 *ctx16 = pcre2_compile_context_create_16(nullptr);
    pcre2_compile_context_8 *ctx8 = pcre2_compile_context_create_8(nullptr);
    pcre2_set_newline_16(ctx16, PCRE2_NEWLINE_ANYCRLF);
    pcre2_set_newline_8(ctx8, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    auto compile16 = [&](const QString &p) {
        return pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(p.utf16()), PCRE2_SIZE(p.size()), flags, &error,
                                &offset, ctx16);
    };
    const bool extended = ExtendedSomewhere(pattern);
    // One part (the whole pattern, or some of its alternatives): both code widths, or false
    // with error set.
    auto compilePart = [&](const QString &part, pcre2_code_16 *plain) {
        TCodes codes;
        const QString wrapped = WrappedPattern(part, options, extended);
        codes.code16 = plain && wrapped == part ? plain : compile16(wrapped);
        if (plain && codes.code16 != plain)
            pcre2_code_free_16(plain);
        const QByteArray utf8 = wrapped.toUtf8();
        codes.code8 = codes.code16 ? pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(utf8.constData()),
                                                     PCRE2_SIZE(utf8.size()), flags, &error, &offset, ctx8)
                                   : nullptr;
        if (!codes.code16 || !codes.code8) {
            pcre2_code_free_16(codes.code16);
            pcre2_code_free_8(codes.code8);
            return false;
        }
        m_codes.push_back(codes);
        return true;
    };
    // A list of alternatives in parts of about kPartChars, a part halved again while PCRE2
    // finds it too large.
    std::function<bool(const QStringList &)> compileParts = [&](const QStringList &pieces) {
        if (compilePart(pieces.join(QLatin1Char('|')), nullptr))
            return true;
        if (error != PCRE2_ERROR_PATTERN_TOO_LARGE || pieces.size() < 2)
            return false;
        const qsizetype half = pieces.size() / 2;
        return compileParts(pieces.first(half)) && compileParts(pieces.sliced(half));
    };
    auto release = [&] {
        pcre2_compile_context_free_16(ctx16);
        pcre2_compile_context_free_8(ctx8);
    };
    // The pattern as typed first, so that a reported position is one of its own characters.
    pcre2_code_16 *plain = compile16(pattern);
    bool ok = true;
    if (plain) {
        ok = compilePart(pattern, plain);
    } else {
        const QStringList pieces =
            error == PCRE2_ERROR_PATTERN_TOO_LARGE ? TopLevelAlternatives(pattern) : QStringList();
        if (pieces.isEmpty()) {
            release();
            throw EZolvError(InvalidRegexMessage(pattern, error, CharPosition(pattern, offset)));
        }
        QStringList part;
        qsizetype chars = 0;
        for (qsizetype i = 0; ok && i < pieces.size(); ++i) {
            part << pieces[i];
            chars += pieces[i].size() + 1;
            if (chars >= kPartChars || i + 1 == pieces.size()) {
                ok = compileParts(part);
                part.clear();
                chars = 0;
            }
        }
    }
    release();
    if (!ok) {
        for (const TCodes &codes : m_codes) {
            pcre2_code_free_16(codes.code16);
            pcre2_code_free_8(codes.code8);
        }
        throw EZolvError(InvalidRegexMessage(pattern, error, pattern.size() + 1));
    }
    // Without the JIT (a system that forbids executable memory) the interpreter matches alike.
    for (const TCodes &codes : m_codes) {
        pcre2_jit_compile_16(codes.code16, PCRE2_JIT_COMPLETE);
        pcre2_jit_compile_8(codes.code8, PCRE2_JIT_COMPLETE);
    }
    m_literals = RegexLiteralsOf(pattern, !options.caseSensitive);
    // Each literal text is a scan of its own over every block: past a few dozen the pattern
    // is quicker over the block by itself.
    if (m_literals.texts.size() > kMaxLiteralScans)
        m_literals.texts.clear();
}

qsizetype TRegex::PartCount() const { return qsizetype(m_codes.size()); }

TRegex::~TRegex()
{
    for (const TCodes &codes : m_codes) {
        pcre2_code_free_16(codes.code16);
        pcre2_code_free_8(codes.code8);
    }
}

// ---------------------------------------------------------------------------------------
// Reading lines

TLineDecoding LineDecodingOf(TStreamEncoding encoding, const TEncodingContext &context)
{
    TLineDecoding d;
    d.encoding = encoding;
    d.context = context;
    if (encoding == EncodingUtf16LE || encoding == EncodingUtf16BE) {
        d.kind = encoding == EncodingUtf16LE ? TLineDecoding::ldUtf16LE : TLineDecoding::ldUtf16BE;
        return d;
    }
    const int page = encoding == EncodingAnsi ? context.textPage : EffectiveCodePageOfEncoding(encoding, context);
    if (page == CpUtf8) {
        d.kind = TLineDecoding::ldUtf8;
        if (encoding == EncodingAnsi && context.LegacyFormActive()) {
            d.page = context.legacyPage;
            d.table = SingleByteTable(d.page);
        }
        return d;
    }
    d.table = SingleByteTable(page);
    d.kind = d.table ? TLineDecoding::ldSingleByte : TLineDecoding::ldMultiByte;
    d.page = page;
    return d;
}

namespace {

// The length of the valid UTF-8 sequence at s[i] (of n bytes), or 0.
qsizetype Utf8Sequence(const unsigned char *s, qsizetype n, qsizetype i) { return Utf8SequenceLength(s + i, n - i); }

// The offset of the first byte from `from` that begins no valid UTF-8 sequence, or n.
qsizetype FirstInvalidUtf8(const unsigned char *s, qsizetype n, qsizetype from)
{
    qsizetype i = from;
    while (i < n) {
        // Plain ASCII eight bytes a step.
        while (i + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, s + i, 8);
            if (w & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const qsizetype len = Utf8Sequence(s, n, i);
        if (len == 0)
            return i;
        i += len;
    }
    return n;
}

inline unsigned UnitAt(const unsigned char *s, qsizetype i, int charSize, bool bigEndian)
{
    if (charSize == 1)
        return s[i];
    return bigEndian ? (unsigned(s[i]) << 8 | s[i + 1]) : (unsigned(s[i + 1]) << 8 | s[i]);
}

inline bool IsLineEndUnit(unsigned u) { return u == '\n' || u == '\r'; }

void AppendUtf16(std::u16string &text, std::vector<qsizetype> &source, char32_t cp, qsizetype at)
{
    if (cp >= 0x10000) {
        text.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
        text.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        source.push_back(at);
        source.push_back(at);
    } else {
        text.push_back(char16_t(cp));
        source.push_back(at);
    }
}

char32_t DecodeUtf8At(const unsigned char *s, qsizetype len)
{
    switch (len) {
    case 1: return s[0];
    case 2: return char32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
    case 3: return char32_t(s[0] & 0x0F) << 12 | char32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
    default: return char32_t(s[0] & 0x07) << 18 | char32_t(s[1] & 0x3F) << 12 | char32_t(s[2] & 0x3F) << 6 | (s[3] & 0x3F);
    }
}

// A run of bytes of no UTF-8 sequence, read in the legacy page as the preview reads it (the
// control codes 0x80-0x9F stand for bytes the page leaves undefined).
void AppendLegacyRun(QByteArrayView run, qsizetype at, const TLineDecoding &d, TDecodedLine &out)
{
    auto push = [&](char16_t u, qsizetype from) {
        out.text.push_back(u >= 0x80 && u <= 0x9F ? char16_t(0xFFFD) : u);
        out.source.push_back(from);
    };
    if (d.table) {
        for (qsizetype k = 0; k < run.size(); ++k)
            push((*d.table)[uchar(run[k])], at + k);
        return;
    }
    QString text;
    if (d.page == 0 || !PlatformDecode(d.page, run, text))
        text = QString(run.size(), QChar::ReplacementCharacter);
    // A page of several bytes a character: the characters of the run share its start.
    for (QChar ch : text)
        push(ch.unicode(), at);
}

} // namespace

void DecodeLine(QByteArrayView line, const TLineDecoding &d, TDecodedLine &out)
{
    out.text.clear();
    out.source.clear();
    const unsigned char *s = reinterpret_cast<const unsigned char *>(line.data());
    const qsizetype n = line.size();
    switch (d.kind) {
    case TLineDecoding::ldUtf8: {
        qsizetype i = 0, runStart = -1;
        while (i < n) {
            const qsizetype len = Utf8Sequence(s, n, i);
            if (len == 0) {
                if (runStart < 0)
                    runStart = i;
                ++i;
                continue;
            }
            if (runStart >= 0) {
                AppendLegacyRun(line.sliced(runStart, i - runStart), runStart, d, out);
                runStart = -1;
            }
            AppendUtf16(out.text, out.source, DecodeUtf8At(s + i, len), i);
            i += len;
        }
        if (runStart >= 0)
            AppendLegacyRun(line.sliced(runStart, n - runStart), runStart, d, out);
        break;
    }
    case TLineDecoding::ldSingleByte:
        for (qsizetype i = 0; i < n; ++i) {
            out.text.push_back((*d.table)[s[i]]);
            out.source.push_back(i);
        }
        break;
    case TLineDecoding::ldMultiByte: {
        QString text;
        if (!PlatformDecode(d.page, line, text))
            text = QStringLiteral("?");
        // Characters of several bytes: a unit is placed by its share of the line.
        for (qsizetype k = 0; k < text.size(); ++k) {
            out.text.push_back(text[k].unicode());
            out.source.push_back(text.isEmpty() ? 0 : k * n / text.size());
        }
        break;
    }
    case TLineDecoding::ldUtf16LE:
    case TLineDecoding::ldUtf16BE:
        for (qsizetype i = 0; i + 1 < n; i += 2) {
            out.text.push_back(char16_t(UnitAt(s, i, 2, d.kind == TLineDecoding::ldUtf16BE)));
            out.source.push_back(i);
        }
        break;
    }
    out.source.push_back(n);
}

qsizetype NextLineStart(QByteArrayView block, qsizetype lineStart, int charSize, qsizetype &lineEnd)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(block.data());
    const qsizetype n = block.size();
    if (charSize == 1) {
        // The sooner of the next LF and CR (memchr is the fast part of a long line).
        const void *lf = std::memchr(s + lineStart, '\n', size_t(n - lineStart));
        const qsizetype lfAt = lf ? static_cast<const unsigned char *>(lf) - s : n;
        const void *cr = std::memchr(s + lineStart, '\r', size_t(lfAt - lineStart));
        const qsizetype end = cr ? static_cast<const unsigned char *>(cr) - s : lfAt;
        lineEnd = end;
        if (end >= n)
            return n;
        return s[end] == '\r' && end + 1 < n && s[end + 1] == '\n' ? end + 2 : end + 1;
    }
    // UTF-16: the byte order does not matter for finding U+000A and U+000D, whose other
    // byte is 0.
    qsizetype i = lineStart;
    for (; i + 1 < n; i += 2) {
        const unsigned a = s[i], b = s[i + 1];
        if ((a == 0 && (b == '\n' || b == '\r')) || (b == 0 && (a == '\n' || a == '\r')))
            break;
    }
    if (i + 1 >= n) {
        lineEnd = n;
        return n;
    }
    lineEnd = i;
    const bool cr = s[i] == '\r' || s[i + 1] == '\r';
    if (cr && i + 3 < n && ((s[i + 2] == '\n' && s[i + 3] == 0) || (s[i + 2] == 0 && s[i + 3] == '\n')))
        return i + 4;
    return i + 2;
}

namespace {

// The start of the line that holds the byte at `at` (not before `floor`, a line start).
qsizetype LineStartOf(QByteArrayView block, qsizetype floor, qsizetype at, int charSize)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(block.data());
    if (charSize == 1) {
        for (qsizetype i = at; i > floor; --i)
            if (IsLineEndUnit(s[i - 1]))
                return i;
        return floor;
    }
    at -= at % 2;
    for (qsizetype i = at; i > floor; i -= 2) {
        const unsigned a = s[i - 2], b = s[i - 1];
        if ((a == 0 && IsLineEndUnit(b)) || (b == 0 && IsLineEndUnit(a)))
            return i;
    }
    return floor;
}

// A stream over bytes in memory that hands out pointers into them: the literal scan then
// reads a block without a copy.
class TViewStream : public TSearchStream {
public:
    void SetView(QByteArrayView view) { m_view = view; }
    qint64 Size() override { return m_view.size(); }
    void Seek(qint64 position) override { m_position = position; }
    qint64 Read(char *buffer, qint64 count) override
    {
        const qint64 n = Available(m_position, count);
        if (n > 0)
            std::memcpy(buffer, m_view.data() + m_position, size_t(n));
        m_position += std::max<qint64>(n, 0);
        return n;
    }
    qint64 ReadBlock(qint64 position, qint64 count, char *, const char *&data) override
    {
        m_position = position;
        data = m_view.data() + std::clamp<qint64>(position, 0, m_view.size());
        const qint64 n = Available(position, count);
        m_position += std::max<qint64>(n, 0);
        return n;
    }

private:
    qint64 Available(qint64 position, qint64 count) const
    {
        if (position < 0 || position >= m_view.size())
            return 0;
        return std::min<qint64>(count, m_view.size() - position);
    }

    QByteArrayView m_view;
    qint64 m_position = 0;
};

// How long PCRE2 may try on one line before the line counts as holding no match: enough for
// any sensible pattern on any sensible line, far too little to hang on a pattern that
// backtracks without end.
constexpr uint32_t kMatchLimit = 5000000;
constexpr uint32_t kDepthLimit = 100000;
constexpr size_t kJitStackMax = 4 * 1024 * 1024;

bool IsLimitError(int rc)
{
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
           rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY;
}

} // namespace

struct TRegexMatcher::TState {
    pcre2_match_data_8 *data8 = nullptr;
    pcre2_match_data_16 *data16 = nullptr;
    pcre2_match_context_8 *ctx8 = nullptr;
    pcre2_match_context_16 *ctx16 = nullptr;
    pcre2_jit_stack_8 *stack8 = nullptr;
    pcre2_jit_stack_16 *stack16 = nullptr;
    TDecodedLine decoded;
    std::u16string wide; // a block decoded or turned into this machine's byte order
    TViewStream view;
    std::vector<std::unique_ptr<TStreamSearch>> scans; // one per literal text
};

TRegexMatcher::TRegexMatcher(std::shared_ptr<const TRegex> regex)
    : m_regex(std::move(regex)), m_state(std::make_unique<TState>())
{
    TState &s = *m_state;
    s.data8 = pcre2_match_data_create_8(1, nullptr);
    s.data16 = pcre2_match_data_create_16(1, nullptr);
    s.ctx8 = pcre2_match_context_create_8(nullptr);
    s.ctx16 = pcre2_match_context_create_16(nullptr);
    s.stack8 = pcre2_jit_stack_create_8(32 * 1024, kJitStackMax, nullptr);
    s.stack16 = pcre2_jit_stack_create_16(32 * 1024, kJitStackMax, nullptr);
    pcre2_jit_stack_assign_8(s.ctx8, nullptr, s.stack8);
    pcre2_jit_stack_assign_16(s.ctx16, nullptr, s.stack16);
    pcre2_set_match_limit_8(s.ctx8, kMatchLimit);
    pcre2_set_match_limit_16(s.ctx16, kMatchLimit);
    pcre2_set_depth_limit_8(s.ctx8, kDepthLimit);
    pcre2_set_depth_limit_16(s.ctx16, kDepthLimit);
    for (qsizetype i = 0; i < qsizetype(m_regex->Literals().texts.size()); ++i) {
        s.scans.push_back(std::make_unique<TStreamSearch>());
        s.scans.back()->SetStream(&s.view);
    }
}

TRegexMatcher::~TRegexMatcher()
{
    TState &s = *m_state;
    pcre2_match_data_free_8(s.data8);
    pcre2_match_data_free_16(s.data16);
    pcre2_match_context_free_8(s.ctx8);
    pcre2_match_context_free_16(s.ctx16);
    pcre2_jit_stack_free_8(s.stack8);
    pcre2_jit_stack_free_16(s.stack16);
}

// One match from start (in code units of the subject); limit when PCRE2 gave up.
bool TRegexMatcher::MatchWith(const char *subject, qsizetype length, qsizetype start, bool wide, uint32_t options,
                              qsizetype &matchStart, qsizetype &matchEnd, bool &limit)
{
    TState &s = *m_state;
    // The parts of a long alternation: the leftmost match of them all, the earlier part where
    // two begin alike, as one pattern tries its alternatives in order.
    bool found = false;
    for (const TRegex::TCodes &codes : m_regex->Codes()) {
        int rc;
        const PCRE2_SIZE *ov;
        if (wide) {
            rc = pcre2_match_16(codes.code16, reinterpret_cast<PCRE2_SPTR16>(subject), PCRE2_SIZE(length),
                                PCRE2_SIZE(start), options, s.data16, s.ctx16);
            ov = pcre2_get_ovector_pointer_16(s.data16);
        } else {
            rc = pcre2_match_8(codes.code8, reinterpret_cast<PCRE2_SPTR8>(subject), PCRE2_SIZE(length),
                               PCRE2_SIZE(start), options, s.data8, s.ctx8);
            ov = pcre2_get_ovector_pointer_8(s.data8);
        }
        if (rc < 0) {
            if (IsLimitError(rc)) {
                limit = true;
                return false;
            }
            continue;
        }
        if (!found || qsizetype(ov[0]) < matchStart) {
            matchStart = qsizetype(ov[0]);
            matchEnd = qsizetype(ov[1]);
            found = true;
        }
    }
    return found;
}

namespace {

// The code unit after the character that begins at `at`.
qsizetype NextCharStart(const char *subject, qsizetype length, qsizetype at, bool wide)
{
    ++at;
    if (wide) {
        const char16_t *u = reinterpret_cast<const char16_t *>(subject);
        if (at < length && QChar::isLowSurrogate(u[at]) && QChar::isHighSurrogate(u[at - 1]))
            ++at;
    } else {
        while (at < length && (uchar(subject[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

bool LittleEndianHost() { return QSysInfo::ByteOrder == QSysInfo::LittleEndian; }

} // namespace

bool TRegexMatcher::MatchesIn(const char *subject, qsizetype length, bool wide,
                              const std::function<qsizetype(qsizetype)> &toSource, std::vector<TMatchRange> *ranges)
{
    const size_t kept = ranges ? ranges->size() : 0;
    bool any = false;
    qsizetype start = 0;
    uint32_t options = 0;
    for (;;) {
        qsizetype ms = 0, me = 0;
        bool limit = false;
        if (!MatchWith(subject, length, start, wide, options, ms, me, limit)) {
            if (limit) {
                // The line counts as holding no match at all.
                m_limitHit = true;
                if (ranges)
                    ranges->resize(kept);
                return false;
            }
            if (options == 0)
                break;
            // No longer match where the empty one was: go on one character further.
            start = NextCharStart(subject, length, start, wide);
            options = 0;
            if (start > length)
                break;
            continue;
        }
        any = true;
        if (!ranges)
            return true;
        if (me > ms) {
            const qsizetype from = toSource(ms);
            ranges->push_back({from, toSource(me) - from});
        }
        me = std::max(me, start);
        start = me;
        options = me == ms ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        if (start > length)
            break;
    }
    return any;
}

bool TRegexMatcher::LineMatches(QByteArrayView line, const TLineDecoding &d, std::vector<TMatchRange> *ranges)
{
    const bool limitBefore = m_limitHit;
    const bool matches = LineMatchesAsRead(line, d, ranges);
    if (m_limitHit && !limitBefore)
        m_limitLine = line.data();
    return matches;
}

bool TRegexMatcher::LineMatchesAsRead(QByteArrayView line, const TLineDecoding &d, std::vector<TMatchRange> *ranges)
{
    const qsizetype n = line.size();
    if (d.kind == TLineDecoding::ldUtf8 &&
        FirstInvalidUtf8(reinterpret_cast<const unsigned char *>(line.data()), n, 0) == n)
        return MatchesIn(line.data(), n, false, [](qsizetype i) { return i; }, ranges);
    if (d.kind == TLineDecoding::ldUtf16LE && LittleEndianHost() && reinterpret_cast<quintptr>(line.data()) % 2 == 0)
        return MatchesIn(line.data(), n / 2, true, [](qsizetype i) { return 2 * i; }, ranges);
    TDecodedLine &decoded = m_state->decoded;
    DecodeLine(line, d, decoded);
    return MatchesIn(reinterpret_cast<const char *>(decoded.text.data()), qsizetype(decoded.text.size()), true,
                     [&decoded](qsizetype i) { return decoded.source[size_t(i)]; }, ranges);
}

bool TRegexMatcher::ForEachMatchingLine(QByteArrayView block, const TLineDecoding &d,
                                        const std::function<bool(qsizetype, qsizetype)> &found, bool literalScan)
{
    if (block.isEmpty())
        return true;
    const bool limitBefore = m_limitHit;
    const bool goOn = ScanBlock(block, d, found, literalScan);
    if (m_limitHit && !limitBefore && m_limitLine >= block.data() && m_limitLine <= block.data() + block.size())
        m_limitLineOffset = m_limitLine - block.data();
    return goOn;
}

bool TRegexMatcher::ScanBlock(QByteArrayView block, const TLineDecoding &d,
                              const std::function<bool(qsizetype, qsizetype)> &found, bool literalScan)
{
    const TRegexLiterals &literals = m_regex->Literals();
    if (!literalScan || d.kind == TLineDecoding::ldMultiByte)
        return ScanEachLine(block, 0, block.size(), d, found);
    if (!literals.texts.empty() && literals.score >= kWeakLiteralScore)
        return ScanWithLiterals(block, d, found);
    if (literals.blockSafe)
        return ScanWholeBlock(block, d, found);
    return ScanEachLine(block, 0, block.size(), d, found);
}

bool TRegexMatcher::ScanEachLine(QByteArrayView block, qsizetype from, qsizetype to, const TLineDecoding &d,
                                 const std::function<bool(qsizetype, qsizetype)> &found)
{
    const int cs = d.CharSize();
    for (qsizetype start = from; start < to;) {
        qsizetype end = 0;
        const qsizetype next = NextLineStart(block, start, cs, end);
        if (LineMatches(block.sliced(start, end - start), d) && !found(start, end))
            return false;
        start = next;
    }
    return true;
}

// The line that holds the byte at `at` (found by a scan or a run over many lines), matched
// on its own; next is where the scan goes on.
bool TRegexMatcher::VisitLineAt(QByteArrayView block, qsizetype floor, qsizetype at, const TLineDecoding &d,
                                const std::function<bool(qsizetype, qsizetype)> &found, qsizetype &next, bool &stop)
{
    const int cs = d.CharSize();
    const unsigned char *s = reinterpret_cast<const unsigned char *>(block.data());
    const bool be = d.kind == TLineDecoding::ldUtf16BE;
    // The LF of a CR LF belongs to the line the CR ends.
    if (at >= floor + cs && at + cs <= block.size() && UnitAt(s, at, cs, be) == '\n' &&
        UnitAt(s, at - cs, cs, be) == '\r')
        at -= cs;
    const qsizetype start = LineStartOf(block, floor, at, cs);
    stop = false;
    if (start >= block.size()) {
        next = block.size();
        return false;
    }
    qsizetype end = 0;
    next = NextLineStart(block, start, cs, end);
    if (LineMatches(block.sliced(start, end - start), d)) {
        stop = !found(start, end);
        return true;
    }
    return false;
}

bool TRegexMatcher::ScanWithLiterals(QByteArrayView block, const TLineDecoding &d,
                                     const std::function<bool(qsizetype, qsizetype)> &found)
{
    TState &s = *m_state;
    const TRegexLiterals &literals = m_regex->Literals();
    const TStreamSearchOptions options = literals.ignoreCase ? 0 : ssoCaseSens;
    s.view.SetView(block);
    // The next occurrence of each text from the scan position on; -1 when it has none left.
    std::vector<qint64> nextAt(literals.texts.size(), -2);
    qsizetype pos = 0;
    while (pos < block.size()) {
        qint64 candidate = -1;
        for (size_t i = 0; i < nextAt.size(); ++i) {
            if (nextAt[i] != -1 && nextAt[i] < pos) {
                TStreamSearch &scan = *s.scans[i];
                if (!(scan.EncodingContext() == d.context))
                    scan.SetEncodingContext(d.context);
                nextAt[i] = scan.FindFirst(literals.texts[i], pos, d.encoding, options) ? scan.FoundStart() : -1;
            }
            if (nextAt[i] >= 0 && (candidate < 0 || nextAt[i] < candidate))
                candidate = nextAt[i];
        }
        if (candidate < 0)
            return true;
        qsizetype next = 0;
        bool stop = false;
        VisitLineAt(block, pos, qsizetype(candidate), d, found, next, stop);
        if (stop)
            return false;
        pos = next;
    }
    return true;
}

bool TRegexMatcher::ScanWholeBlock(QByteArrayView block, const TLineDecoding &d,
                                   const std::function<bool(qsizetype, qsizetype)> &found)
{
    TState &s = *m_state;
    const qsizetype n = block.size();
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(block.data());
    switch (d.kind) {
    case TLineDecoding::ldUtf8: {
        // Runs of valid UTF-8 go to PCRE2 as they stand; a line with bytes of no UTF-8
        // sequence is decoded and matched on its own.
        qsizetype pos = 0;
        while (pos < n) {
            const qsizetype bad = FirstInvalidUtf8(bytes, n, pos);
            const qsizetype regionEnd = bad < n ? LineStartOf(block, pos, bad, 1) : n;
            if (regionEnd > pos && !ScanRegion(block, pos, regionEnd, nullptr, d, found))
                return false;
            if (bad >= n)
                break;
            qsizetype end = 0;
            const qsizetype next = NextLineStart(block, regionEnd, 1, end);
            if (LineMatches(block.sliced(regionEnd, end - regionEnd), d) && !found(regionEnd, end))
                return false;
            pos = next;
        }
        return true;
    }
    case TLineDecoding::ldUtf16LE:
    case TLineDecoding::ldUtf16BE: {
        const qsizetype units = n / 2;
        const bool asIs = d.kind == TLineDecoding::ldUtf16LE && LittleEndianHost() &&
                          reinterpret_cast<quintptr>(block.data()) % 2 == 0;
        if (!asIs) {
            s.wide.resize(size_t(units));
            for (qsizetype i = 0; i < units; ++i)
                s.wide[size_t(i)] = char16_t(UnitAt(bytes, 2 * i, 2, d.kind == TLineDecoding::ldUtf16BE));
        }
        const char16_t *wide = asIs ? reinterpret_cast<const char16_t *>(block.data()) : s.wide.data();
        return ScanRegion(block, 0, 2 * units, wide, d, found);
    }
    case TLineDecoding::ldSingleByte:
        s.wide.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            s.wide[size_t(i)] = (*d.table)[bytes[i]];
        return ScanRegion(block, 0, n, s.wide.data(), d, found);
    case TLineDecoding::ldMultiByte: break;
    }
    return ScanEachLine(block, 0, n, d, found);
}

// PCRE2 over the lines from `from` to `to` (a line start or the block's end) at once. wide,
// when given, is the whole block as code units, one per character of the block (UTF-16:
// per two bytes); else the block's bytes are valid UTF-8 there.
bool TRegexMatcher::ScanRegion(QByteArrayView block, qsizetype from, qsizetype to, const char16_t *wide,
                               const TLineDecoding &d, const std::function<bool(qsizetype, qsizetype)> &found)
{
    const int cs = d.CharSize();
    const char *subject = wide ? reinterpret_cast<const char *>(wide + from / cs) : block.data() + from;
    const qsizetype length = (to - from) / cs;
    const std::function<bool(qsizetype, qsizetype)> *sink = &found;
    qsizetype pos = from;
    while (pos < to) {
        qsizetype ms = 0, me = 0;
        bool limit = false;
        if (!MatchWith(subject, length, (pos - from) / cs, wide != nullptr, 0, ms, me, limit)) {
            // PCRE2 gave up over many lines: each line on its own then.
            return limit ? ScanEachLine(block, pos, to, d, *sink) : true;
        }
        qsizetype next = 0;
        bool stop = false;
        VisitLineAt(block.first(to), pos, from + ms * cs, d, *sink, next, stop);
        if (stop)
            return false;
        pos = next;
    }
    return true;
}
