#pragma once
// Counting lines without looking at them one by one: the found lines number a file's lines,
// and between two found lines nothing but the count is needed.
#include <QtGlobal>
#include <cstddef>

// The line ends in data[0, n): every CR, and every LF that does not follow a CR (a CR LF pair
// ends one line). afterCr: the byte before data[0] was a CR, so a LF at data[0] ends nothing.
qint64 CountLineEnds(const char *data, size_t n, bool afterCr);
