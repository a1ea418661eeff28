#include "support/PathText.h"

#include "support/Utf8.h"

namespace {

// Walks the bytes as path text: a byte that starts no valid UTF-8 sequence goes to escaped()
// (it stands for itself, escaped), a valid sequence of n bytes at p to sequence(p, n).
template <class TEscaped, class TSequence>
void WalkPathBytes(QByteArrayView bytes, TEscaped escaped, TSequence sequence)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const int n = Utf8SequenceLength(p + i, size - i);
        if (n == 0) {
            escaped(p[i]);
            ++i;
        } else {
            sequence(p + i, n);
            i += n;
        }
    }
}

} // namespace

QString PathToText(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    WalkPathBytes(
        bytes, [&](unsigned char byte) { text.append(QChar(char16_t(0xDC00 + byte))); },
        [&](const unsigned char *p, int n) {
            if (n == 1)
                text.append(QLatin1Char(char(*p)));
            else
                text.append(QString::fromUtf8(reinterpret_cast<const char *>(p), n));
        });
    return text;
}

QByteArray TextToPath(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype run = 0; // start of the current run of ordinary characters
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!IsEscapedByte(c))
            continue;
        // An escaped byte only counts as such when it is a lone surrogate: a high surrogate
        // before it would make it half of a real character.
        if (i > 0 && text[i - 1].isHighSurrogate())
            continue;
        bytes.append(text.mid(run, i - run).toUtf8());
        bytes.append(char(c - 0xDC00));
        run = i + 1;
    }
    bytes.append(text.mid(run).toUtf8());
    return bytes;
}

void AppendPathCodePoints(QByteArrayView bytes, std::vector<char32_t> &out)
{
    WalkPathBytes(
        bytes, [&](unsigned char byte) { out.push_back(char32_t(0xDC00 + byte)); },
        [&](const unsigned char *p, int n) {
            if (n == 1) {
                out.push_back(*p);
                return;
            }
            char32_t c = p[0] & (0x7F >> n);
            for (int k = 1; k < n; ++k)
                c = (c << 6) | (p[k] & 0x3F);
            out.push_back(c);
        });
}
