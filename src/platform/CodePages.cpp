/*
 * Converts text between Qt strings and Windows-numbered code pages on a POSIX system, using ICU or
 * iconv per page. A page number is first resolved through the locale-derived TEncodingContext,
 * which replaces the system placeholders by concrete pages. One TConverter per resolved page is
 * then built on first use and cached for the whole process, behind one mutex that every public
 * entry point takes. A converter tries extra names, then ICU name patterns, then iconv patterns,
 * and keeps the first one that decodes a probe; plain single-byte ICU pages also get a 256-entry
 * table used for decoding. The locale functions derive the text page from the codeset and a legacy
 * page from the language.
 */
#include "platform/CodePages.h"

#include "platform/EncodingContext.h"

#include <unicode/ucnv.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Names under which ICU or iconv know a Windows-numbered page that has no
// "windows-N"/"cpN"/"ibm-N" alias. Entries beginning with "iconv:" are asked of iconv only.
const std::map<int, std::vector<const char *>> &ExtraNames()
{
    // Built once on the first call. Names are tried in the listed order and the first that opens
    // and passes the probe wins; the "iconv:" prefix is stripped before iconv sees the name.
    static const std::map<int, std::vector<const char *>> names = {
        {10082, {"x-mac-croatian", "iconv:MAC-CROATIAN", "iconv:MACCROATIAN"}},
        {10010, {"x-mac-romanian", "iconv:MAC-ROMANIAN", "iconv:MACROMANIA"}},
        {10079, {"x-mac-icelandic", "iconv:MAC-IS"}},
        {10017, {"x-mac-ukrainian", "iconv:MAC-UK"}},
        {10004, {"x-mac-arabic", "iconv:MACARABIC"}},
        {10005, {"x-mac-hebrew", "iconv:MACHEBREW"}},
        {10008, {"x-mac-chinesesimp"}},
        {10002, {"x-mac-chinesetrad"}},
        {10001, {"x-mac-japanese"}},
        {10003, {"x-mac-korean"}},
        {20106, {"iconv:DIN_66003"}},
        {20108, {"iconv:NS_4551-1"}},
        {20107, {"iconv:SEN_850200_B"}},
        {20105, {"iconv:ISO646-IRV:1983", "iconv:IRV"}},
        {20924, {"ibm-924", "iconv:IBM924"}},
        {20269, {"iconv:ISO_6937"}},
        {28591, {"ISO-8859-1"}},
        {20261, {"iconv:T.61-8BIT"}},
        {20880, {"ibm-880", "iconv:IBM880"}},
        {21025, {"ibm-1025", "iconv:IBM1025"}},
        {20423, {"ibm-423", "iconv:IBM423"}},
        {20905, {"ibm-905", "iconv:IBM905"}},
        {708, {"ISO-8859-6"}},
        {20420, {"ibm-420", "iconv:IBM420"}},
        {20424, {"ibm-424", "iconv:IBM424"}},
        {38598, {"ISO-8859-8-I", "ISO-8859-8"}},
        {51936, {"EUC-CN", "GB2312"}},
        {20936, {"GB2312"}},
        {52936, {"HZ", "HZ-GB-2312"}},
        {50227, {"ISO-2022-CN"}},
        {50229, {"ISO-2022-CN-EXT"}},
        {51950, {"EUC-TW", "iconv:EUC-TW"}},
        {51932, {"EUC-JP"}},
        {20932, {"EUC-JP"}},
        {20290, {"ibm-290", "iconv:IBM290"}},
        {50220, {"ISO-2022-JP"}},
        {50221, {"ISO-2022-JP"}},
        {50222, {"ISO-2022-JP"}},
        {20833, {"ibm-833", "iconv:IBM833"}},
        {50225, {"ISO-2022-KR"}},
        {1361, {"iconv:JOHAB", "iconv:CP1361"}},
        {20949, {"EUC-KR"}},
        {20838, {"ibm-838", "iconv:IBM838"}},
    };
    return names;
}

