// The engine's driver: the blocks of the stream, the prepared text and its scans, forward and
// backward, FindFirst and FindNext. The text is prepared in SearchPattern.cpp, the candidate
// scans are in VectorScan.cpp, the byte sources in SearchStream.cpp.
#include "content/StreamSearch.h"

#include "content/SearchPattern.h"
#include "content/VectorScan.h"
#include "platform/CodePages.h"
#include "support/Errors.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <vector>

using namespace StreamSearchDetail;

// ---------------------------------------------------------------------------------------
// TStreamSearch

TStreamSearch::TStreamSearch()
    : m_buffer(new char[BlockSize]), m_scratch(new char[BlockSize + 16]), m_room(BlockSize)
{
}

TStreamSearch::~TStreamSearch() { ReleaseStream(); }

void TStreamSearch::ReleaseStream()
{
    if (FStreamOwner && m_file)
        m_file->Close(); // kept for the next file, with its read-ahead buffer
    if (FStreamOwner)
        FStream = nullptr;
    FStreamOwner = false;
}

void TStreamSearch::ClearSavedSearch()
{
    FSavedText.clear();
    FSavedEncoding = 0;
    FSavedOptions = 0;
}

QString TStreamSearch::FileName() const
{
    return FFolder.isEmpty() && FName.isEmpty() ? QString() : QFile::decodeName(FFolder + FName);
}

void TStreamSearch::SetFileName(const QString &fileName)
{
    if (fileName.isEmpty()) {
        ReleaseStream();
        return;
    }
    SetNativeFileName(QFile::encodeName(fileName));
}

void TStreamSearch::SetNativeFileName(const QByteArray &nativePath)
{
    ReleaseStream();
    if (nativePath.isEmpty())
        return;
    SetFileAt(QByteArray(), AT_FDCWD, nativePath);
}

void TStreamSearch::SetFileAt(const QByteArray &folder, int dirFd, QByteArrayView name)
{
    ReleaseStream();
    ClearSavedSearch();
    if (FStream && !FStreamOwner)
        FStream = nullptr; // a borrowed stream is replaced by the file
    FFolder = folder; // shared with the caller's folder, not copied
    // Kept in the same buffer from file to file: the resize keeps its room, and the copy
    // ends with the terminating zero the system call needs.
    FName.resize(name.size());
    if (!name.isEmpty())
        std::memcpy(FName.data(), name.data(), size_t(name.size()));
    if (!m_file)
        m_file = std::make_unique<TFileStream>();
    m_file->Open(dirFd, FName.constData(), FFolder); // throws: then there is no source
    FStream = m_file.get();
    FStreamOwner = true;
}

void TStreamSearch::SetStream(TSearchStream *stream)
{
    ReleaseStream();
    ClearSavedSearch();
    FFolder.clear();
    FName.clear();
    FStream = stream;
    FStreamOwner = false;
}

bool TStreamSearch::PrepareSearch(TStreamEncoding encoding)
{
    FStreamSize = FStream ? FStream->Size() : 0;
    FCharSize = CharSizeOfEncoding(encoding);
    return FStreamSize >= FCharSize;
}

const TPattern &TStreamSearch::PatternFor(const QString &text, TStreamEncoding encoding, bool caseSens)
{
    const TPattern *p = m_pattern.get();
    if (p && p->text == text && p->encoding == encoding && p->caseSens == caseSens && p->context == m_encodings)
        return *p;
    m_pattern = PreparePattern(text, encoding, caseSens, m_encodings);
    return *m_pattern;
}

