#include "content/ContentTest.h"

#include "content/EncodingDetection.h"
#include "platform/DirListing.h"
#include "support/Errors.h"
#include "support/Log.h"

#include <QFile>

#include <fcntl.h>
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

// The file's first bytes, read ahead for the search that follows, which then finds them in the
// stream's buffer.
QByteArrayView FirstBlock(TStreamSearch &searchComp, char (&scratch)[kDetectionBlock])
{
    TSearchStream *stream = searchComp.Stream();
    if (!stream)
        return {};
    const char *data = nullptr;
    const qint64 n = stream->ReadBlock(0, kDetectionBlock, scratch, data);
    return QByteArrayView(data, qsizetype(std::max<qint64>(n, 0)));
}

// "Automatisch": the encoding the first bytes tell; a file whose first bytes are binary is no
// text and is passed over, as it is in every mode when binary files are skipped.
bool Search(TStreamSearch &searchComp, const QString &text, bool ignoreCase, int encodingItemIndex, bool skipBinary)
{
    const TStreamSearchOptions options = ignoreCase ? 0 : ssoCaseSens;
    const bool automatic = encodingItemIndex == kAutomaticEncodingIndex;
    TStreamEncoding encoding = EncodingOfItemIndex(encodingItemIndex);
    if (automatic || skipBinary) {
        char scratch[kDetectionBlock];
        const QByteArrayView first = FirstBlock(searchComp, scratch);
        if (LooksBinary(first))
            return false;
        if (automatic)
            encoding = DetectEncoding(first).encoding;
    }
    return searchComp.FindFirst(text, 0, encoding, options);
}

} // namespace

namespace {
// Only regular files (or links to them) are opened at all: opening a named pipe blocks until
// a writer comes, and a device may never end. An entry the listing reported as a plain file
// needs no look first; anything else (a link, an unknown type, a bare path) is looked at
// through links before it is opened. The stream checks the opened file again, in case the
// entry changed in between.
bool ContainsTextAt(TStreamSearch &searchComp, const QByteArray &folder, int dirFd, QByteArrayView name,
                    bool knownRegular, const QString &text, bool ignoreCase, int encodingItemIndex,
                    bool skipBinary = false)
{
    if (!knownRegular) {
        struct stat st;
        if (::fstatat(dirFd, name.data(), &st, 0) == 0 && !S_ISREG(st.st_mode)) {
            searchComp.SetFileName(QString()); // the previous file is released all the same
            return false;
        }
    }
    try {
        searchComp.SetFileAt(folder, dirFd, name);
    } catch (const EZolvError &e) {
        WriteSkipped(llError, e.Message(), {folder + name.toByteArray(), e.Message()});
        return false;
    }
    return Search(searchComp, text, ignoreCase, encodingItemIndex, skipBinary);
}
} // namespace

bool FileContainsText(TStreamSearch &searchComp, const QByteArray &path, const QString &text, bool ignoreCase,
                      int encodingItemIndex)
{
    return ContainsTextAt(searchComp, QByteArray(), AT_FDCWD, path, false, text, ignoreCase, encodingItemIndex);
}

bool FileContainsText(TStreamSearch &searchComp, TDirListing &entry, const QByteArray &folder, const QString &text,
                      bool ignoreCase, int encodingItemIndex, bool skipBinary)
{
    return ContainsTextAt(searchComp, folder, entry.DirFd(), entry.Name(), entry.IsKnownRegularFile(), text,
                          ignoreCase, encodingItemIndex, skipBinary);
}

std::function<bool(TDirListing &entry, const QByteArray &folder)>
MakeContentTest(const QString &term, int encodingItemIndex, bool ignoreCase, const TEncodingContext &encodings,
                std::shared_ptr<TStreamSearch> searchComp, std::function<bool()> cancelled, bool skipBinary)
{
    if (!searchComp)
        searchComp = std::make_shared<TStreamSearch>();
    searchComp->SetEncodingContext(encodings);
    if (cancelled) {
        searchComp->OnProgress = [cancelled](qint64, qint64, bool &continueSearching) {
            if (cancelled())
                continueSearching = false;
        };
    }
    return [term, encodingItemIndex, ignoreCase, searchComp, skipBinary](TDirListing &entry, const QByteArray &folder) {
        return FileContainsText(*searchComp, entry, folder, term, ignoreCase, encodingItemIndex, skipBinary);
    };
}
