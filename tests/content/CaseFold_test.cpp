// The one case folding and the fast scans derived from it, against a plain reference written
// from the rule: decode the bytes into characters, fold each by ICU's simple case folding,
// find the folded text.
#include "content/Encodings.h"
#include "content/LiteralScan.h"
#include "content/StreamSearch.h"

#include "content/Pages.h"
#include "platform/CodePages.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <random>
#include <vector>

namespace {

// Every row of the fuzz test and every named case uses this UTF-8 text page; the OEM and numbered
// encodings get their page from EffectiveCodePageOfEncoding instead.
const TEncodingContext kUtf8 = TextPage(CpUtf8);

// A character of the decoded data and the byte offset it starts at.
struct TChar {
    // A decoded code point, or kNoChar plus the byte value for a byte that starts no valid UTF-8
    // sequence.
    char32_t code;
    qsizetype offset;
};

// Bytes of no character decode to values no text holds.
constexpr char32_t kNoChar = 0x110000;

// Decodes by one of three paths: UTF-16 by units, ANSI under a UTF-8 text page by the UTF-8 rules,
// and everything else through a 256-entry single-byte table. A trailing odd byte of UTF-16 data is
// dropped because the loop needs two bytes per unit.
std::vector<TChar> DecodeReference(const QByteArray &data, TStreamEncoding e, const TEncodingContext &pages)
{
    std::vector<TChar> out;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype n = data.size();
    if (e == EncodingUtf16LE || e == EncodingUtf16BE) {
        auto unit = [&](qsizetype i) -> char16_t {
            return e == EncodingUtf16BE ? char16_t(s[i] << 8 | s[i + 1]) : char16_t(s[i + 1] << 8 | s[i]);
        };
        for (qsizetype i = 0; i + 1 < n; i += 2) {
            const char16_t u = unit(i);
            // A pair is joined only when the high surrogate has a low one right after it within
            // the data; a lone surrogate stays as its own unit value at its own offset.
            if (QChar::isHighSurrogate(u) && i + 3 < n && QChar::isLowSurrogate(unit(i + 2))) {
                out.push_back({QChar::surrogateToUcs4(u, unit(i + 2)), i});
                i += 2;
                continue;
            }
            out.push_back({u, i});
        }
        return out;
    }
    if (e == EncodingAnsi && pages.textPage == CpUtf8) {
        for (qsizetype i = 0; i < n;) {
            // Well-formed UTF-8 by its definition, written out here on purpose.
            const unsigned b = s[i];
            int len = 0;
            char32_t c = 0;
            // Lead bytes C0, C1, F5 to FF and bare continuation bytes leave len at 0, so the check
            // below rejects them.
            if (b < 0x80) {
                len = 1;
                c = b;
            } else if (b >= 0xC2 && b <= 0xDF) {
                len = 2;
                c = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                len = 3;
                c = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                len = 4;
                c = b & 0x07;
            }
            // A sequence cut off by the end of the data is invalid, as is any byte after the lead
            // that lacks the 10xxxxxx pattern.
            bool ok = len > 0 && i + len <= n;
            for (int k = 1; ok && k < len; ++k) {
                ok = (s[i + k] & 0xC0) == 0x80;
                c = c << 6 | (s[i + k] & 0x3F);
            }
            // Rejects overlong three- and four-byte forms, values past 0x10FFFF and surrogates.
            // For example, E0 9F BF builds 0x7FF, which is below 0x800, so only E0 is rejected and
            // decoding restarts at 9F. Two-byte overlongs never get here because C0 and C1 have no
            // length.
            ok = ok && !(len == 3 && c < 0x800) && !(len == 4 && (c < 0x10000 || c > 0x10FFFF)) &&
                 !(c >= 0xD800 && c <= 0xDFFF);
            if (!ok) {
                // Each bad byte becomes its own value above every code point, so it can never
                // equal a searched character, and only one byte is skipped.
                out.push_back({kNoChar + b, i});
                ++i;
                continue;
            }
            out.push_back({c, i});
            i += len;
        }
        return out;
    }
    // Each byte maps to exactly one UTF-16 unit, so offsets stay equal to byte positions.
    const std::array<char16_t, 256> *table = SingleByteTable(EffectiveCodePageOfEncoding(e, pages));
    for (qsizetype i = 0; i < n; ++i)
        out.push_back({(*table)[s[i]], i});
    return out;
}

std::vector<char32_t> TextReference(const QString &text)
{
    std::vector<char32_t> out;
    for (char32_t c : text.toUcs4())
        out.push_back(c);
    return out;
}

char32_t FoldReference(char32_t c, bool fold)
{
    // Simple folding keeps one character as one, which is why ß stays ß. Values at or past kNoChar
    // pass through unfolded.
    return fold && c < kNoChar ? char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT)) : c;
}

