/*
 * Shortens a text for a message box: BoxText walks its lines at each newline, AppendLine copies
 * each one whole or as head, ellipsis and tail, and after kBoxLines lines a lone ellipsis closes
 * the text. BackOffPair keeps every cut off a surrogate pair.
 */
#include "support/BoxText.h"

namespace {

// Moves a cut off the middle of a surrogate pair.
qsizetype BackOffPair(const QString &text, qsizetype at)
{
    if (at > 0 && at < text.size() && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate())
        return at - 1;
    return at;
}

void AppendLine(QString &out, const QString &text, qsizetype begin, qsizetype end)
{
    const qsizetype size = end - begin;
    if (size <= kBoxLineChars) {
        out += QStringView(text).sliced(begin, size);
        return;
    }
    // With 160 characters a side keeps 79, so a 300-character line becomes 79 + 1 + 79 = 159
    // characters.
    const qsizetype keep = (kBoxLineChars - 1) / 2;
    const qsizetype headEnd = BackOffPair(text, begin + keep);
    qsizetype tailBegin = BackOffPair(text, end - keep);
    if (tailBegin < end && text.at(tailBegin).isLowSurrogate())
        ++tailBegin;
    out += QStringView(text).sliced(begin, headEnd - begin);
    out += QChar(kBoxEllipsis);
    out += QStringView(text).sliced(tailBegin, end - tailBegin);
}

} // namespace

QString BoxText(const QString &text)
{
    QString out;
    out.reserve(qMin(text.size(), (kBoxLineChars + 1) * (kBoxLines + 1)));
    qsizetype begin = 0, lines = 0;
    // Runs up to size so a trailing newline adds an empty last line.
    while (begin <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), begin);
        if (end < 0)
            end = text.size();
        if (lines == kBoxLines) {
            out += QChar(kBoxEllipsis);
            break;
        }
        if (lines > 0)
            out += QLatin1Char('\n');
        AppendLine(out, text, begin, end);
        ++lines;
        begin = end + 1;
    }
    return out;
}
