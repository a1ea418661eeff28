#pragma once
// File names are bytes. Where a path has to live in a text field (the folder field, a mask,
// a profile, a history list), it is decoded so that no byte is lost: valid UTF-8 becomes its
// characters, and every byte that is not part of valid UTF-8 becomes the lone surrogate
// U+DC80 + byte. Encoding the text again gives back exactly the bytes it came from, and a
// mask character made from such a byte matches only that byte.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

QString PathToText(QByteArrayView bytes);
QByteArray TextToPath(QStringView text);

// True for a character PathToText made from a byte that was not UTF-8.
constexpr bool IsEscapedByte(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// The characters (code points) of PathToText(bytes), a surrogate pair taken as one, appended
// to out without building the text: for matching names against masks in the walk.
void AppendPathCodePoints(QByteArrayView bytes, std::vector<char32_t> &out);