bool TStreamSearch::StreamUnitIsDelimiter(const TPattern &pat, qint64 offset)
{
    // A neighbour outside the current block, judged by its value in the stream.
    if (offset < 0 || offset + pat.charSize > FStreamSize)
        return true;
    unsigned char b[2] = {0, 0};
    FStream->Seek(offset);
    if (FStream->Read(reinterpret_cast<char *>(b), pat.charSize) < pat.charSize)
        return true; // the data ends there
    switch (pat.kind) {
    case kUtf16: return IsWordDelimiter(pat.bigEndian ? (unsigned(b[0]) << 8 | b[1]) : (unsigned(b[1]) << 8 | b[0]));
    case kByteSets: return pat.byteDelimiter[b[0]];
    case kPlain: {
        const QByteArray a = ToAnsi(
            DecodeBlock(QByteArrayView(reinterpret_cast<const char *>(b), 1), pat.encoding, pat.context), pat.context);
        return a.isEmpty() || IsWordDelimiter(uchar(a[0]));
    }
    default: return IsWordDelimiter(b[0]);
    }
}

qint64 TStreamSearch::SearchInBlock(const TPattern &pat, qint64 blockStart, qint64 n, bool forward, bool wholeWords,
                                   qint64 lastStart, qint64 firstStart)
{
    const unsigned char *buf = reinterpret_cast<const unsigned char *>(m_block);
    const qint64 minLen = pat.minLenBytes;
    if (minLen == 0 || n < minLen)
        return -1;
    const qsizetype lastPos = qsizetype(std::min(n - minLen, lastStart));
    if (lastPos < 0)
        return -1;
    const int c = pat.charSize;

    auto unitAt = [&](qint64 pos) -> unsigned {
        if (c == 1)
            return buf[pos];
        return pat.bigEndian ? (unsigned(buf[pos]) << 8 | buf[pos + 1]) : (unsigned(buf[pos + 1]) << 8 | buf[pos]);
    };
    auto isDelimiter = [&](unsigned unit) {
        return pat.kind == kByteSets ? pat.byteDelimiter[unit] : IsWordDelimiter(unit);
    };

    qint64 length = 0; // of the occurrence at the place just matched
    auto matches = [&](qsizetype p) -> bool {
        length = pat.lenBytes;
        switch (pat.kind) {
        case kRaw: return p + pat.lenBytes <= n && std::memcmp(buf + p, pat.term.constData(), size_t(pat.lenBytes)) == 0;
        case kUtf8Fold: return (length = MatchFolded(pat, buf + p, qsizetype(n) - p)) >= 0;
        case kByteSets:
            for (qint64 k = 0; k < pat.lenBytes; ++k)
                if (!InSet(pat.sets[size_t(k)], buf[p + k]))
                    return false;
            return true;
        case kUtf16: return p % 2 == 0 && Utf16MatchesAt(pat, p);
        case kPlain: return false;
        }
        return false;
    };
    auto wordOk = [&](qsizetype p) -> bool {
        if (!wholeWords)
            return true;
        const bool before = p >= c ? isDelimiter(unitAt(p - c)) : StreamUnitIsDelimiter(pat, blockStart + p - c);
        if (!before)
            return false;
        return p + length + c <= n ? isDelimiter(unitAt(p + length)) : StreamUnitIsDelimiter(pat, blockStart + p + length);
    };

    qint64 found = -1;
    auto consider = [&](qsizetype p) -> bool { // true: stop the scan
        if (!matches(p) || !wordOk(p))
            return false;
        found = p;
        m_matchBytes = length;
        return forward;
    };

    if (pat.anchored) {
        qsizetype p = qsizetype(firstStart);
        while ((p = NextCandidate(pat, buf, p, lastPos)) >= 0) {
            if (consider(p))
                break;
            ++p;
        }
    } else {
        for (qsizetype p = qsizetype(firstStart); p <= lastPos; ++p)
            if (consider(p))
                break;
    }
    return found;
}

