#include "documents/MemberStream.h"

#include "documents/ArchiveReader.h"

#include <cstring>

namespace {
// Bytes kept before a block, for the look at a word's neighbour.
constexpr qint64 keepBefore = 16;
constexpr qint64 readSize = 65536;
}

TMemberStream::TMemberStream(TArchiveReader &reader, qint64 size)
    : m_reader(reader), m_size(size >= 0 ? size : reader.Limits().memberBytes)
{
}

qint64 TMemberStream::Fill(qint64 position, qint64 count, bool forBlock)
{
    if (position < m_keptStart)
        return 0;
    if (forBlock) {
        // Drop what lies well before the block: the engine never goes back further. The room
        // for the block and one read more is taken now, so that a look past the block's end
        // (a word's neighbour) appends without moving the block the engine is reading.
        const qint64 drop =
            std::min<qint64>(std::max<qint64>(position - keepBefore - m_keptStart, 0), m_kept.size());
        if (drop > 0) {
            m_kept.remove(0, drop);
            m_keptStart += drop;
        }
        m_kept.reserve(position + count - m_keptStart + 2 * readSize);
    }
    const qint64 want = position + count - m_keptStart;
    while (!m_ended && m_kept.size() < want) {
        const qsizetype at = m_kept.size();
        const qint64 ask = forBlock ? std::max<qint64>(want - at, readSize) : want - at;
        m_kept.resize(at + ask);
        const qint64 n = m_reader.Read(m_kept.data() + at, ask);
        m_kept.resize(at + std::max<qint64>(n, 0));
        if (n <= 0)
            m_ended = true;
    }
    return std::clamp<qint64>(m_kept.size() - (position - m_keptStart), 0, count);
}

qint64 TMemberStream::Read(char *buffer, qint64 count)
{
    const qint64 n = Fill(m_position, count, false);
    if (n > 0)
        std::memcpy(buffer, m_kept.constData() + (m_position - m_keptStart), size_t(n));
    m_position += n;
    return n;
}

qint64 TMemberStream::ReadBlock(qint64 position, qint64 count, char *scratch, const char *&data)
{
    const qint64 n = Fill(position, count, true);
    data = n > 0 ? m_kept.constData() + (position - m_keptStart) : scratch;
    return n;
}
