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
    // The rows' texts are decoded already: copied as they are, without a detour through bytes.
    qsizetype size = 0;
    for (const ResultEntry &e : rows)
        size += e.caption.size() + 1 + (kind == ltPaths ? e.folder.size() : 0);
    QString text;
    text.reserve(size);
    for (const ResultEntry &e : rows) {
        if (kind == ltPaths)
            text.append(e.folder);
        text.append(e.caption);
        text.append(QLatin1Char('\n'));
    }
    return text;
}

bool IsRtfFileName(const QByteArray &path) { return path.contains(".rtf"); }

void SaveUserFile(const QByteArray &path, const QByteArray &data) { SaveFileAtomically(path, data); }
