/*
 * Small text helpers: picking the n-th field of a separated text, adding a trailing slash to text
 * and byte paths, and the list's ASCII-folded order.
 */
#include "support/Tokens.h"

QString GetToken(const QString &text, QChar separator, int n)
{
    if (n <= 0)
        return QString();
    qsizetype start = 0;
    // Skips n - 1 separators. For GetToken("a,b,c", ',', 2), start lands on index 2 and "b" is
    // returned, while n = 4 runs out of separators and gives an empty text.
    for (int i = 1; i < n; ++i) {
        const qsizetype pos = text.indexOf(separator, start);
        if (pos < 0)
            return QString();
        start = pos + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

QString WithTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QByteArray WithTrailingSlash(const QByteArray &path)
{
    if (path.isEmpty() || path.endsWith('/'))
        return path;
    return path + '/';
}


int CompareTextAsciiFolded(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i];
        char16_t cb = pb[i];
        // Only differing units are folded, and only a-z. So "abc" against "ABD" compares C with D
        // and gives -1, while "_" still sorts after every letter.
        if (ca == cb)
            continue;
        if (ca >= u'a' && ca <= u'z')
            ca -= 32;
        if (cb >= u'a' && cb <= u'z')
            cb -= 32;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}
