/*
 * Maps encoding codes to code pages, decodes and encodes text, and folds letter case. CodePageList
 * puts the three symbolic system entries first and then every grouped page; the position in that
 * list is the encoding code. TEncodingContext resolves the symbolic pages 0..2 to real pages for
 * decoding and encoding. All folding goes through one table of the BMP and a sorted inverse list,
 * both built once from ICU. A per-page byte table, cached under a mutex, serves the single-byte
 * pages.
 */
#include "content/Encodings.h"

#include "platform/CodePages.h"
#include "support/Utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Display names of the named pages; a page not listed is shown as "Codepage N".
QString DisplayName(int cp)
{
    static const std::map<int, const char *> names = {
        {1250, "ANSI (Windows-1250)"}, {1251, "ANSI (Windows-1251)"}, {1252, "ANSI (Windows-1252)"},
        {1253, "ANSI (Windows-1253)"}, {1254, "ANSI (Windows-1254)"}, {1255, "ANSI (Windows-1255)"},
        {1256, "ANSI (Windows-1256)"}, {1257, "ANSI (Windows-1257)"}, {1258, "ANSI (Windows-1258)"},
        {874, "ANSI (Windows-874)"},
        {437, "OEM (DOS-437)"}, {737, "OEM (DOS-737)"}, {775, "OEM (DOS-775)"}, {850, "OEM (DOS-850)"},
        {852, "OEM (DOS-852)"}, {855, "OEM (DOS-855)"}, {857, "OEM (DOS-857)"}, {858, "OEM (DOS-858)"},
        {860, "OEM (DOS-860)"}, {861, "OEM (DOS-861)"}, {862, "OEM (DOS-862)"}, {863, "OEM (DOS-863)"},
        {864, "OEM (DOS-864)"}, {865, "OEM (DOS-865)"}, {866, "OEM (DOS-866)"}, {869, "OEM (DOS-869)"},
        {720, "OEM (DOS-720)"}, {1125, "OEM (DOS-1125)"},
        {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"}, {28593, "ISO-8859-3"}, {28594, "ISO-8859-4"},
        {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"}, {28597, "ISO-8859-7"}, {28598, "ISO-8859-8"},
        {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {38598, "ISO-8859-8-I"},
        {708, "ASMO-708"}, {709, "ASMO-449+"},
        {10000, "Mac (Roman)"}, {10001, "Mac (Japanisch)"}, {10002, "Mac (Chinesisch traditionell)"},
        {10003, "Mac (Koreanisch)"}, {10004, "Mac (Arabisch)"}, {10005, "Mac (Hebräisch)"},
        {10006, "Mac (Griechisch)"}, {10007, "Mac (Kyrillisch)"}, {10008, "Mac (Chinesisch vereinfacht)"},
        {10010, "Mac (Rumänisch)"}, {10017, "Mac (Ukrainisch)"}, {10029, "Mac (Mitteleuropa)"},
        {10079, "Mac (Isländisch)"}, {10081, "Mac (Türkisch)"}, {10082, "Mac (Kroatisch)"},
        {20866, "KOI8-R"}, {21866, "KOI8-U"}, {20127, "US-ASCII"},
        {20105, "IA5 (IRV)"}, {20106, "IA5 (Deutsch)"}, {20107, "IA5 (Schwedisch)"}, {20108, "IA5 (Norwegisch)"},
        {20261, "T.61"}, {20269, "ISO-6937"},
        {936, "GBK (Windows-936)"}, {20936, "GB2312-80"}, {51936, "EUC-CN"}, {54936, "GB18030"},
        {52936, "HZ-GB-2312"}, {50227, "ISO-2022-CN"}, {50229, "ISO-2022-CN-EXT"},
        {950, "Big5 (Windows-950)"}, {51950, "EUC-TW"}, {20000, "CNS (Taiwan)"}, {20001, "TCA (Taiwan)"},
        {20002, "Eten (Taiwan)"}, {20003, "IBM5550 (Taiwan)"}, {20004, "TeleText (Taiwan)"},
        {20005, "Wang (Taiwan)"},
        {932, "Shift-JIS (Windows-932)"}, {51932, "EUC-JP"}, {20932, "EUC-JP (JIS 0208/0212)"},
        {50220, "ISO-2022-JP"}, {50221, "ISO-2022-JP (Halbbreite Katakana)"},
        {50222, "ISO-2022-JP (SO/SI)"},
        {949, "UHC (Windows-949)"}, {51949, "EUC-KR"}, {20949, "Wansung (Korea)"}, {50225, "ISO-2022-KR"},
        {1361, "Johab"},
        {65001, "Unicode (UTF-8)"}, {65000, "Unicode (UTF-7)"},
        {57002, "ISCII (Devanagari)"}, {57003, "ISCII (Bengalisch)"}, {57004, "ISCII (Tamil)"},
        {57005, "ISCII (Telugu)"}, {57006, "ISCII (Assamesisch)"}, {57007, "ISCII (Oriya)"},
        {57008, "ISCII (Kannada)"}, {57009, "ISCII (Malayalam)"}, {57010, "ISCII (Gujarati)"},
        {57011, "ISCII (Punjabi)"},
    };
    // A number missing from the map is labelled as EBCDIC, for example 870 becomes "IBM EBCDIC
    // (870)".
    auto it = names.find(cp);
    if (it != names.end())
        return QString::fromUtf8(it->second);
    // The EBCDIC pages and the few left over.
    return QStringLiteral("IBM EBCDIC (%1)").arg(cp);
}

// Each listed number adds one entry in the order written, so reordering or inserting a page shifts
// the encoding codes of every entry after it.
std::vector<TCodePageEntry> BuildCodePageList()
{
    struct TGroup { const char *name; std::vector<int> pages; };
    const TGroup groups[] = {
        {"Central European", {1250, 870, 28592, 10029, 10082, 10010, 852}},
        {"Western European", {1252, 20106, 20108, 20107, 20105, 1142, 1143, 1147, 1141, 1149, 1148, 1144,
                              1145, 1146, 1140, 20924, 20269, 28591, 28593, 28599, 28605, 10079, 10000, 863,
                              861, 865, 858, 860, 437, 20261, 20127}},
        {"Baltic", {1257, 28594, 28603, 775}},
        {"Cyrillic", {1251, 20880, 21025, 28595, 20866, 21866, 10007, 10017, 866, 855, 1125}},
        {"Greek", {1253, 20423, 875, 28597, 10006, 737, 869, 10006}},
        {"Turkey", {1254, 1026, 20905, 28593, 28599, 10081, 857}},
        {"Indian", {57002, 57003, 57004, 57005, 57006, 57007, 57008, 57009, 57010, 57011}},
        {"Arabic", {1256, 708, 709, 20420, 28596, 10004, 864, 720}},
        {"Hebrew", {1255, 20424, 38598, 28598, 10005, 862}},
        {"Chinese Simplified", {51936, 54936, 936, 20936, 52936, 50227, 10008}},
        {"Chinese Traditional", {950, 20000, 20002, 51950, 20003, 50229, 10002, 20001, 20004, 20005}},
        {"Japanese", {932, 51932, 20290, 50220, 50221, 50222, 20932, 10001}},
        {"Korean", {949, 51949, 20833, 50225, 1361, 10003, 20949}},
        {"Thai", {874, 20838}},
        {"Vietnamese", {1258}},
        {"Unicode", {65001, 65000}},
    };
    std::vector<TCodePageEntry> list;
    // These three take the codes 0, 1 and 2, matching EncodingAnsi, EncodingOem and EncodingMac;
    // their symbolic page numbers are resolved later through the context.
    list.push_back({QString(), QStringLiteral("ANSI (Windows)"), CpSystemAnsi});
    list.push_back({QString(), QStringLiteral("OEM (DOS)"), CpSystemOem});
    list.push_back({QString(), QStringLiteral("Mac"), CpSystemMac});
    for (const TGroup &g : groups)
        for (int cp : g.pages)
            list.push_back({QString::fromLatin1(g.name), DisplayName(cp), cp});
    return list;
}

// The simple case folding of every BMP code unit, and the inverse of the folding over all code
// points, computed once (a few milliseconds).
struct TCaseTables {
    std::array<char16_t, 65536> fold;
    // (folded, code point) of every code point that folds to another one, sorted.
    std::vector<std::pair<char32_t, char32_t>> folding;
    TCaseTables()
    {
        // Every unit starts as its own fold; the surrogates keep this, because map never writes
        // them.
        for (unsigned u = 0; u < 65536; ++u)
            fold[u] = char16_t(u);
        auto map = [&](UChar32 c) {
            const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
            if (f == c)
                return;
            // The pair is stored as (folded, original) so that sorting groups the code points by
            // their fold, which CharsFoldingTo searches.
            folding.emplace_back(char32_t(f), char32_t(c));
            // Only a mapping whose both sides are BMP non-surrogates fits the 16-bit table; other
            // mappings are kept only in folding.
            if (c <= 0xFFFF && f <= 0xFFFF && !(c >= 0xD800 && c <= 0xDFFF))
                fold[size_t(c)] = char16_t(f);
        };
        // Every code point is asked: the property "changes when case folded" leaves out those
        // whose canonical decomposition folds (U+1FBE folds to U+03B9 all the same).
        for (UChar32 c = 0; c <= 0x10FFFF; ++c)
            map(c);
        std::sort(folding.begin(), folding.end());
        folding.erase(std::unique(folding.begin(), folding.end()), folding.end());
    }
};

const TCaseTables &CaseTables()
{
    // Built on the first call, with thread-safe initialisation of the static; this first call pays
    // for the loop over all 0x110000 code points.
    static const TCaseTables tables;
    return tables;
}

// Folding of a single-byte page, byte by byte (built per page).
const std::array<unsigned char, 256> &SingleByteFold(int page)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<std::array<unsigned char, 256>>> cache;
    // The lock covers both the lookup and the build, so two threads cannot build the same page at
    // once.
    std::lock_guard lock(mutex);
    // operator[] inserts an empty slot the first time a page is asked for. Slots are never erased,
    // and map nodes do not move, so the returned reference stays valid.
    auto &slot = cache[page];
    if (!slot) {
        slot = std::make_unique<std::array<unsigned char, 256>>();
        const std::array<char16_t, 256> *table = SingleByteTable(page);
        for (int b = 0; b < 256; ++b) {
            (*slot)[size_t(b)] = uchar(b);
            // Without a decoding table the page folds as identity.
            if (!table)
                continue;
            const char16_t u = (*table)[size_t(b)];
            const char16_t f = FoldCaseUnit(u);
            if (f == u)
                continue;
            const QByteArray back = PlatformEncode(page, QStringView(&f, 1));
            // A folded character the page cannot encode comes back as "?", so "?" is accepted only
            // when the folded character really is "?". For example, the byte of "A" decodes to
            // u'A', which folds to u'a' and encodes back to the byte of "a".
            if (back.size() == 1 && (back != "?" || f == u'?'))
                (*slot)[size_t(b)] = uchar(back[0]);
        }
    }
    return *slot;
}

} // namespace

const std::vector<TCodePageEntry> &CodePageList()
{
    static const std::vector<TCodePageEntry> list = BuildCodePageList();
    return list;
}

int CharSizeOfEncoding(TStreamEncoding code) { return code == EncodingUtf16LE || code == EncodingUtf16BE ? 2 : 1; }

int CodePageOfEncoding(TStreamEncoding code)
{
    const auto &list = CodePageList();
    // The negative UTF-16 codes and any code past the list fall back to the system ANSI entry.
    if (code < 0 || code >= int(list.size()))
        return CpSystemAnsi;
    return list[size_t(code)].codePage;
}

int EffectiveCodePageOfEncoding(TStreamEncoding code, const TEncodingContext &context)
{
    return context.Resolve(CodePageOfEncoding(code));
}

bool CodePageAvailable(TStreamEncoding code, const TEncodingContext &context)
{
    // ANSI counts as always available, because DecodeBlock falls back to Latin-1 for it.
    if (code == EncodingAnsi)
        return true;
    return PlatformCodePageAvailable(EffectiveCodePageOfEncoding(code, context));
}

QString DecodeBlock(QByteArrayView bytes, TStreamEncoding code, const TEncodingContext &context)
{
    if (bytes.isEmpty())
        return QString();
    QString out;
    if (code == EncodingAnsi) {
        // The standard conversion from the ANSI page.
        if (!PlatformDecode(context.textPage, bytes, out))
            return QString::fromLatin1(bytes);
        return out;
    }
    const int cp = EffectiveCodePageOfEncoding(code, context);
    // An empty result of a non-empty input is also treated as a failed conversion.
    if (!PlatformCodePageAvailable(cp) || !PlatformDecode(cp, bytes, out) || out.isEmpty())
        return QStringLiteral("?");
    return out;
}

QByteArray ToAnsi(QStringView text, const TEncodingContext &context)
{
    return PlatformEncode(context.textPage, text);
}

QString BytesToUtf16(const char *bytes, qsizetype count, bool bigEndian)
{
    if (count < 2)
        return QString();
    const qsizetype n = count / 2;
    QString out(n, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const unsigned char *src = reinterpret_cast<const unsigned char *>(bytes);
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned lo = src[2 * i], hi = src[2 * i + 1];
        // Example: the bytes 41 00 give U+0041 as little-endian and U+4100 as big-endian.
        dst[i] = bigEndian ? char16_t((lo << 8) | hi) : char16_t((hi << 8) | lo);
    }
    return out;
}

char32_t FoldCase(char32_t c)
{
    // Lone surrogates are returned unchanged; every other BMP value is read from the table.
    if (c < 0x10000)
        return c >= 0xD800 && c <= 0xDFFF ? c : CaseTables().fold[c];
    if (c > 0x10FFFF)
        return c;
    // Code points outside the BMP are folded by ICU directly, since the table holds only the BMP;
    // values past U+10FFFF are returned unchanged before this.
    return char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT));
}

