#include "actions/ListText.h"

#include "support/AtomicFile.h"

QByteArray ListText(const std::vector<ResultEntry> &rows, TListTextKind kind)
{
    qsizetype size = 0;
    for (const ResultEntry &e : rows)
        size += e.nativeName.size() + 1 + (kind == ltPaths ? e.nativeFolder.size() : 0);
    QByteArray text;
    text.reserve(size);
    for (const ResultEntry &e : rows) {
        if (kind == ltPaths)
            text.append(e.nativeFolder);
        text.append(e.nativeName);
        text.append('\n');
    }
    return text;
}

QString ListClipboardText(const std::vector<ResultEntry> &rows, TListTextKind kind)
{
    return QString::fromUtf8(ListText(rows, kind));
}

bool IsRtfFileName(const QByteArray &path) { return path.contains(".rtf"); }

void SaveUserFile(const QByteArray &path, const QByteArray &data) { SaveFileAtomically(path, data); }
