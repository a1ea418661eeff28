#include "content/ContentTest.h"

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
    const TStreamSearchOptions options = ignoreCase ? 0 : ssoCaseSens;
    return searchComp.FindFirst(text, 0, EncodingOfItemIndex(encodingItemIndex), options);
}

std::function<bool(const QByteArray &fullPath)>
MakeContentTest(const QString &term, int encodingItemIndex, bool ignoreCase, std::shared_ptr<TStreamSearch> searchComp)
{
    if (!searchComp)
        searchComp = std::make_shared<TStreamSearch>();
    return [term, encodingItemIndex, ignoreCase, searchComp](const QByteArray &fullPath) {
        return FileContainsText(*searchComp, fullPath, term, ignoreCase, encodingItemIndex);
    };
}