char16_t FoldCaseUnit(char16_t unit) { return CaseTables().fold[unit]; }

std::vector<char32_t> CharsFoldingTo(char32_t folded)
{
    const TCaseTables &t = CaseTables();
    std::vector<char32_t> chars;
    // The value itself belongs to the set only if it is already folded. For example, 'k' gives 'K'
    // (U+004B), 'k' (U+006B) and the Kelvin sign (U+212A), in that order after the sort.
    if (FoldCase(folded) == folded)
        chars.push_back(folded);
    // The comparator looks only at the folded member, so the 0 in the key never matters.
    const auto range = std::equal_range(t.folding.begin(), t.folding.end(), std::make_pair(folded, char32_t(0)),
                                        [](const auto &x, const auto &y) { return x.first < y.first; });
    for (auto it = range.first; it != range.second; ++it)
        chars.push_back(it->second);
    std::sort(chars.begin(), chars.end());
    return chars;
}

std::vector<char16_t> UnitsFoldingTo(char16_t unit)
{
    std::vector<char16_t> units;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return {unit};
    // Code points outside the BMP cannot be one unit and are dropped.
    for (char32_t c : CharsFoldingTo(unit))
        if (c <= 0xFFFF)
            units.push_back(char16_t(c));
    return units;
}

QString FoldCaseUtf16(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    const auto &t = CaseTables().fold;
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // Only a well-formed surrogate pair is folded as one code point; a lone surrogate falls
        // through to the table, which maps it to itself.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Folding keeps a character outside the BMP outside it, so the pair stays a pair.
            const char32_t f = FoldCase(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            d[i] = QChar::highSurrogate(f);
            d[i + 1] = QChar::lowSurrogate(f);
            ++i;
            continue;
        }
        d[i] = t[u];
    }
    return out;
}

