#include "content/Encodings.h"

#include "platform/CodePages.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>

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
    auto it = names.find(cp);
    if (it != names.end())
        return QString::fromUtf8(it->second);
    // The EBCDIC pages and the few left over.
    return QStringLiteral("IBM EBCDIC (%1)").arg(cp);
}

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
    list.push_back({QString(), QStringLiteral("ANSI (Windows)"), CpSystemAnsi});
    list.push_back({QString(), QStringLiteral("OEM (DOS)"), CpSystemOem});
    list.push_back({QString(), QStringLiteral("Mac"), CpSystemMac});
    for (const TGroup &g : groups)
        for (int cp : g.pages)
            list.push_back({QString::fromLatin1(g.name), DisplayName(cp), cp});
    return list;
}

// Lower and upper case of every BMP code unit, computed once. Only the units ICU marks as
// changing under case mapping are asked for their mappings (a few thousand instead of all
// 65536, which made the first case-insensitive search of a run noticeably slower); every
// other unit maps to itself.
struct TCaseTables {
    std::array<char16_t, 65536> lower;
    std::array<char16_t, 65536> upper;
    // (lower case, unit) of every unit whose lower case is another unit, sorted.
    std::vector<std::pair<char16_t, char16_t>> lowered;
    TCaseTables()
    {
        for (unsigned u = 0; u < 65536; ++u) {
            lower[u] = char16_t(u);
            upper[u] = char16_t(u);
        }
        UErrorCode status = U_ZERO_ERROR;
        const USet *changing = u_getBinaryPropertySet(UCHAR_CHANGES_WHEN_CASEMAPPED, &status);
        const int32_t ranges = U_SUCCESS(status) ? uset_getRangeCount(changing) : 0;
        for (int32_t r = 0; r < ranges; ++r) {
            UChar32 first = 0, last = 0;
            UChar *none = nullptr;
            status = U_ZERO_ERROR;
            if (uset_getItem(changing, r, &first, &last, none, 0, &status) != 0 || U_FAILURE(status))
                continue; // a string item: no single code point
            for (UChar32 c = first; c <= last && c <= 0xFFFF; ++c)
                Map(unsigned(c));
        }
        if (!U_SUCCESS(status) || ranges == 0) {
            // Without the property set every unit is asked.
            for (unsigned u = 0; u < 65536; ++u)
                Map(u);
        }
        for (unsigned u = 0; u < 65536; ++u)
            if (lower[u] != char16_t(u))
                lowered.emplace_back(lower[u], char16_t(u));
        std::sort(lowered.begin(), lowered.end());
    }

    void Map(unsigned u)
    {
        if ((u >= 0xD800 && u <= 0xDFFF) || u == 0x130 || u == 0x131 || u == 0x17F)
            return;
        const UChar32 l = u_tolower(UChar32(u));
        const UChar32 up = u_toupper(UChar32(u));
        if (l <= 0xFFFF)
            lower[u] = char16_t(l);
        if (up <= 0xFFFF)
            upper[u] = char16_t(up);
    }
};

const TCaseTables &CaseTables()
{
    static const TCaseTables tables;
    return tables;
}

inline int Utf8Length(char16_t u) { return u < 0x80 ? 1 : (u < 0x800 ? 2 : 3); }

// Folding of a single-byte ANSI page, byte by byte (built per page and direction).
const std::array<unsigned char, 256> &SingleByteAnsiFold(int ansiPage, bool upper)
{
    static std::mutex mutex;
    static std::map<std::pair<int, bool>, std::unique_ptr<std::array<unsigned char, 256>>> cache;
    std::lock_guard lock(mutex);
    auto &slot = cache[{ansiPage, upper}];
    if (!slot) {
        slot = std::make_unique<std::array<unsigned char, 256>>();
        const std::array<char16_t, 256> *table = SingleByteTable(ansiPage);
        for (int b = 0; b < 256; ++b) {
            (*slot)[size_t(b)] = uchar(b);
            if (!table)
                continue;
            const char16_t u = (*table)[size_t(b)];
            const char16_t f = upper ? UpperCaseUnit(u) : LowerCaseUnit(u);
            if (f == u)
                continue;
            const QByteArray back = PlatformEncode(ansiPage, QStringView(&f, 1));
            if (back.size() == 1)
                (*slot)[size_t(b)] = uchar(back[0]);
        }
    }
    return *slot;
}