class TConverter {
public:
    enum Kind { kNone, kUtf8, kIcu, kIconv };

    explicit TConverter(int codePage) { Resolve(codePage); }
    ~TConverter()
    {
        if (m_icu)
            ucnv_close(m_icu);
    }

    Kind kind = kNone;
    // singleByte is only a candidate flag. hasTable is set only after BuildTable has decoded all
    // 256 bytes to one unit each, and the public functions look only at hasTable.
    bool singleByte = false;
    bool hasTable = false;
    std::array<char16_t, 256> table{};

    bool Decode(QByteArrayView bytes, QString &out)
    {
        switch (kind) {
        case kNone: return false;
        case kUtf8: out = QString::fromUtf8(bytes); return true;
        case kIcu: return DecodeIcu(bytes, out);
        case kIconv: return DecodeIconv(bytes, out);
        }
        return false;
    }

    QByteArray Encode(QStringView text);

private:
    void Resolve(int codePage);
    // On success, "?" becomes the substitution string, so characters the page lacks encode as "?".
    // A failure to set it is ignored.
    bool TryIcu(const char *name)
    {
        UErrorCode err = U_ZERO_ERROR;
        UConverter *c = ucnv_open(name, &err);
        if (U_FAILURE(err) || !c)
            return false;
        m_icu = c;
        kind = kIcu;
        static const UChar question[] = {u'?'};
        UErrorCode subErr = U_ZERO_ERROR;
        ucnv_setSubstString(m_icu, question, 1, &subErr);
        return true;
    }
    // Only tests that iconv can convert from this name and then closes the handle. Each later
    // Decode or Encode opens a fresh handle, so no shift state carries over between calls.
    bool TryIconv(const char *name)
    {
        iconv_t h = iconv_open("UTF-16LE", name);
        if (h == iconv_t(-1))
            return false;
        iconv_close(h);
        m_iconvName = name;
        kind = kIconv;
        return true;
    }
    bool DecodeIcu(QByteArrayView bytes, QString &out);
    bool DecodeIconv(QByteArrayView bytes, QString &out);
    void BuildTable();

    UConverter *m_icu = nullptr;
    std::string m_iconvName;
};

// UTF-8 needs no library. Other pages are tried as extra names, then ICU patterns, then iconv
// patterns, and each later step runs only while nothing was found. Page 1252, for example, has no
// extra names, so ICU's "windows-1252" is tried first.
void TConverter::Resolve(int codePage)
{
    if (codePage == CpUtf8) {
        kind = kUtf8;
        return;
    }
    bool found = false;
    auto extra = ExtraNames().find(codePage);
    if (extra != ExtraNames().end()) {
        for (const char *name : extra->second) {
            if (std::strncmp(name, "iconv:", 6) == 0)
                found = TryIconv(name + 6);
            else
                found = TryIcu(name);
            if (found)
                break;
        }
    }
    const char *icuPatterns[] = {"windows-%d", "cp%d", "ibm-%d"};
    for (const char *pattern : icuPatterns) {
        if (found)
            break;
        char name[32];
        std::snprintf(name, sizeof name, pattern, codePage);
        found = TryIcu(name);
    }
    const char *iconvPatterns[] = {"CP%d", "IBM%d", "WINDOWS-%d"};
    for (const char *pattern : iconvPatterns) {
        if (found)
            break;
        char name[32];
        std::snprintf(name, sizeof name, pattern, codePage);
        found = TryIconv(name);
    }
    if (!found)
        return;
    if (kind == kIcu) {
        UErrorCode err = U_ZERO_ERROR;
        // Only converters with exactly one byte per character and a plain single-byte type are
        // candidates for the table.
        const UConverterType type = ucnv_getType(m_icu);
        singleByte = ucnv_getMaxCharSize(m_icu) == 1 && ucnv_getMinCharSize(m_icu) == 1 &&
                     (type == UCNV_SBCS || type == UCNV_US_ASCII || type == UCNV_LATIN_1);
        (void)err;
    }
    // Available as the text defines it: "pppp" converts to at least one character.
    QString probe;
    // A converter that opens but fails or yields nothing on the probe is dropped back to kNone, so
    // PlatformCodePageAvailable reports false for that page.
    if (!Decode(QByteArrayView("pppp", 4), probe) || probe.isEmpty()) {
        kind = kNone;
        singleByte = false;
        return;
    }
    if (singleByte)
        BuildTable();
}

