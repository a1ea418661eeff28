/*
 * Builds the content test for regex runs. The returned closure checks that the entry is a regular
 * file and opens it in the shared stream. When skipBinary is set it rejects a file whose first
 * block looks binary. It then hands the stream to StreamHoldsMatch and closes it again.
 */
#include "content/RegexContentTest.h"

#include "content/EncodingDetection.h"
#include "content/StreamSearch.h"
#include "platform/DirListing.h"
#include "support/Errors.h"
#include "support/Log.h"

#include <QFile>

#include <sys/stat.h>

std::function<bool(TDirListing &entry, const QByteArray &folder)>
MakeRegexContentTest(std::shared_ptr<const TRegex> regex, const TLineDecoding &decoding, bool autoDetect,
                     std::function<bool()> cancelled, bool skipBinary)
{
    // One matcher and one file stream for all files of the worker that owns the test.
    auto matcher = std::make_shared<TRegexMatcher>(std::move(regex));
    auto file = std::make_shared<TFileStream>();
    return [matcher, file, decoding, autoDetect, cancelled, skipBinary](TDirListing &entry, const QByteArray &folder) {
        const QByteArray name = entry.Name().toByteArray();
        // When the listing does not know the type, fstatat decides; a failed stat falls through to
        // Open, which reports its own error.
        if (!entry.IsKnownRegularFile()) {
            struct stat st;
            if (::fstatat(entry.DirFd(), name.constData(), &st, 0) == 0 && !S_ISREG(st.st_mode))
                return false;
        }
        try {
            file->Open(entry.DirFd(), name.constData(), folder);
        } catch (const EZolvError &e) {
            // A file that cannot be opened is logged and counts as no match; it does not end the
            // run.
            WriteSkipped(llError, e.Message(), {folder + name, e.Message()});
            return false;
        }
        bool found = false;
        if (skipBinary) {
            // A binary file is passed over in every mode; its first bytes stay in the stream.
            char scratch[kDetectionBlock];
            const char *data = nullptr;
            const qint64 n = file->ReadBlock(0, kDetectionBlock, scratch, data);
            // A negative read count is treated as zero bytes.
            if (LooksBinary(QByteArrayView(data, qsizetype(std::max<qint64>(n, 0))))) {
                file->Close();
                return false;
            }
        }
        // The path bytes are decoded to text with the local file-name encoding for
        // StreamHoldsMatch.
        found = StreamHoldsMatch(*file, *matcher, decoding, autoDetect, QFile::decodeName(folder + name), cancelled);
        file->Close();
        return found;
    };
}