// The byte offset of the first occurrence, or -1.
qint64 FindReference(const std::vector<TChar> &hay, const std::vector<char32_t> &text, bool fold)
{
    // A plain character-by-character search; the reported offset is the byte where the first
    // matched character starts.
    for (size_t i = 0; i + text.size() <= hay.size(); ++i) {
        size_t k = 0;
        while (k < text.size() && FoldReference(hay[i + k].code, fold) == FoldReference(text[k], fold))
            ++k;
        if (k == text.size())
            return hay[i].offset;
    }
    return -1;
}

QByteArray Encode(const QString &s, TStreamEncoding e, const TEncodingContext &pages)
{
    // Copies the in-memory UTF-16 units as they lie.
    if (e == EncodingUtf16LE)
        return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    if (e == EncodingUtf16BE) {
        QByteArray out;
        // Writes each UTF-16 unit high byte first, so a supplementary character becomes two
        // surrogate units.
        for (QChar ch : s) {
            out.append(char(ch.unicode() >> 8));
            out.append(char(ch.unicode() & 0xFF));
        }
        return out;
    }
    // ANSI is encoded by the text page alone; other encodings use the page the context resolves
    // for them.
    if (e == EncodingAnsi)
        return PlatformEncode(pages.textPage, s);
    return PlatformEncode(EffectiveCodePageOfEncoding(e, pages), s);
}

// Texts and pieces full of characters whose folded forms differ in length or look alike.
const char16_t *const kTexts[] = {u"straße", u"STRAẞE", u"ſtraße", u"kelvin", u"\u212Aelvin", u"μm", u"µm",
                                  u"Ωmega", u"ωΩ\u2126", u"Größe", u"k", u"s", u"ß", u"İı", u"\U00010428x",
                                  u"ΣΑΣ", u"ﬀ", u"Åå\u212B", u"é"};
// Single characters that fold to, or look like, letters of the texts, so random data is full of
// near misses and true case-variant matches.
const char16_t *const kPieces[] = {u" ", u"x", u"k", u"K", u"\u212A", u"s", u"S", u"ſ", u"ß", u"ẞ", u"µ",
                                   u"μ", u"Μ", u"ω", u"Ω", u"\u2126", u"ı", u"İ", u"\U00010400", u"\U00010428",
                                   u"ä", u"Ä", u"e", u"é", u"É", u"\u212B", u"å"};

// With a fixed seed, every run builds the same data, which keeps failures reproducible.
struct TRandomData {
    std::mt19937 rng;
    explicit TRandomData(unsigned seed) : rng(seed) {}
    // Both bounds are inclusive.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    QString Text() { return QString::fromUtf16(kTexts[Int(0, int(std::size(kTexts)) - 1)]); }

