/*
 * Turns a match into its replacement text, and that text into bytes of a file's form. TReplacement
 * parses the replacement once into literal pieces and group references. Only when a group is
 * referenced does it compile the query's pattern with PCRE2 on UTF-16, so that For can rerun it at
 * the match and read the groups out. For then optionally carries the case of the match over
 * through CaseShapeOf and InCaseShape. EncodeInForm turns away any text that does not come back
 * unchanged from its encoding, rather than writing characters the file cannot hold.
 */
#include "replace/ReplaceText.h"

#include "content/Encodings.h"
#include "platform/CodePages.h"
#include "support/Errors.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

TCaseShape CaseShapeOf(QStringView match)
{
    int letters = 0, upper = 0, lower = 0;
    bool firstUpper = false, restLower = true;
    for (const QChar c : match) {
        // Only letters that have a case count; caseless letters, digits and punctuation do not
        // decide the shape.
        if (!c.isLetter() || (!c.isUpper() && !c.isLower()))
            continue;
        ++letters;
        if (c.isUpper()) {
            ++upper;
            if (letters == 1)
                firstUpper = true;
            else
                restLower = false;
        } else {
            ++lower;
        }
    }
    // Examples: "hello" is Lower, "HELLO" is Upper, "Hello" and a single "A" are Capitalized, and
    // "McDonald" and "123" are AsTyped.
    if (letters == 0)
        return TCaseShape::AsTyped;
    if (lower == letters)
        return TCaseShape::Lower;
    // The check letters > 1 makes a single uppercase letter read as Capitalized, which keeps the
    // rest of a longer replacement lower.
    if (upper == letters && letters > 1)
        return TCaseShape::Upper;
    if (firstUpper && restLower)
        return TCaseShape::Capitalized;
    return TCaseShape::AsTyped;
}

QString InCaseShape(const QString &text, TCaseShape shape)
{
    switch (shape) {
    case TCaseShape::Lower:
        return text.toLower();
    case TCaseShape::Upper:
        return text.toUpper();
    case TCaseShape::Capitalized: {
        // Lowers everything, then raises only the first letter found; leading non-letters stay as
        // they are.
        QString out = text.toLower();
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (out.at(i).isLetter()) {
                out.replace(i, 1, out.mid(i, 1).toUpper());
                break;
            }
        }
        return out;
    }
    case TCaseShape::AsTyped:
        break;
    }
    return text;
}

struct TReplacement::TCode {
    pcre2_code *code = nullptr;
    pcre2_match_data *data = nullptr;
    // The PCRE2 free functions return at once on null, so a TCode whose compile failed frees only
    // what it got.
    ~TCode()
    {
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

namespace {

QString TemplateError(qsizetype position)
{
    return QStringLiteral("Die Ersetzung ist ungültig (Stelle %1): nach \"$\" folgt eine Gruppe "
                          "($1, ${1}, ${Name}) oder ein zweites \"$\".")
        .arg(position + 1);
}

bool IsNameStart(QChar c) { return c == u'_' || (c.unicode() < 128 && c.isLetter()); }
bool IsNameChar(QChar c) { return IsNameStart(c) || (c.unicode() < 128 && c.isDigit()); }

} // namespace

TReplacement::TReplacement(const TReplaceQuery &query, const QString &text, bool keepCase)
    : m_text(text), m_keepCase(keepCase)
{
    // A literal search takes "$" as plain text: the whole replacement is one piece, and no pattern
    // is compiled.
    if (!query.regex) {
        m_pieces.push_back({text, -1});
        return;
    }
    int error = 0;
    PCRE2_SIZE offset = 0;
    const uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE |
                           PCRE2_NEVER_BACKSLASH_C | (query.caseSensitive ? 0 : PCRE2_CASELESS);
    m_code = std::make_unique<TCode>();
    m_code->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(query.term.utf16()), PCRE2_SIZE(query.term.size()),
                                 flags, &error, &offset, nullptr);
    if (!m_code->code)
        throw EZolvError(InvalidRegexMessage(query.term, error, qsizetype(offset) + 1));
    m_code->data = pcre2_match_data_create_from_pattern(m_code->code, nullptr);
    uint32_t groups = 0;
    // The capture count bounds numeric references, and $0 stands for the whole match.
    pcre2_pattern_info(m_code->code, PCRE2_INFO_CAPTURECOUNT, &groups);

    // Digits name a group by number; any other name is looked up in the pattern. A name used by
    // more than one group, or an empty "${}", gets its own message.
    auto groupNamed = [&](const QString &name, qsizetype at) {
        bool digits = false;
        const int n = name.toInt(&digits);
        if (digits) {
            if (n < 0 || uint32_t(n) > groups)
                throw EZolvError(QStringLiteral("Die Ersetzung nennt die Gruppe %1, die der Ausdruck nicht hat.").arg(n));
            return n;
        }
        const int number =
            pcre2_substring_number_from_name(m_code->code, reinterpret_cast<PCRE2_SPTR>(name.utf16()));
        if (number < 0) {
            if (number == PCRE2_ERROR_NOUNIQUESUBSTRING)
                throw EZolvError(QStringLiteral("Die Gruppe \"%1\" ist im Ausdruck nicht eindeutig.").arg(name));
            if (name.isEmpty())
                throw EZolvError(TemplateError(at));
            throw EZolvError(QStringLiteral("Die Ersetzung nennt die Gruppe \"%1\", die der Ausdruck nicht hat.").arg(name));
        }
        return number;
    };
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty())
            m_pieces.push_back({literal, -1});
        literal.clear();
    };
    // Examples: "x$1y" gives the pieces "x", group 1 and "y"; "$$" gives a literal "$"; "$12"
    // takes all the digits as group 12; "${name}" runs to the first "}".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'$') {
            literal.append(text.at(i));
            continue;
        }
        const qsizetype at = i;
        // A "$" at the very end of the text starts nothing and is an error.
        if (i + 1 >= text.size())
            throw EZolvError(TemplateError(at));
        const QChar next = text.at(i + 1);
        QString name;
        if (next == u'$') {
            literal.append(u'$');
            ++i;
            continue;
        }
        if (next.unicode() < 128 && next.isDigit()) {
            qsizetype j = i + 1;
            while (j < text.size() && text.at(j).unicode() < 128 && text.at(j).isDigit())
                ++j;
            name = text.mid(i + 1, j - i - 1);
            i = j - 1;
        } else if (next == u'{') {
            const qsizetype close = text.indexOf(u'}', i + 2);
            if (close < 0)
                throw EZolvError(TemplateError(at));
            name = text.mid(i + 2, close - i - 2);
            i = close;
        } else if (IsNameStart(next)) {
            qsizetype j = i + 1;
            while (j < text.size() && IsNameChar(text.at(j)))
                ++j;
            name = text.mid(i + 1, j - i - 1);
            i = j - 1;
        } else {
            throw EZolvError(TemplateError(at));
        }
        flush();
        m_pieces.push_back({QString(), groupNamed(name, at)});
    }
    flush();
    // A template of plain text needs no second look at the match.
    if (std::all_of(m_pieces.begin(), m_pieces.end(), [](const TPiece &p) { return p.group < 0; }))
        m_code.reset();
}