const std::array<unsigned char, 256> *SingleBytePageFold(int codePage)
{
    if (!PlatformIsSingleByte(codePage))
        return nullptr;
    // The cache is keyed by the page that ResolveCodePage returns.
    return &SingleByteFold(ResolveCodePage(codePage));
}

QByteArray FoldCaseUtf8(QByteArrayView text)
{
    QByteArray out;
    // The reserve is only a hint: a folded sequence can change length, as with the Kelvin sign,
    // which becomes "k".
    out.reserve(text.size());
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype len = Utf8SequenceLength(s + i, n - i);
        // A length of 0 means the bytes here start no well-formed sequence; the byte is copied and
        // the scan moves on by one.
        if (len == 0) {
            out += char(s[i]); // no character: kept as it is
            ++i;
            continue;
        }
        AppendUtf8Char(out, FoldCase(DecodeUtf8Sequence(s + i, len)));
        i += len;
    }
    return out;
}

QByteArray FoldCaseAnsi(QByteArrayView text, const TEncodingContext &context)
{
    if (text.isEmpty())
        return QByteArray();
    const int ansi = context.textPage;
    // A UTF-8 text page is folded sequence by sequence, not through a byte table.
    if (ansi == CpUtf8)
        return FoldCaseUtf8(text);
    if (PlatformIsSingleByte(ansi)) {
        const auto &fold = SingleByteFold(ansi);
        QByteArray out(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char(fold[uchar(text[i])]);
        return out;
    }
    // A multi-byte page: through UTF-16 and back.
    QString wide;
    // Bytes the page cannot decode are returned unfolded.
    if (!PlatformDecode(ansi, text, wide))
        return text.toByteArray();
    return PlatformEncode(ansi, FoldCaseUtf16(wide));
}
