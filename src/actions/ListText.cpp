#include "actions/ListText.h"

#include "support/AtomicFile.h"

namespace {

// One row a line, the folder before the name for ltPaths; the same for the bytes of a file
// and for the decoded text of the clipboard.
template <class TText, class TLineEnd>
TText JoinRows(TRowsView rows, TListTextKind kind, TText ResultEntry::*folder,
               TText ResultEntry::*name, TLineEnd lineEnd)
{
    qsizetype size = 0;
    for (const ResultEntry &e : rows)
        size += (e.*name).size() + 1 + (kind == ltPaths ? (e.*folder).size() : 0);
    TText text;
    text.reserve(size);
    for (const ResultEntry &e : rows) {
        if (kind == ltPaths)
            text.append(e.*folder);
        text.append(e.*name);
        text.append(lineEnd);
    }
    return text;
}

} // namespace

QByteArray ListText(TRowsView rows, TListTextKind kind)
{
    return JoinRows(rows, kind, &ResultEntry::nativeFolder, &ResultEntry::nativeName, '\n');
}

QString ListClipboardText(TRowsView rows, TListTextKind kind)
{
    // The rows' texts are decoded already: copied as they are, without a detour through bytes.
    return JoinRows(rows, kind, &ResultEntry::folder, &ResultEntry::caption, QLatin1Char('\n'));
}

bool IsRtfFileName(const QByteArray &path) { return path.contains(".rtf"); }

void SaveUserFile(const QByteArray &path, const QByteArray &data) { SaveFileAtomically(path, data); }
