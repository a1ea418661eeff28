#pragma once
// TStreamSearch: finds a text in a file or any seekable byte stream without loading it
// whole. The stream is read in blocks of 65536 bytes that overlap by one character more
// than the search text (a text too long for that gets blocks of twice its length); the
// result is the byte offset of the occurrence, or -1.
//
// "ANSI" with a legacy page (platform/EncodingContext.h) searches two forms of the text in the
// same blocks: its UTF-8 bytes and its bytes in the legacy page, each folded by its own
// page's rules. FoundLength is the length of the form found.
#include "content/Encodings.h"
#include "content/SearchStream.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

enum TStreamSearchOption : unsigned char {
    ssoCaseSens = 0x01,   // letter case must match exactly
    ssoWholeWords = 0x02, // no word character may touch the occurrence
    ssoBackward = 0x04,   // search from the start offset towards the start of the stream
};
using TStreamSearchOptions = unsigned char;

// Progress and cancel hook: the handler clears continueSearching to stop the search.
using TStreamSearchProgress =
    std::function<void(qint64 currentPos, qint64 maximalPos, bool &continueSearching)>;

namespace StreamSearchDetail {
struct TPattern;
}

class TStreamSearch {
public:
    static constexpr qint64 BlockSize = 65536;

    TStreamSearch();
    ~TStreamSearch();
    TStreamSearch(const TStreamSearch &) = delete;
    TStreamSearch &operator=(const TStreamSearch &) = delete;

    TStreamSearchProgress OnProgress;

    // The pages "ANSI", OEM and Mac stand for in the searches that follow; the locale's until
    // set. Each engine holds its own copy, so engines on several threads share nothing.
    void SetEncodingContext(const TEncodingContext &context) { m_encodings = context; }
    const TEncodingContext &EncodingContext() const { return m_encodings; }

    QString FileName() const;
    // Opens the file (owned until the next source is set); an empty name only releases an
    // owned file. Throws EZolvError when the file cannot be opened; then there is no source.
    void SetFileName(const QString &fileName);
    // The same with the exact bytes of a path.
    void SetNativeFileName(const QByteArray &nativePath);
    // The same for the entry name of a listed folder: folder is its path ending with "/",
    // dirFd the folder opened for listing (the name is opened relative to it, which spares
    // the system a walk along the whole path for each file).
    void SetFileAt(const QByteArray &folder, int dirFd, QByteArrayView name);
    TSearchStream *Stream() const { return FStream; }
    // Borrows the stream (never releases it).
    void SetStream(TSearchStream *stream);

    bool FindFirst(const QString &text, qint64 startPos, TStreamEncoding encoding, TStreamSearchOptions options);
    bool FindNext(bool findPrevious);
    void SaveOptions();
    void RestoreOptions();

    const QString &SavedText() const { return FSavedText; }
    TStreamEncoding SavedEncoding() const { return FSavedEncoding; }
    TStreamSearchOptions SavedOptions() const { return FSavedOptions; }
    qint64 FoundStart() const { return FFoundStart; }
    qint64 FoundLength() const { return FFoundLength; }

private:
    bool PrepareSearch(TStreamEncoding encoding);
    qint64 SearchStream(const QString &text, TStreamEncoding encoding, TStreamSearchOptions options, qint64 start);
    const StreamSearchDetail::TPattern &PatternFor(const QString &text, TStreamEncoding encoding, bool caseSens);
    // Candidates start from firstStart up to lastStart (and where the text fits).
    qint64 SearchInBlock(const StreamSearchDetail::TPattern &pattern, qint64 blockStart, qint64 n, bool forward,
                         bool wholeWords, qint64 lastStart, qint64 firstStart = 0);
    bool Utf16MatchesAt(const StreamSearchDetail::TPattern &pattern, qint64 p) const;
    static bool OnePassUsable(const StreamSearchDetail::TPattern &pattern);
    qint64 SearchTwoFormsForward(const StreamSearchDetail::TPattern &pattern, qint64 blockStart, qint64 n,
                                 bool wholeWords, qint64 lastStart, qint64 &length);
    qint64 SearchInBlockPlain(const StreamSearchDetail::TPattern &pattern, qint64 blockStart, qint64 n,
                              bool forward, bool wholeWords);
    qint64 BlockSizeFor(qint64 overlapBytes) const;
    void EnsureRoom(qint64 blockSize);
    bool StreamUnitIsDelimiter(const StreamSearchDetail::TPattern &pattern, qint64 offset);
    void ReleaseStream();
    void ClearSavedSearch();

    TEncodingContext m_encodings = TEncodingContext::FromLocale();
    TSearchStream *FStream = nullptr;
    bool FStreamOwner = false;
    // The file's path as folder and name; both kept as bytes, since most files tested in a
    // run are never asked for their name.
    QByteArray FFolder;
    QByteArray FName;
    std::unique_ptr<TFileStream> m_file; // reopened for each file
    qint64 FStreamSize = 0;
    qint64 FFoundStart = -1;
    qint64 FFoundLength = 0;
    qint64 FSavStart = -1;
    qint64 FSavLen = 0;
    TStreamEncoding FSavEnc = 0;
    QString FSavText;
    TStreamSearchOptions FSavOpt = 0;
    int FCharSize = 1;
    QString FSavedText;
    TStreamEncoding FSavedEncoding = 0;
    TStreamSearchOptions FSavedOptions = 0;

    std::unique_ptr<char[]> m_buffer;   // room for the block
    const char *m_block = nullptr;      // the current block: in m_buffer or the stream's own
    std::unique_ptr<char[]> m_scratch;  // folded copy of a block or a region
    qint64 m_room = 0;                  // bytes m_buffer holds (m_scratch 16 more)
    qint64 m_foundBytes = 0;            // length of the occurrence the last search found
    qint64 m_matchBytes = 0;            // length of the occurrence the last block search found
    std::unique_ptr<StreamSearchDetail::TPattern> m_pattern; // prepared search text, reused
};