QByteArray CaseAnsi(QByteArrayView text, bool upper, const TEncodingContext &context)
{
    if (text.isEmpty())
        return QByteArray();
    const int ansi = context.textPage;
    QByteArray out(text.size(), Qt::Uninitialized);
    if (ansi == CpUtf8) {
        FoldUtf8(text.data(), out.data(), text.size(), upper);
        return out;
    }
    if (PlatformIsSingleByte(ansi)) {
        const auto &fold = SingleByteAnsiFold(ansi, upper);
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char(fold[uchar(text[i])]);
        return out;
    }
    // A multi-byte page: through UTF-16 and back.
    QString wide;
    if (!PlatformDecode(ansi, text, wide))
        return text.toByteArray();
    return PlatformEncode(ansi, upper ? UpperCaseUtf16(wide) : LowerCaseUtf16(wide));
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
        dst[i] = bigEndian ? char16_t((lo << 8) | hi) : char16_t((hi << 8) | lo);
    }
    return out;
}

char16_t LowerCaseUnit(char16_t unit) { return CaseTables().lower[unit]; }
char16_t UpperCaseUnit(char16_t unit) { return CaseTables().upper[unit]; }

std::vector<char16_t> UnitsLoweringTo(char16_t unit)
{
    const TCaseTables &t = CaseTables();
    std::vector<char16_t> units;
    if (t.lower[unit] == unit)
        units.push_back(unit);
    const auto range = std::equal_range(t.lowered.begin(), t.lowered.end(), std::make_pair(unit, char16_t(0)),
                                        [](const auto &x, const auto &y) { return x.first < y.first; });
    for (auto it = range.first; it != range.second; ++it)
        units.push_back(it->second);
    std::sort(units.begin(), units.end());
    return units;
}

QString LowerCaseUtf16(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    const auto &t = CaseTables().lower;
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(t[text[i].unicode()]);
    return out;
}

QString UpperCaseUtf16(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    const auto &t = CaseTables().upper;
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(t[text[i].unicode()]);
    return out;
}

const std::array<unsigned char, 256> *SingleBytePageFold(int codePage, bool upper)
{
    if (!PlatformIsSingleByte(codePage))
        return nullptr;
    return &SingleByteAnsiFold(ResolveCodePage(codePage), upper);
}

QByteArray LowerCaseAnsi(QByteArrayView text, const TEncodingContext &context)
{
    return CaseAnsi(text, false, context);
}
QByteArray UpperCaseAnsi(QByteArrayView text, const TEncodingContext &context)
{
    return CaseAnsi(text, true, context);
}

void FoldUtf8(const char *src, char *dst, qsizetype n, bool upper)
{
    const auto &table = upper ? CaseTables().upper : CaseTables().lower;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(src);
    unsigned char *d = reinterpret_cast<unsigned char *>(dst);
    qsizetype i = 0;
    while (i < n) {
        const unsigned b = s[i];
        if (b < 0x80) {
            d[i] = uchar(table[b]);
            ++i;
            continue;
        }
        // A valid two- or three-byte sequence holds one BMP character; four-byte ones are
        // surrogate pairs in UTF-16 and never fold; anything else is copied byte by byte.
        char16_t u = 0;
        int len = 0;
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            u = char16_t(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 &&
                   (s[i + 2] & 0xC0) == 0x80 && !(b == 0xE0 && s[i + 1] < 0xA0) &&
                   !(b == 0xED && s[i + 1] >= 0xA0)) {
            u = char16_t(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            len = 3;
        }
        if (len == 0) {
            d[i] = uchar(b);
            ++i;
            continue;
        }
        const char16_t f = table[u];
        if (f == u || Utf8Length(f) != len) {
            for (int k = 0; k < len; ++k)
                d[i + k] = s[i + k];
        } else if (len == 2) {
            d[i] = uchar(0xC0 | (f >> 6));
            d[i + 1] = uchar(0x80 | (f & 0x3F));
        } else {
            d[i] = uchar(0xE0 | (f >> 12));
            d[i + 1] = uchar(0x80 | ((f >> 6) & 0x3F));
            d[i + 2] = uchar(0x80 | (f & 0x3F));
        }
        i += len;
    }
}