void TConverter::BuildTable()
{
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        QString unit;
        // A byte that fails or gives zero or two units leaves the page on the ICU path, with no
        // table.
        if (!DecodeIcu(QByteArrayView(&byte, 1), unit) || unit.size() != 1) {
            singleByte = false; // not a plain one-byte-one-unit page after all
            return;
        }
        table[size_t(b)] = unit.at(0).unicode();
    }
    // ICU's tables for the DOS pages rotate 0x1A, 0x1C and 0x7F among the control
    // characters; Windows maps each of them to itself.
    if (table[0x1A] == 0x1C && table[0x1C] == 0x7F && table[0x7F] == 0x1A) {
        table[0x1A] = 0x1A;
        table[0x1C] = 0x1C;
        table[0x7F] = 0x7F;
    }
    hasTable = true;
}

bool TConverter::DecodeIcu(QByteArrayView bytes, QString &out)
{
    if (bytes.isEmpty()) {
        out.clear();
        return true;
    }
    if (hasTable) {
        out.resize(bytes.size());
        char16_t *dst = reinterpret_cast<char16_t *>(out.data());
        const unsigned char *src = reinterpret_cast<const unsigned char *>(bytes.data());
        for (qsizetype i = 0; i < bytes.size(); ++i)
            dst[i] = table[src[i]];
        return true;
    }
    // Starts with two units per byte plus 16, e.g. 36 for 10 bytes. On overflow ICU returns the
    // needed length, and one retry uses that length plus 1.
    qsizetype capacity = bytes.size() * 2 + 16;
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.resize(capacity);
        UErrorCode err = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(m_icu, reinterpret_cast<UChar *>(out.data()), int32_t(capacity),
                                        bytes.data(), int32_t(bytes.size()), &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            capacity = n + 1;
            continue;
        }
        if (U_FAILURE(err))
            return false;
        out.resize(n);
        return true;
    }
    return false;
}

