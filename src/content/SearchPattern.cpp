#include "content/SearchPattern.h"

#include "platform/CodePages.h"
#include "support/Utf8.h"

#include <QStringView>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace StreamSearchDetail {
namespace {


// A rough rank of how often a byte occurs in text files: the candidate scan keys on the
// rarest bytes of the search text. Lower is rarer.
int ByteFrequency(unsigned char b)
{
    if (b == ' ')
        return 255;
    if (b == 0)
        return 220; // every other byte of Latin UTF-16 text
    if (b == 'e')
        return 200;
    if (std::strchr("taoinsrhl", b) && b)
        return 150;
    if (std::strchr("dcumfpgwyb", b) && b)
        return 80;
    if (b >= 'a' && b <= 'z')
        return 30;
    if (b == '\n' || b == '\r' || b == ',' || b == '.')
        return 60;
    if (b >= 'A' && b <= 'Z')
        return 20;
    if (b >= '0' && b <= '9')
        return 25;
    if (b < 0x20)
        return 3;
    if (b >= 0x80)
        return 8;
    return 12;
}

int AnchorCost(const TAnchor &a)
{
    int cost = 0;
    for (int i = 0; i < a.count; ++i)
        cost += ByteFrequency(a.values[size_t(i)]);
    return cost;
}

void AddValue(TAnchor &a, unsigned char v, bool &overflow)
{
    for (int i = 0; i < a.count; ++i)
        if (a.values[size_t(i)] == v)
            return;
    if (a.count == 4) {
        overflow = true;
        return;
    }
    a.values[size_t(a.count++)] = v;
}

TScanAnchor ScanAnchorOf(const TAnchor &a)
{
    TScanAnchor k;
    k.offset = a.offset;
    k.count = a.count;
    k.values = a.values;
    if (a.count == 2 && __builtin_popcount(unsigned(a.values[0] ^ a.values[1])) == 1) {
        k.count = 1;
        k.orMask = uchar(a.values[0] ^ a.values[1]);
        k.values[0] = uchar(a.values[0] | k.orMask);
    }
    return k;
}

// Picks the two rarest candidate anchors (different offsets when there are two).
void ChooseAnchors(TPattern &p, std::vector<TAnchor> candidates)
{
    if (candidates.empty())
        return;
    // The two cheapest, the earlier of equal ones first; one pass, each cost taken once (a
    // long text has as many candidates as bytes).
    size_t first = 0, second = candidates.size() > 1 ? 1 : 0;
    int firstCost = AnchorCost(candidates[0]), secondCost = INT_MAX;
    for (size_t i = 1; i < candidates.size(); ++i) {
        const int cost = AnchorCost(candidates[i]);
        if (cost < firstCost) {
            second = first;
            secondCost = firstCost;
            first = i;
            firstCost = cost;
        } else if (cost < secondCost) {
            second = i;
            secondCost = cost;
        }
    }
    p.a1 = candidates[first];
    p.a2 = candidates[second];
    if (p.a2.offset < p.a1.offset)
        std::swap(p.a1, p.a2);
    p.k1 = ScanAnchorOf(p.a1);
    p.k2 = ScanAnchorOf(p.a2);
    p.anchored = true;
}

} // namespace


void PrepareUtf8(TPattern &p)
{
    if (p.caseSens) {
        p.term = ToAnsi(p.text, p.context);
        p.kind = kRaw;
        p.L = p.lenBytes = p.minLenBytes = p.term.size();
        std::vector<TAnchor> candidates;
        for (qsizetype k = 0; k < p.term.size(); ++k) {
            TAnchor a;
            a.offset = int(k);
            bool overflow = false;
            AddValue(a, uchar(p.term[k]), overflow);
            candidates.push_back(a);
        }
        ChooseAnchors(p, candidates);
        return;
    }
    // Ignoring case: each character of the text stands for every character that folds as it
    // does, in its UTF-8 form.
    p.kind = kUtf8Fold;
    p.term = FoldCaseUtf8(ToAnsi(p.text, p.context));
    const unsigned char *t = reinterpret_cast<const unsigned char *>(p.term.constData());
    for (qsizetype i = 0; i < p.term.size();) {
        const qsizetype len = Utf8SequenceLength(t + i, p.term.size() - i);
        TFoldClass c;
        auto add = [&](const unsigned char *bytes, qsizetype n) {
            TFoldClass::TForm f;
            f.length = uchar(n);
            std::memcpy(f.bytes.data(), bytes, size_t(n));
            c.forms.push_back(f);
            c.minLength = std::min(c.minLength, int(n));
            c.maxLength = std::max(c.maxLength, int(n));
        };
        if (len == 0) {
            add(t + i, 1); // a byte of no character (a "?" the text page lacks) stands for itself
            ++i;
        } else {
            for (char32_t ch : CharsFoldingTo(DecodeUtf8Sequence(t + i, len))) {
                std::string form;
                AppendUtf8Char(form, ch);
                add(reinterpret_cast<const unsigned char *>(form.data()), qsizetype(form.size()));
            }
            i += len;
        }
        p.classes.push_back(std::move(c));
    }
    qint64 minLen = 0, maxLen = 0;
    for (const TFoldClass &c : p.classes) {
        minLen += c.minLength;
        maxLen += c.maxLength;
    }
    p.L = p.lenBytes = maxLen;
    p.minLenBytes = minLen;
    // Anchors are bytes at a fixed offset in every occurrence: those of the characters up to
    // the first one whose forms differ in length, and the first byte of that one.
    std::vector<TAnchor> candidates;
    int offset = 0;
    for (const TFoldClass &c : p.classes) {
        const int bytes = c.minLength == c.maxLength ? c.minLength : 1;
        for (int j = 0; j < bytes; ++j) {
            TAnchor a;
            a.offset = offset + j;
            bool overflow = false;
            for (const TFoldClass::TForm &f : c.forms)
                AddValue(a, f.bytes[size_t(j)], overflow);
            if (!overflow)
                candidates.push_back(a);
        }
        if (c.minLength != c.maxLength)
            break;
        offset += c.minLength;
    }
    ChooseAnchors(p, candidates);
}