    QByteArray Data(const QString &text, TStreamEncoding e, const TEncodingContext &pages)
    {
        // One time in four the data is short (0 to 60 bytes); otherwise it is long enough to cross
        // internal buffer boundaries. The final chunk can overshoot the size.
        const qsizetype size = Int(0, 3) == 0 ? Int(0, 60) : Int(60, 140000);
        QByteArray d;
        while (d.size() < size) {
            // Out of 100: 3 insert the text in upper or lower case, 5 a raw byte, 22 a filler run,
            // and 70 a piece. Filler is zero bytes for UTF-16 and 'x' otherwise, and an odd-length
            // run shifts the unit alignment.
            const int r = Int(0, 99);
            if (r < 3)
                d += Encode(Int(0, 1) ? text.toUpper() : text.toLower(), e, pages);
            else if (r < 8)
                d += char(Int(0, 255)); // raw bytes: invalid UTF-8, odd alignment
            else if (r < 30)
                d += QByteArray(Int(1, 400), e == EncodingUtf16LE || e == EncodingUtf16BE ? '\0' : 'x');
            else
                d += Encode(QString::fromUtf16(kPieces[Int(0, int(std::size(kPieces)) - 1)]), e, pages);
        }
        return d;
    }
};

} // namespace

TEST(CaseFold, SimpleFoldingOfUnicode)
{
    // Each expectation checks a case where simple folding differs from a naive lowercase, or where
    // a character is folded from outside the Basic Multilingual Plane.
    EXPECT_EQ(FoldCase(U'ẞ'), U'ß');
    EXPECT_EQ(FoldCase(U'ß'), U'ß'); // one character stays one
    EXPECT_EQ(FoldCase(U'ſ'), U's');
    EXPECT_EQ(FoldCase(0x212A), U'k');
    EXPECT_EQ(FoldCase(0xB5), U'μ');
    EXPECT_EQ(FoldCase(U'İ'), U'İ');
    EXPECT_EQ(FoldCase(0x10400), char32_t(0x10428));
    // The inverse list is sorted and includes the target itself.
    EXPECT_EQ(CharsFoldingTo(U'k'), (std::vector<char32_t>{U'K', U'k', 0x212A}));
    EXPECT_EQ(CharsFoldingTo(U'ß'), (std::vector<char32_t>{U'ß', U'ẞ'}));
    EXPECT_EQ(FoldCaseUtf16(u"STRAẞE \U00010400"), QString::fromUtf16(u"straße \U00010428"));
    // The Kelvin sign becomes the shorter "k"; a byte of no character stays.
    EXPECT_EQ(FoldCaseUtf8(QByteArrayView("\xE2\x84\xAA" "A\xC4")), QByteArray("ka\xC4"));
    const TEncodingContext latin1 = TextPage(1252);
    // In a single-byte page each byte maps to the byte of its folded character, so the length is
    // kept.
    EXPECT_EQ(FoldCaseAnsi(QByteArrayView("\xC4\x8A" "AB"), latin1), QByteArray("\xE4\x9A" "ab"));
}

// Every code point, its folding and the inverse against ICU.
TEST(CaseFold, TablesEqualIcuForEveryCodePoint)
{
    std::map<char32_t, std::vector<char32_t>> inverse;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const char32_t f = char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT));
        // Surrogate code points are expected to fold to themselves, whatever ICU returns for them.
        const char32_t expected = c >= 0xD800 && c <= 0xDFFF ? c : f;
        ASSERT_EQ(FoldCase(c), expected) << std::hex << unsigned(c);
        if (c <= 0xFFFF) {
            ASSERT_EQ(FoldCaseUnit(char16_t(c)), char16_t(expected)) << std::hex << unsigned(c);
        }
        if (f != c)
            inverse[f].push_back(c);
    }
    for (const auto &[folded, from] : inverse) {
        std::vector<char32_t> all = from;
        // The target is added only if it folds to itself, so the list holds exactly the code
        // points whose folding is the target. It is sorted to match CharsFoldingTo.
        if (FoldCase(folded) == folded)
            all.push_back(folded);
        std::sort(all.begin(), all.end());
        ASSERT_EQ(CharsFoldingTo(folded), all) << std::hex << unsigned(folded);
    }
}