bool TConverter::DecodeIconv(QByteArrayView bytes, QString &out)
{
    iconv_t h = iconv_open("UTF-16LE", m_iconvName.c_str());
    if (h == iconv_t(-1))
        return false;
    out.clear();
    // Four output bytes per input byte plus 16. On E2BIG the loop empties the buffer through flush
    // and continues where iconv stopped.
    std::vector<char> buf(size_t(bytes.size()) * 4 + 16);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    auto flush = [&](char *end) {
        const char *p = buf.data();
        // Only whole two-byte units are appended, in little-endian order to match the "UTF-16LE"
        // target.
        for (; p + 1 < end; p += 2)
            out.append(QChar(char16_t(uchar(p[0]) | (uchar(p[1]) << 8))));
    };
    while (inLeft > 0) {
        char *o = buf.data();
        size_t oLeft = buf.size();
        const size_t r = iconv(h, &in, &inLeft, &o, &oLeft);
        flush(o);
        if (r != size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        // An invalid or incomplete sequence: one replacement character for its first byte.
        out.append(QChar(QChar::ReplacementCharacter));
        // EINVAL means the input ends inside a sequence, so nothing follows to resume from. EILSEQ
        // skips one byte and goes on.
        if (errno == EINVAL)
            break;
        ++in;
        --inLeft;
    }
    char *o = buf.data();
    size_t oLeft = buf.size();
    // Null input lets iconv write out whatever its shift state still holds before the handle is
    // closed.
    iconv(h, nullptr, nullptr, &o, &oLeft);
    flush(o);
    iconv_close(h);
    return true;
}

QByteArray TConverter::Encode(QStringView text)
{
    QByteArray out;
    if (text.isEmpty())
        return out;
    switch (kind) {
    case kNone:
        // No conversion: one "?" for each character.
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A high surrogate followed by a low one is one character and gets a single "?".
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            out.append('?');
        }
        return out;
    case kUtf8: {
        out.reserve(text.size() * 3);
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = text[i].unicode();
            if (c < 0x80) {
                out.append(char(c));
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
                ++i;
            } else if (QChar::isSurrogate(c)) {
                out.append('?'); // a lone surrogate is no character
                continue;
            }
            // Worked example: U+00E9 gives 0xC0 | 3 = C3 and then 0x80 | 0x29 = A9. U+1F600 gives
            // F0 9F 98 80.
            if (c < 0x800) {
                out.append(char(0xC0 | (c >> 6)));
            } else if (c < 0x10000) {
                out.append(char(0xE0 | (c >> 12)));
                out.append(char(0x80 | ((c >> 6) & 0x3F)));
            } else {
                out.append(char(0xF0 | (c >> 18)));
                out.append(char(0x80 | ((c >> 12) & 0x3F)));
                out.append(char(0x80 | ((c >> 6) & 0x3F)));
            }
            out.append(char(0x80 | (c & 0x3F)));
        }
        return out;
    }
    case kIcu: {
        // Four bytes per UTF-16 unit plus 16, with one retry at the length ICU reports. If both
        // attempts fail, the whole text becomes one "?" per unit.
        int32_t capacity = int32_t(text.size() * 4 + 16);
        for (int attempt = 0; attempt < 2; ++attempt) {
            out.resize(capacity);
            UErrorCode err = U_ZERO_ERROR;
            const int32_t n = ucnv_fromUChars(m_icu, out.data(), capacity,
                                              reinterpret_cast<const UChar *>(text.utf16()),
                                              int32_t(text.size()), &err);
            if (err == U_BUFFER_OVERFLOW_ERROR) {
                capacity = n + 1;
                continue;
            }
            if (U_FAILURE(err))
                break;
            out.resize(n);
            return out;
        }
        out.clear();
        for (qsizetype i = 0; i < text.size(); ++i)
            out.append('?');
        return out;
    }
    case kIconv: {
        iconv_t h = iconv_open(m_iconvName.c_str(), "UTF-16LE");
        if (h == iconv_t(-1))
            return QByteArray(text.size(), '?');
        QByteArray in;
        // The UTF-16LE input bytes are built by hand, low byte first, to match the source encoding
        // the handle was opened with.
        in.resize(text.size() * 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            in[2 * i] = char(text[i].unicode() & 0xFF);
            in[2 * i + 1] = char(text[i].unicode() >> 8);
        }
        char *ip = in.data();
        size_t inLeft = size_t(in.size());
        std::vector<char> buf(size_t(in.size()) * 4 + 16);
        while (inLeft > 0) {
            char *o = buf.data();
            size_t oLeft = buf.size();
            const size_t r = iconv(h, &ip, &inLeft, &o, &oLeft);
            out.append(buf.data(), o - buf.data());
            if (r != size_t(-1))
                break;
            if (errno == E2BIG)
                continue;
            // A character the page lacks: "?" in its place (a pair counts as one).
            out.append('?');
            // Tests the high bytes of two little-endian units for a high surrogate followed by a
            // low one, so a pair is skipped as one character.
            const bool pair = inLeft >= 4 && (uchar(ip[1]) & 0xFC) == 0xD8 && (uchar(ip[3]) & 0xFC) == 0xDC;
            const size_t skip = pair ? 4 : 2;
            ip += skip;
            // std::min keeps inLeft from wrapping if fewer than skip bytes remain.
            inLeft -= std::min(inLeft, skip);
        }
        char *o = buf.data();
        size_t oLeft = buf.size();
        // Null input lets iconv append any closing shift sequence.
        iconv(h, nullptr, nullptr, &o, &oLeft);
        out.append(buf.data(), o - buf.data());
        iconv_close(h);
        return out;
    }
    }
    return out;
}

