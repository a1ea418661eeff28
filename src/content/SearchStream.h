#pragma once
// The byte sources the content search reads: a file opened read-only (with its read-ahead)
// and bytes in memory.
#include <QByteArray>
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
