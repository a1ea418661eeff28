#include "content/ContentTest.h"

#include "platform/DirListing.h"
#include "support/Errors.h"
#include "support/Log.h"

#include <QFile>

#include <sys/stat.h>

TStreamEncoding EncodingOfItemIndex(int itemIndex)
{
    switch (itemIndex) {
    case 0: return EncodingAnsi;
    case 1: return EncodingOem;
    case 2: return EncodingMac;
    case 3: return EncodingUtf16LE;
    case 4: return EncodingUtf16BE;
    default: return EncodingAnsi;
    }
}

namespace {

bool Search(TStreamSearch &searchComp, const QString &text, bool ignoreCase, int encodingItemIndex)
{
    const TStreamSearchOptions options = ignoreCase ? 0 : ssoCaseSens;
    return searchComp.FindFirst(text, 0, EncodingOfItemIndex(encodingItemIndex), options);
}

} // namespace

bool FileContainsText(TStreamSearch &searchComp, const QByteArray &path, const QString &text, bool ignoreCase,
                      int encodingItemIndex)
{
    // Only regular files (or links to them) are opened at all: opening a named pipe blocks
    // until a writer comes, and a device may never end. The stream checks the opened file
    // again, in case the entry changed in between.
    struct stat st;
    if (::stat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        searchComp.SetFileName(QString()); // the previous file is released all the same
        return false;
    }
    try {
        searchComp.SetNativeFileName(path);
    } catch (const EZolvError &e) {
        WriteLog(llError, e.Message());
        return false;
    }
    return Search(searchComp, text, ignoreCase, encodingItemIndex);
}

bool FileContainsText(TStreamSearch &searchComp, TDirListing &entry, const QByteArray &folder, const QString &text,
                      bool ignoreCase, int encodingItemIndex)
{
    // As above; the type the listing reported spares the look for a plain file. A link, or
    // an entry of unknown type, is looked at (through the link) before it is opened.
    const QByteArrayView name = entry.Name();
    if (!entry.IsKnownRegularFile()) {
        struct stat st;
        if (::fstatat(entry.DirFd(), name.data(), &st, 0) == 0 && !S_ISREG(st.st_mode)) {
            searchComp.SetFileName(QString());
            return false;
        }
    }
    try {
        searchComp.SetFileAt(folder, entry.DirFd(), name);
    } catch (const EZolvError &e) {
        WriteLog(llError, e.Message());
        return false;
    }
    return Search(searchComp, text, ignoreCase, encodingItemIndex);
}

std::function<bool(TDirListing &entry, const QByteArray &folder)>
MakeContentTest(const QString &term, int encodingItemIndex, bool ignoreCase, std::shared_ptr<TStreamSearch> searchComp)
{
    if (!searchComp)
        searchComp = std::make_shared<TStreamSearch>();
    return [term, encodingItemIndex, ignoreCase, searchComp](TDirListing &entry, const QByteArray &folder) {
        return FileContainsText(*searchComp, entry, folder, term, ignoreCase, encodingItemIndex);
    };
}