namespace {
void SplitComparisonChars(const QByteArray &ansi, bool utf8, std::vector<QByteArray> &chars)
{
    qsizetype i = 0;
    while (i < ansi.size()) {
        qsizetype len = 1;
        if (utf8) {
            const unsigned char b = uchar(ansi[i]);
            len = b < 0x80 ? 1 : (b >= 0xF0 ? 4 : (b >= 0xE0 ? 3 : (b >= 0xC0 ? 2 : 1)));
            len = std::min(len, ansi.size() - i);
        }
        chars.push_back(ansi.mid(i, len));
        i += len;
    }
}

} // namespace

void PrepareByteSets(TPattern &p, const std::array<char16_t, 256> &table, bool ansiUtf8)
{
    p.kind = kByteSets;
    QByteArray termAnsi = ToAnsi(p.text, p.context);
    if (!p.caseSens)
        termAnsi = FoldCaseAnsi(termAnsi, p.context);
    std::vector<QByteArray> termChars;
    SplitComparisonChars(termAnsi, ansiUtf8, termChars);

    // The comparison form of every source byte: decoded, encoded into ANSI, folded.
    std::array<QByteArray, 256> form;
    for (int b = 0; b < 256; ++b) {
        const char16_t u = table[size_t(b)];
        const QByteArray asRead = ToAnsi(QStringView(&u, 1), p.context);
        p.byteDelimiter[size_t(b)] = asRead.size() == 1 && IsWordDelimiter(uchar(asRead[0]));
        form[size_t(b)] = p.caseSens ? asRead : FoldCaseAnsi(asRead, p.context);
    }
    p.sets.assign(termChars.size(), std::array<uint64_t, 4>{});
    std::vector<TAnchor> candidates;
    for (size_t k = 0; k < termChars.size(); ++k) {
        TAnchor a;
        a.offset = int(k);
        bool overflow = false;
        for (int b = 0; b < 256; ++b) {
            if (form[size_t(b)] == termChars[k]) {
                p.sets[k][size_t(b) >> 6] |= uint64_t(1) << (b & 63);
                AddValue(a, uchar(b), overflow);
            }
        }
        if (!overflow)
            candidates.push_back(a); // an empty set is the best anchor of all: never a match
    }
    p.L = p.lenBytes = p.minLenBytes = qint64(termChars.size());
    ChooseAnchors(p, candidates);
}

// The form of a text in a multi-byte page, as allowed bytes per position: every character
// encoded on its own. A character of one byte may stand in any of its cases that the page
// also has in one byte; a longer character only as typed (the case variants of the letters
// of these pages are one byte long, or have none). A character the page lacks allows no byte.
void PrepareEncodedSets(TPattern &p, int page)
{
    p.kind = kByteSets;
    std::vector<std::array<uint64_t, 4>> sets;
    auto allow = [](std::array<uint64_t, 4> &set, unsigned char b) { set[b >> 6] |= uint64_t(1) << (b & 63); };
    for (qsizetype i = 0; i < p.text.size();) {
        const qsizetype len = p.text[i].isHighSurrogate() && i + 1 < p.text.size() ? 2 : 1;
        const QStringView ch = QStringView(p.text).mid(i, len);
        i += len;
        const QByteArray bytes = PlatformEncode(page, ch);
        const bool lacking = bytes == "?" && ch != u"?";
        if (lacking || bytes.isEmpty()) {
            sets.push_back({}); // never matches
            continue;
        }
        if (bytes.size() == 1 && len == 1 && !p.caseSens) {
            std::array<uint64_t, 4> set{};
            for (char16_t v : UnitsFoldingTo(FoldCaseUnit(ch[0].unicode()))) {
                const QByteArray vb = PlatformEncode(page, QStringView(&v, 1));
                if (vb.size() == 1 && (vb != "?" || v == u'?'))
                    allow(set, uchar(vb[0]));
            }
            allow(set, uchar(bytes[0]));
            sets.push_back(set);
            continue;
        }
        for (char b : bytes) {
            std::array<uint64_t, 4> set{};
            allow(set, uchar(b));
            sets.push_back(set);
        }
    }
    p.sets = sets;
    for (int b = 0; b < 256; ++b)
        p.byteDelimiter[size_t(b)] = IsWordDelimiter(unsigned(b));
    std::vector<TAnchor> candidates;
    for (size_t k = 0; k < sets.size(); ++k) {
        TAnchor a;
        a.offset = int(k);
        bool overflow = false;
        for (int b = 0; b < 256 && !overflow; ++b)
            if ((sets[k][size_t(b) >> 6] >> (b & 63)) & 1)
                AddValue(a, uchar(b), overflow);
        if (!overflow)
            candidates.push_back(a);
    }
    p.L = p.lenBytes = p.minLenBytes = qint64(sets.size());
    ChooseAnchors(p, candidates);
}