bool TStreamSearch::Utf16MatchesAt(const TPattern &pat, qint64 p) const
{
    const unsigned char *buf = reinterpret_cast<const unsigned char *>(m_block);
    auto unitAt = [&](qint64 k) -> char16_t {
        const qint64 pos = p + 2 * k;
        return char16_t(pat.bigEndian ? (unsigned(buf[pos]) << 8 | buf[pos + 1]) : (unsigned(buf[pos + 1]) << 8 | buf[pos]));
    };
    for (qint64 k = 0; k < pat.L; ++k) {
        const char16_t u = unitAt(k);
        if (pat.caseSens) {
            if (u != pat.units[size_t(k)])
                return false;
            continue;
        }
        if (QChar::isHighSurrogate(u) && k + 1 < pat.L && QChar::isLowSurrogate(unitAt(k + 1))) {
            // A pair is folded as the one character it is.
            const char32_t f = FoldCase(QChar::surrogateToUcs4(u, unitAt(k + 1)));
            if (QChar::highSurrogate(f) != pat.units[size_t(k)] || QChar::lowSurrogate(f) != pat.units[size_t(k + 1)])
                return false;
            ++k;
            continue;
        }
        if (FoldCaseUnit(u) != pat.units[size_t(k)])
            return false;
    }
    return true;
}

qint64 TStreamSearch::SearchInBlockPlain(const TPattern &pat, qint64 blockStart, qint64 n, bool forward,
                                         bool wholeWords)
{
    // The block decoded and encoded into ANSI; an index in it is taken as a byte offset.
    const QByteArray asRead =
        ToAnsi(DecodeBlock(QByteArrayView(m_block, qsizetype(n)), pat.encoding, pat.context), pat.context);
    const QByteArray block = pat.caseSens ? asRead : FoldCaseAnsi(asRead, pat.context);
    const qsizetype len = pat.term.size();
    if (block.isEmpty() || len == 0 || block.size() < len)
        return -1;
    const qsizetype lastPos = block.size() - len;
    auto delimiterAt = [&](qsizetype i) -> bool {
        if (i >= 0 && i < asRead.size())
            return IsWordDelimiter(uchar(asRead[i]));
        // Outside the block the index is taken as a byte offset, as for the positions.
        return StreamUnitIsDelimiter(pat, blockStart + i);
    };
    qint64 found = -1;
    for (qsizetype k = 0; k <= lastPos; ++k) {
        const qsizetype p = forward ? k : lastPos - k;
        if (std::memcmp(block.constData() + p, pat.term.constData(), size_t(len)) != 0)
            continue;
        if (wholeWords && !(delimiterAt(p - 1) && delimiterAt(p + len)))
            continue;
        found = p;
        break;
    }
    return found;
}

bool TStreamSearch::OnePassUsable(const TPattern &pat)
{
#if defined(__SSE2__)
    return pat.legacy && pat.anchored && pat.legacy->anchored && SingleValued(pat) && SingleValued(*pat.legacy) &&
           pat.a1.count > 0 && pat.legacy->a1.count > 0;
#else
    (void)pat;
    return false;
#endif
}

qint64 TStreamSearch::SearchTwoFormsForward(const TPattern &pat, qint64 blockStart, qint64 n, bool wholeWords,
                                            qint64 lastStart, qint64 &length)
{
    // One scan finds the places where the anchors of either form fit; each such place is
    // then tested for the UTF-8 form first and the legacy form second.
    const TPattern &legacy = *pat.legacy;
    const unsigned char *buf = reinterpret_cast<const unsigned char *>(m_block);
    const qint64 lastA = std::min(n - pat.minLenBytes, lastStart);
    const qint64 lastB = std::min(n - legacy.minLenBytes, lastStart);
    const qint64 common = std::min(lastA, lastB);
    qsizetype p = 0;
    while (common >= 0) {
        const qsizetype q = NextCandidateOfEither(pat, legacy, buf, p, qsizetype(common));
        if (q < 0)
            break;
        // The length of the form's occurrence at q, or -1. Without the word test (the
        // content test never asks for it) a place is compared right here; with it, the block
        // search judges the one place.
        auto matchAt = [&](const TPattern &form) -> qint64 {
            if (!wholeWords) {
                switch (form.kind) {
                case kRaw:
                    return q + form.lenBytes <= n && std::memcmp(buf + q, form.term.constData(), size_t(form.lenBytes)) == 0
                               ? form.lenBytes
                               : -1;
                case kUtf8Fold: return MatchFolded(form, buf + q, qsizetype(n) - q);
                case kByteSets:
                    for (qint64 k = 0; k < form.lenBytes; ++k)
                        if (!InSet(form.sets[size_t(k)], buf[q + k]))
                            return -1;
                    return form.lenBytes;
                default: break;
                }
            }
            return SearchInBlock(form, blockStart, n, true, wholeWords, q, q) >= 0 ? m_matchBytes : -1;
        };
        for (const TPattern *form : {&pat, &legacy}) {
            const qint64 found = matchAt(*form);
            if (found >= 0) {
                length = found;
                return q;
            }
        }
        p = q + 1;
    }
    // The few starts at which only the shorter form fits, at the end of the last block.
    const qint64 from = std::max<qint64>(common + 1, 0);
    const qint64 i = SearchInBlock(pat, blockStart, n, true, wholeWords, lastA, from);
    const qint64 iLength = m_matchBytes;
    const qint64 j = SearchInBlock(legacy, blockStart, n, true, wholeWords, lastB, from);
    if (i >= 0 && (j < 0 || i <= j)) {
        length = iLength;
        return i;
    }
    if (j >= 0)
        length = m_matchBytes;
    return j;
}

