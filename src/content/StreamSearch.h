#pragma once
// TStreamSearch: finds a text in a file or any seekable byte stream without loading it
// whole. The stream is read in blocks of 65536 bytes that overlap by one character more
// than the search text (a text too long for that gets blocks of twice its length); the
// result is the byte offset of the occurrence, or -1.
//
// "ANSI" with a legacy page (platform/CodePages.h) searches two forms of the text in the
// same blocks: its UTF-8 bytes and its bytes in the legacy page, each folded by its own
// page's rules. FoundLength is the length of the form found.
#include "content/Encodings.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// A seekable byte source: its size, positioning and reading. Read returns the bytes read;
// fewer than asked (or a negative value for a failed read) is the end of the data.
// Seek and Read may throw to report an error.
class TSearchStream {
public:
    virtual ~TSearchStream() = default;
    virtual qint64 Size() = 0;
    virtual void Seek(qint64 position) = 0;
    virtual qint64 Read(char *buffer, qint64 count) = 0;
    // The same bytes as Seek(position) and Read(scratch, count), handed out as a pointer:
    // into scratch, or into a buffer of the stream's own that stays valid until the next
    // call of ReadBlock. The engine reads its blocks this way, so a stream that reads ahead
    // needs no extra copy.
    virtual qint64 ReadBlock(qint64 position, qint64 count, char *scratch, const char *&data)
    {
        Seek(position);
        data = scratch;
        return Read(scratch, count);
    }
};

// A file opened read-only. Only regular files (or links to them) are opened: a named pipe
// would block the open or the read, a device may never end; they are refused with an error.
class TFileStream : public TSearchStream {
public:
    // How much one read of the blocks asks for when the blocks move towards the end: the
    // engine's blocks of a large file then cost a quarter of the system calls.
    static constexpr qint64 ReadAheadSize = 262144;

    TFileStream() = default;
    // Throws EZolvError with a German message when the file cannot be opened.
    explicit TFileStream(const QByteArray &nativePath);
    ~TFileStream() override;
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    // Closes the current file and opens the one named by path, relative to the open folder
    // dirFd (AT_FDCWD for a path of its own); folder is only the prefix for the message.
    // Throws EZolvError with a German message when it cannot be opened; then it is closed.
    void Open(int dirFd, const char *path, const QByteArray &folder);
    void Close();

    qint64 Size() override;
    void Seek(qint64 position) override { m_position = position; }
    qint64 Read(char *buffer, qint64 count) override;
    qint64 ReadBlock(qint64 position, qint64 count, char *scratch, const char *&data) override;

private:
    qint64 ReadAt(char *buffer, qint64 position, qint64 count);

    int m_fd = -1;
    qint64 m_position = 0;
    qint64 m_size = 0;        // the size last taken
    bool m_sizeFresh = false; // taken at the open and not yet handed out
    // Bytes read ahead for ReadBlock: m_aheadLength bytes of the file from m_aheadStart;
    // m_aheadEnded when the read stopped before ReadAheadSize (the end of the data).
    std::unique_ptr<char[]> m_ahead;
    qint64 m_aheadStart = 0;
    qint64 m_aheadLength = -1; // nothing read ahead
    bool m_aheadEnded = false;
};

// A stream over bytes in memory (the bytes must outlive the stream).
class TMemoryStream : public TSearchStream {
public:
    explicit TMemoryStream(const QByteArray &bytes) : m_bytes(bytes) {}
    qint64 Size() override { return m_bytes.size(); }
    void Seek(qint64 position) override { m_position = position; }
    qint64 Read(char *buffer, qint64 count) override;

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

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
    std::unique_ptr<StreamSearchDetail::TPattern> m_pattern; // prepared search text, reused
};