// The stream search and the literal scan of found lines find what decoding, folding and a
// plain search find, for each encoding and both case modes.
TEST(CaseFold, FastScansEqualDecodeFoldFind)
{
    // The name labels failure messages only.
    struct Row {
        const char *name;
        TStreamEncoding encoding;
        TEncodingContext pages;
    };
    const Row rows[] = {
        {"ANSI as UTF-8", EncodingAnsi, kUtf8},
        {"UTF-16 LE", EncodingUtf16LE, kUtf8},
        {"UTF-16 BE", EncodingUtf16BE, kUtf8},
        {"OEM 850", EncodingOem, kUtf8},
        {"Windows-1252", 10, kUtf8},
        {"Greek 1253", 56, kUtf8},
    };
    TRandomData g(2903);
    for (const Row &row : rows) {
        int found = 0;
        for (int round = 0; round < 150; ++round) {
            const QString text = g.Text();
            const QByteArray data = g.Data(text, row.encoding, row.pages);
            // Case-insensitive in three rounds of four.
            const bool fold = g.Int(0, 3) != 0;
            const qint64 expected =
                FindReference(DecodeReference(data, row.encoding, row.pages), TextReference(text), fold);
            const std::string what =
                std::string(row.name) + " round " + std::to_string(round) + " text " + text.toStdString();
            TMemoryStream stream(data);
            TStreamSearch engine;
            engine.SetEncodingContext(row.pages);
            engine.SetStream(&stream);
            // A flag value of 0 means case-insensitive, and ssoCaseSens means exact.
            engine.FindFirst(text, 0, row.encoding, fold ? 0 : ssoCaseSens);
            ASSERT_EQ(engine.FoundStart(), expected) << what;
            // The literal scan works on raw bytes under the text page, so it is compared only for
            // ANSI data.
            if (row.encoding == EncodingAnsi) {
                qsizetype length = 0;
                const TLiteralScan scan(text, !fold, row.pages);
                ASSERT_EQ(scan.Find(data.constData(), data.size(), 0, length), expected) << what;
            }
            found += expected >= 0;
        }
        // At least 30 of the 150 rounds must contain a match, so the test cannot pass merely by
        // having every search return -1.
        EXPECT_GT(found, 30) << row.name; // the texts were really met
    }
}

TEST(CaseFold, TheNamedCasesAreFoundInEveryUnicodeEncoding)
{
    struct Row {
        const char16_t *text;
        const char16_t *data;
    };
    // Each data string holds the text only up to case folding, so the text is found when case is
    // ignored and missed when case counts.
    const Row rows[] = {
        {u"straße", u"xx STRAẞE yy"}, {u"straße", u"ſtraße"}, {u"kelvin", u"KELVIN \u212AELVIN"},
        {u"μm", u"5 µm"},             {u"STRAẞE", u"straße"},  {u"\u212A", u"k"},
    };
    for (const Row &r : rows) {
        const QString text = QString::fromUtf16(r.text), data = QString::fromUtf16(r.data);
        // With kUtf8, ANSI means UTF-8 bytes here.
        for (TStreamEncoding e : {EncodingAnsi, EncodingUtf16LE, EncodingUtf16BE}) {
            const QByteArray bytes = Encode(data, e, kUtf8);
            TMemoryStream stream(bytes);
            TStreamSearch engine;
            engine.SetEncodingContext(kUtf8);
            engine.SetStream(&stream);
            const std::string what = text.toStdString() + " in " + data.toStdString() + " enc " + std::to_string(e);
            EXPECT_TRUE(engine.FindFirst(text, 0, e, 0)) << what;
            EXPECT_FALSE(engine.FindFirst(text, 0, e, ssoCaseSens)) << what;
        }
    }
}
