/*
 * Both functions look at no more than kDetectionBlock leading bytes. DetectEncoding checks the
 * byte-order marks first, then counts zero bytes at even and odd offsets to spot UTF-16 without a
 * mark. LooksBinary calls it so that the zeros of UTF-16 text are not taken as binary.
 */
#include "content/EncodingDetection.h"

TDetectedEncoding DetectEncoding(QByteArrayView firstBytes)
{
    const QByteArrayView b = firstBytes.first(std::min(firstBytes.size(), kDetectionBlock));
    auto startsWith = [&](std::initializer_list<unsigned char> mark) {
        if (b.size() < qsizetype(mark.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char m : mark)
            if (uchar(b[i++]) != m)
                return false;
        return true;
    };
    if (startsWith({0xFF, 0xFE}))
        return {EncodingUtf16LE, 2};
    if (startsWith({0xFE, 0xFF}))
        return {EncodingUtf16BE, 2};
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return {EncodingAnsi, 3};
    const qsizetype pairs = b.size() / 2;
    // Fewer than two bytes give no pair to count, so such a start is read as ANSI.
    if (pairs == 0)
        return {};
    qsizetype zeroEven = 0, zeroOdd = 0;
    // A trailing odd byte is never counted.
    for (qsizetype i = 0; i + 1 < b.size(); i += 2) {
        zeroEven += b[i] == 0;
        zeroOdd += b[i + 1] == 0;
    }
    // One half at least 40 % zeros, the other at most a tenth of that.
    auto tells = [pairs](qsizetype full, qsizetype empty) { return full * 5 >= pairs * 2 && empty * 10 <= full; };
    // Example for 100 bytes (50 pairs): little-endian needs at least 20 zeros at odd offsets (20 *
    // 5 >= 50 * 2), and with exactly 20 at most 2 at even ones (2 * 10 <= 20).
    if (tells(zeroOdd, zeroEven))
        return {EncodingUtf16LE, 0};
    if (tells(zeroEven, zeroOdd))
        return {EncodingUtf16BE, 0};
    return {};
}

bool LooksBinary(QByteArrayView firstBytes)
{
    const QByteArrayView b = firstBytes.first(std::min(firstBytes.size(), kDetectionBlock));
    if (!b.contains('\0'))
        return false;
    const TStreamEncoding e = DetectEncoding(b).encoding;
    return e != EncodingUtf16LE && e != EncodingUtf16BE;
}