void PrepareUtf16(TPattern &p)
{
    p.kind = kUtf16;
    p.charSize = 2;
    p.bigEndian = p.encoding == EncodingUtf16BE;
    const QString folded = p.caseSens ? p.text : FoldCaseUtf16(p.text);
    p.units.assign(folded.utf16(), folded.utf16() + folded.size());
    p.L = qint64(p.units.size());
    p.lenBytes = p.minLenBytes = 2 * p.L;

    // Anchors among up to eight evenly spread units: the byte values of every unit that
    // folds to the same unit.
    std::vector<TAnchor> candidates;
    const size_t n = p.units.size();
    const size_t picks = std::min<size_t>(n, 8);
    std::vector<size_t> positions;
    for (size_t j = 0; j < picks; ++j) {
        const size_t k = picks == 1 ? 0 : j * (n - 1) / (picks - 1);
        if (positions.empty() || positions.back() != k)
            positions.push_back(k);
    }
    for (size_t k : positions) {
        const char16_t t = p.units[k];
        // A unit of a surrogate pair folds with its partner: no anchor.
        if (!p.caseSens && QChar::isSurrogate(t))
            continue;
        const std::vector<char16_t> variants = p.caseSens ? std::vector<char16_t>{t} : UnitsFoldingTo(t);
        TAnchor lo, hi;
        lo.offset = int(2 * k + (p.bigEndian ? 1 : 0));
        hi.offset = int(2 * k + (p.bigEndian ? 0 : 1));
        bool loOver = variants.size() > 4, hiOver = variants.size() > 4;
        for (char16_t v : variants) {
            AddValue(lo, uchar(v & 0xFF), loOver);
            AddValue(hi, uchar(v >> 8), hiOver);
        }
        if (!variants.empty() && !loOver)
            candidates.push_back(lo);
        if (!variants.empty() && !hiOver)
            candidates.push_back(hi);
    }
    ChooseAnchors(p, candidates);
}

void PreparePlain(TPattern &p)
{
    p.kind = kPlain;
    p.term = ToAnsi(p.text, p.context);
    if (!p.caseSens)
        p.term = FoldCaseAnsi(p.term, p.context);
    // In bytes of the comparison form: the overlap of the blocks must hold the occurrence
    // and its neighbours, however many bytes its characters take.
    p.L = p.lenBytes = p.minLenBytes = p.term.size();
}

std::unique_ptr<TPattern> PreparePattern(const QString &text, TStreamEncoding encoding, bool caseSens,
                                         const TEncodingContext &context)
{
    const int ansi = context.textPage, legacy = context.legacyPage;
    auto fresh = std::make_unique<TPattern>();
    fresh->text = text;
    fresh->encoding = encoding;
    fresh->caseSens = caseSens;
    fresh->context = context;
    if (CharSizeOfEncoding(encoding) == 2) {
        PrepareUtf16(*fresh);
        return fresh;
    }
    const bool ansiUtf8 = ansi == CpUtf8;
    const bool ansiSingle = PlatformIsSingleByte(ansi);
    const int source = encoding == EncodingAnsi ? ansi : EffectiveCodePageOfEncoding(encoding, context);
    const bool available = encoding == EncodingAnsi || CodePageAvailable(encoding, context);
    const std::array<char16_t, 256> *table = available ? SingleByteTable(source) : nullptr;
    if (ansiUtf8 && source == CpUtf8) {
        PrepareUtf8(*fresh); // decoding valid UTF-8 and encoding it again changes nothing
        const bool plainAscii = std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
        if (encoding == EncodingAnsi && !plainAscii && context.LegacyFormActive()) {
            auto second = std::make_unique<TPattern>();
            second->text = text;
            second->encoding = encoding;
            second->caseSens = caseSens;
            second->context = context;
            if (const std::array<char16_t, 256> *legacyTable = SingleByteTable(legacy))
                PrepareByteSets(*second, *legacyTable, true);
            else
                PrepareEncodedSets(*second, legacy);
            fresh->legacy = std::move(second);
        }
    } else if (table && (ansiUtf8 || ansiSingle)) {
        PrepareByteSets(*fresh, *table, ansiUtf8);
    } else {
        PreparePlain(*fresh);
    }
    return fresh;
}

} // namespace StreamSearchDetail