std::recursive_mutex &Mutex()
{
    // A function-local static, so it exists before its first use from any entry point. It is one
    // lock shared by the whole converter cache.
    static std::recursive_mutex m;
    return m;
}

// The caller must hold Mutex(). A page whose converter failed is cached as kNone too, so the
// lookup is not repeated. Entries are never erased, so the returned reference and its table stay
// valid for the process.
TConverter &ConverterFor(int codePage)
{
    static std::map<int, std::unique_ptr<TConverter>> converters;
    auto &slot = converters[codePage];
    if (!slot)
        slot = std::make_unique<TConverter>(codePage);
    return *slot;
}

} // namespace

int LocaleAnsiCodePage()
{
    // The codeset follows the LC_CTYPE locale the process has set. It is uppercased and matched
    // exactly, so "utf-8" becomes "UTF-8" and maps to CpUtf8.
    const char *set = nl_langinfo(CODESET);
    std::string cs = set ? set : "";
    for (char &ch : cs)
        ch = char(std::toupper(uchar(ch)));
    struct TCharset { const char *name; int codePage; };
    static const TCharset known[] = {
        {"UTF-8", CpUtf8}, {"UTF8", CpUtf8},
        {"ISO-8859-1", 28591}, {"ISO-8859-2", 28592}, {"ISO-8859-3", 28593}, {"ISO-8859-4", 28594},
        {"ISO-8859-5", 28595}, {"ISO-8859-6", 28596}, {"ISO-8859-7", 28597}, {"ISO-8859-8", 28598},
        {"ISO-8859-9", 28599}, {"ISO-8859-13", 28603}, {"ISO-8859-15", 28605},
        {"CP1250", 1250}, {"CP1251", 1251}, {"CP1252", 1252}, {"CP1253", 1253}, {"CP1254", 1254},
        {"CP1255", 1255}, {"CP1256", 1256}, {"CP1257", 1257}, {"CP1258", 1258},
        {"KOI8-R", 20866}, {"KOI8-U", 21866}, {"TIS-620", 874},
        {"EUC-JP", 51932}, {"EUC-KR", 51949}, {"EUC-TW", 51950}, {"GB2312", 20936},
        {"GBK", 936}, {"GB18030", 54936}, {"BIG5", 950}, {"BIG5-HKSCS", 950},
        {"SHIFT_JIS", 932}, {"SJIS", 932},
    };
    for (const TCharset &k : known)
        if (cs == k.name)
            return k.codePage;
    // The C/POSIX locale ("ANSI_X3.4-1968") and anything unknown: UTF-8, the charset of the
    // files on such systems.
    return CpUtf8;
}

int LegacyCodePageOfLocale(QByteArrayView localeName)
{
    // The language is the part before "_", "." or "@"; the script variant "@latin" of
    // Serbian is written in Latin letters, its plain form in Cyrillic.
    std::string name(localeName.data(), size_t(localeName.size()));
    for (char &ch : name)
        ch = char(std::tolower(uchar(ch)));
    // Examples: "sr_RS@latin" gives "sr" with the Latin script, so 1250. "zh_TW.UTF-8" gives
    // region "tw", so 950. "de_DE.UTF-8" gives "de", which no list holds, so 1252.
    const size_t cut = name.find_first_of("_.@");
    const std::string lang = name.substr(0, cut);
    const bool latinScript = name.find("@latin") != std::string::npos;
    const std::string region = cut != std::string::npos && name[cut] == '_' ? name.substr(cut + 1, 2) : std::string();
    if (lang == "sr")
        return latinScript ? 1250 : 1251;
    if (lang == "zh")
        return region == "tw" || region == "hk" || region == "mo" ? 950 : 936;
    struct TLanguages { int codePage; const char *languages; };
    static const TLanguages table[] = {
        {1250, " pl cs sk hu hr sl ro bs sq "},
        {1251, " ru uk be bg mk kk ky tg mn tt ba cv "},
        {1253, " el "},
        {1254, " tr az uz "},
        {1255, " he yi "},
        {1256, " ar fa ur ps ug "},
        {1257, " lt lv et "},
        {1258, " vi "},
        {874, " th "},
        {932, " ja "},
        {949, " ko "},
        {65001, " hi bn pa gu or ta te kn ml mr ne si hy ka km lo my am ti dz bo "},
    };
    // Spaces around the key and every list entry keep partial codes from matching, so "k" finds
    // nothing. An empty language gives two spaces, which no list contains.
    const std::string key = " " + lang + " ";
    for (const TLanguages &t : table)
        if (std::strstr(t.languages, key.c_str()))
            return t.codePage;
    // German, English and the other western European languages, and C/POSIX.
    return 1252;
}