qint64 TStreamSearch::BlockSizeFor(qint64 overlapBytes) const
{
    // A text too long for the fixed block gets blocks of twice its overlap, so that each
    // block moves on by at least the overlap and the text is found wherever it stands.
    if (2 * overlapBytes <= BlockSize)
        return BlockSize;
    return ((2 * overlapBytes + 4095) / 4096) * 4096; // a multiple of both character sizes
}

void TStreamSearch::EnsureRoom(qint64 blockSize)
{
    if (blockSize <= m_room)
        return;
    m_buffer.reset(new char[size_t(blockSize)]);
    m_scratch.reset(new char[size_t(blockSize) + 16]);
    m_room = blockSize;
}

qint64 TStreamSearch::SearchStream(const QString &text, TStreamEncoding encoding, TStreamSearchOptions options,
                                   qint64 start)
{
    m_foundBytes = 0;
    if (text.isEmpty())
        return -1;
    if (!PrepareSearch(encoding))
        return -1;
    const TPattern &pat = PatternFor(text, encoding, options & ssoCaseSens);
    const qint64 c = FCharSize;
    const bool forward = !(options & ssoBackward);
    const bool wholeWords = options & ssoWholeWords;
    // The overlap in characters of the source: every occurrence of either form lies whole
    // in some block together with its neighbours.
    const qint64 L = pat.OverlapBytes() / c;
    const qint64 blockSize = BlockSizeFor((L + 1) * c);
    EnsureRoom(blockSize);
    auto alignDown = [c](qint64 x) { return (x / c) * c; };

    const qint64 maxPos = std::max<qint64>(alignDown(FStreamSize) - c, 0);
    qint64 cur = alignDown(start);
    if (cur > maxPos) {
        if (forward)
            return -1;
        cur = maxPos;
    }
    if (cur < 0) {
        if (!forward)
            return -1;
        cur = 0;
    }
    auto progress = [&]() {
        if (!OnProgress)
            return true;
        bool go = true;
        OnProgress(cur, FStreamSize, go);
        return go;
    };
    if (!progress())
        return -1;

    for (;;) {
        qint64 blockStart, blockLen;
        if (forward) {
            blockStart = cur;
            blockLen = blockSize;
        } else {
            blockStart = std::max<qint64>(cur - (blockSize - c), 0);
            blockLen = std::min<qint64>(cur - blockStart + c, blockSize);
        }
        qint64 n;
        try {
            n = FStream->ReadBlock(blockStart, blockLen, m_buffer.get(), m_block);
        } catch (...) {
            throw EZolvError(QStringLiteral("Read error at offset %1").arg(blockStart));
        }
        if (n < 0)
            n = 0;
        const bool last = n < blockSize;

        qint64 i = -1;
        try {
            // Forwards, a block that is not the last leaves the starts at which the longer
            // form does not fit to the next block, for both forms: an occurrence of the
            // shorter one there must not win over one of the longer form before it.
            const qint64 lastStart = forward && !last ? n - pat.OverlapBytes() : LLONG_MAX;
            m_matchBytes = pat.lenBytes;
            if (!(pat.legacy && forward && OnePassUsable(pat)))
                i = pat.kind == kPlain ? SearchInBlockPlain(pat, blockStart, n, forward, wholeWords)
                                       : SearchInBlock(pat, blockStart, n, forward, wholeWords, lastStart);
            qint64 length = m_matchBytes;
            if (pat.legacy && forward && OnePassUsable(pat)) {
                i = SearchTwoFormsForward(pat, blockStart, n, wholeWords, lastStart, length);
            } else if (pat.legacy) {
                // The same block for the legacy form; the occurrence that starts first
                // (last, backwards) wins, the UTF-8 one where both start at one place.
                const qint64 j = SearchInBlock(*pat.legacy, blockStart, n, forward, wholeWords, lastStart);
                if (j >= 0 && (i < 0 || (forward ? j < i : j > i))) {
                    i = j;
                    length = m_matchBytes;
                }
            }
            m_foundBytes = i >= 0 ? length : 0;
        } catch (...) {
            throw EZolvError(QStringLiteral("Read error at offset %1").arg(blockStart));
        }
        if (i >= 0)
            return blockStart + i;
        if (!progress())
            return -1;
        if (forward)
            cur = cur + blockSize - (L + 1) * c;
        else
            cur = cur - blockLen + (L + 1) * c;
        cur = alignDown(cur);
        if (cur < 0 || cur > maxPos || last)
            return -1;
    }
}