TReplacement::~TReplacement() = default;

std::optional<QString> TReplacement::For(const std::u16string &line, qsizetype begin, qsizetype end)
{
    const QStringView match(line.data() + begin, end - begin);
    QString out;
    if (!m_code) {
        for (const TPiece &p : m_pieces)
            out += p.text;
    } else {
        // The match again, anchored where the matcher found it, for its groups; a lookahead
        // may need the rest of the line, so the whole line is the subject first.
        const auto *subject = reinterpret_cast<PCRE2_SPTR>(line.data());
        int rc = pcre2_match(m_code->code, subject, PCRE2_SIZE(line.size()), PCRE2_SIZE(begin), PCRE2_ANCHORED,
                             m_code->data, nullptr);
        PCRE2_SIZE *ov = pcre2_get_ovector_pointer(m_code->data);
        // If that match fails or ends anywhere but end, the pattern is run again on the line cut
        // at end and anchored at both ends, which allows only exactly [begin, end). If that fails
        // too, nothing is returned, and PlanEdits then refuses the file.
        if (rc < 0 || ov[1] != PCRE2_SIZE(end)) {
            rc = pcre2_match(m_code->code, subject, PCRE2_SIZE(end), PCRE2_SIZE(begin),
                             PCRE2_ANCHORED | PCRE2_ENDANCHORED, m_code->data, nullptr);
            ov = pcre2_get_ovector_pointer(m_code->data);
            if (rc < 0 || ov[1] != PCRE2_SIZE(end))
                return std::nullopt;
        }
        for (const TPiece &p : m_pieces) {
            if (p.group < 0) {
                out += p.text;
                continue;
            }
            // A group that took no part in the match puts in nothing.
            if (p.group < rc && ov[2 * p.group] != PCRE2_UNSET)
                out += QStringView(line.data() + ov[2 * p.group], qsizetype(ov[2 * p.group + 1] - ov[2 * p.group]));
        }
    }
    // The shape comes from the matched text, not from the template: "Foo" replaced by "bar" gives
    // "Bar".
    return m_keepCase ? InCaseShape(out, CaseShapeOf(match)) : out;
}

std::optional<QByteArray> EncodeInForm(const QString &text, const TFileForm &form)
{
    switch (form.write) {
    case TFileForm::fwUtf16LE:
    case TFileForm::fwUtf16BE: {
        // Each UTF-16 unit becomes two bytes, and surrogate pairs pass through unit by unit. For
        // example, U+00E9 is E9 00 in little-endian and 00 E9 in big-endian.
        QByteArray out(text.size() * 2, Qt::Uninitialized);
        const bool big = form.write == TFileForm::fwUtf16BE;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text.at(i).unicode();
            out[2 * i + (big ? 1 : 0)] = char(u & 0xFF);
            out[2 * i + (big ? 0 : 1)] = char(u >> 8);
        }
        return out;
    }
    case TFileForm::fwUtf8: {
        QByteArray out = text.toUtf8();
        // A lone surrogate has no UTF-8 form; it would come out as a stand-in.
        if (QString::fromUtf8(out) != text)
            return std::nullopt;
        return out;
    }
    case TFileForm::fwPage: {
        // Encoding and decoding back must give the same text; a character the page lacks comes
        // back different, and the text is refused.
        const QByteArray out = PlatformEncode(form.page, text);
        QString back;
        if (!PlatformDecode(form.page, out, back) || back != text)
            return std::nullopt;
        return out;
    }
    }
    // Reached only for a write kind outside the four handled above.
    return std::nullopt;
}

QString DecodeInForm(QByteArrayView bytes, const TFileForm &form)
{
    TDecodedLine decoded;
    // The bytes are decoded as one line with the form's decoding.
    DecodeLine(bytes, form.decoding, decoded);
    return QString::fromUtf16(decoded.text.data(), qsizetype(decoded.text.size()));
}