int LocaleLegacyCodePage()
{
    // The first non-empty variable wins, in the usual precedence LC_ALL, LC_CTYPE, LANG. With none
    // set, the "C" locale gives 1252.
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return LegacyCodePageOfLocale(QByteArrayView(value));
    }
    return LegacyCodePageOfLocale("C");
}

TEncodingContext TEncodingContext::FromLocale()
{
    // The locale is read once: it is the process's and does not change while it runs.
    static const TEncodingContext locale = [] {
        TEncodingContext c;
        c.textPage = LocaleAnsiCodePage();
        c.legacyPage = LocaleLegacyCodePage();
        return c;
    }();
    return locale;
}

TEncodingContext TEncodingContext::FromAnsiCodePageSetting(int setting)
{
    // The locale's own page needs no check here: its fallback would be itself, and whether
    // it converts is asked only when a search text needs its form. Opening a converter
    // costs a noticeable part of a short headless run.
    TEncodingContext c = FromLocale();
    // A setting of 0 keeps the locale's legacy page, and 1 and 2 are never taken. A page that does
    // not convert also leaves the locale's legacy page in place.
    if (setting != 0 && (setting == CpUtf8 || (setting >= 3 && PlatformCodePageAvailable(setting))))
        c.legacyPage = setting;
    return c;
}

int TEncodingContext::Resolve(int codePage) const
{
    switch (codePage) {
    case CpSystemAnsi: return textPage;
    case CpSystemOem: return oemPage;
    case CpSystemMac: return macPage;
    default: return codePage;
    }
}

bool TEncodingContext::LegacyFormActive() const
{
    // True only in a UTF-8 locale whose legacy page differs from UTF-8 and actually converts.
    return textPage == CpUtf8 && legacyPage != CpUtf8 && PlatformCodePageAvailable(legacyPage);
}

int ResolveCodePage(int codePage) { return TEncodingContext::FromLocale().Resolve(codePage); }

bool PlatformCodePageAvailable(int codePage)
{
    // The page is resolved before locking. Resolving uses only the once-built locale context, not
    // the converter cache.
    const int cp = ResolveCodePage(codePage);
    std::lock_guard lock(Mutex());
    return ConverterFor(cp).kind != TConverter::kNone;
}

bool PlatformIsSingleByte(int codePage)
{
    const int cp = ResolveCodePage(codePage);
    std::lock_guard lock(Mutex());
    return ConverterFor(cp).hasTable;
}

const std::array<char16_t, 256> *SingleByteTable(int codePage)
{
    const int cp = ResolveCodePage(codePage);
    std::lock_guard lock(Mutex());
    TConverter &c = ConverterFor(cp);
    // The pointer is used after the lock is released. It stays valid because converters are never
    // destroyed and the table is not written once hasTable is set.
    return c.hasTable ? &c.table : nullptr;
}

bool PlatformDecode(int codePage, QByteArrayView bytes, QString &out)
{
    const int cp = ResolveCodePage(codePage);
    std::lock_guard lock(Mutex());
    return ConverterFor(cp).Decode(bytes, out);
}

QByteArray PlatformEncode(int codePage, QStringView text)
{
    const int cp = ResolveCodePage(codePage);
    std::lock_guard lock(Mutex());
    return ConverterFor(cp).Encode(text);
}