bool TStreamSearch::FindFirst(const QString &text, qint64 startPos, TStreamEncoding encoding,
                              TStreamSearchOptions options)
{
    ClearSavedSearch();
    FSavedText = text;
    FSavedEncoding = encoding;
    FSavedOptions = options;
    if ((options & ssoBackward) && startPos == 0)
        startPos = LLONG_MAX;
    FFoundStart = SearchStream(text, encoding, options, startPos);
    FFoundLength = FFoundStart >= 0 ? m_foundBytes : 0;
    return FFoundStart >= 0;
}

bool TStreamSearch::FindNext(bool findPrevious)
{
    const qint64 c = CharSizeOfEncoding(FSavedEncoding);
    // The length of the last occurrence in characters of the source (for ANSI UTF-8 in
    // bytes, in the form that was found); after a failed search that of the text.
    qint64 L = 0;
    if (FFoundStart >= 0 && FFoundLength > 0)
        L = FFoundLength / c;
    else if (!FSavedText.isEmpty())
        L = PatternFor(FSavedText, FSavedEncoding, FSavedOptions & ssoCaseSens).L;
    const bool backward = bool(FSavedOptions & ssoBackward) != findPrevious;
    const qint64 start = backward ? FFoundStart + (L - 2) * c : FFoundStart + c;
    TStreamSearchOptions options = FSavedOptions;
    if (findPrevious)
        options ^= ssoBackward;
    FFoundStart = SearchStream(FSavedText, FSavedEncoding, options, start);
    FFoundLength = FFoundStart >= 0 ? m_foundBytes : 0;
    return FFoundStart >= 0;
}

void TStreamSearch::SaveOptions()
{
    FSavStart = FFoundStart;
    FSavLen = FFoundLength;
    FSavEnc = FSavedEncoding;
    FSavText = FSavedText;
    FSavOpt = FSavedOptions;
}

void TStreamSearch::RestoreOptions()
{
    if (FSavText.isEmpty())
        return;
    FFoundStart = FSavStart;
    FFoundLength = FSavLen;
    FSavedEncoding = FSavEnc;
    FSavedText = FSavText;
    FSavedOptions = FSavOpt;
    PrepareSearch(FSavedEncoding);
}
