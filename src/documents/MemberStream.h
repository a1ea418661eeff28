#pragma once
// The data of an archive member as a search stream. A member can only be read forwards, once;
// the stream engine reads its blocks forwards with a small overlap and looks at a byte or two
// beside a block, so the stream keeps the bytes from a little before the last block asked for
// and reads on as the engine moves. A position before what it kept reads as the end.
#include "content/StreamSearch.h"

#include <QByteArray>

class TArchiveReader;

class TMemberStream : public TSearchStream {
public:
    // size: the member's size when the archive tells it, else -1 (the stream then claims the
    // member limit and ends where the data ends).
    TMemberStream(TArchiveReader &reader, qint64 size);

    qint64 Size() override { return m_size; }
    void Seek(qint64 position) override { m_position = position; }
    qint64 Read(char *buffer, qint64 count) override;
    qint64 ReadBlock(qint64 position, qint64 count, char *scratch, const char *&data) override;

private:
    // Makes the bytes [position, position + count) present as far as the data goes; the
    // number present from position. Only a block read (forBlock) drops old bytes.
    qint64 Fill(qint64 position, qint64 count, bool forBlock);

    TArchiveReader &m_reader;
    qint64 m_size;
    qint64 m_position = 0;
    QByteArray m_kept;    // bytes of the member from m_keptStart
    qint64 m_keptStart = 0;
    bool m_ended = false;
};
