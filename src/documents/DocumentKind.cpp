/*
 * Tells a file's kind from its name alone. DocumentKindOfName first sends away any name whose last
 * dot is more than five bytes from its end, then tries the suffix table in order with a comparison
 * that ignores ASCII case, and the first suffix that fits wins. Because of that order, compound
 * archive suffixes such as ".tar.gz" are listed before the bare ".gz". CompressedMemberName gives
 * the single member of a compressed file its name by dropping the last suffix.
 */
#include "documents/DocumentKind.h"

#include <QByteArray>
#include <array>
#include <utility>

namespace {

bool EndsWithNoCase(QByteArrayView name, QByteArrayView suffix)
{
    // The name must have at least one byte before the suffix, so a file named just ".pdf" or
    // ".zip" stays a plain file.
    if (name.size() <= suffix.size())
        return false;
    const QByteArrayView tail = name.last(suffix.size());
    for (qsizetype i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        // Only the name's capitals are lowered, because every suffix in the table is already lower
        // case; "Bericht.PDF" ends in ".PDF", which becomes ".pdf" and matches.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

using TSuffix = std::pair<const char *, TDocumentKind>;
// Longer suffixes first: ".tar.gz" is an archive, ".gz" a compressed file.
constexpr std::array suffixes{
    TSuffix{".tar.gz", TDocumentKind::Archive},    TSuffix{".tar.bz2", TDocumentKind::Archive},
    TSuffix{".tar.xz", TDocumentKind::Archive},    TSuffix{".tar.zst", TDocumentKind::Archive},
    TSuffix{".tgz", TDocumentKind::Archive},       TSuffix{".tbz2", TDocumentKind::Archive},
    TSuffix{".tbz", TDocumentKind::Archive},       TSuffix{".txz", TDocumentKind::Archive},
    TSuffix{".tzst", TDocumentKind::Archive},      TSuffix{".zip", TDocumentKind::Archive},
    TSuffix{".7z", TDocumentKind::Archive},        TSuffix{".tar", TDocumentKind::Archive},
    TSuffix{".cpio", TDocumentKind::Archive},      TSuffix{".gz", TDocumentKind::Compressed},
    TSuffix{".bz2", TDocumentKind::Compressed},    TSuffix{".xz", TDocumentKind::Compressed},
    TSuffix{".zst", TDocumentKind::Compressed},    TSuffix{".pdf", TDocumentKind::Pdf},
    TSuffix{".docx", TDocumentKind::Ooxml},        TSuffix{".docm", TDocumentKind::Ooxml},
    TSuffix{".dotx", TDocumentKind::Ooxml},        TSuffix{".xlsx", TDocumentKind::Ooxml},
    TSuffix{".xlsm", TDocumentKind::Ooxml},        TSuffix{".xltx", TDocumentKind::Ooxml},
    TSuffix{".pptx", TDocumentKind::Ooxml},        TSuffix{".pptm", TDocumentKind::Ooxml},
    TSuffix{".potx", TDocumentKind::Ooxml},        TSuffix{".odt", TDocumentKind::Odf},
    TSuffix{".ods", TDocumentKind::Odf},           TSuffix{".odp", TDocumentKind::Odf},
    TSuffix{".ott", TDocumentKind::Odf},           TSuffix{".ots", TDocumentKind::Odf},
    TSuffix{".otp", TDocumentKind::Odf},           TSuffix{".epub", TDocumentKind::Epub},
};

} // namespace

TDocumentKind DocumentKindOfName(QByteArrayView name)
{
    // Every suffix ends with a letter or digit after a dot within its last five bytes; a name
    // without a dot there is plain, which spares most names the table.
    const qsizetype dot = name.lastIndexOf('.');
    // "x.tar.gz" has its last dot 3 bytes from the end and goes on to the table; "x.tar.gzip" is 5
    // away and goes on too, while "x.backup" is 7 away and stops here.
    if (dot < 0 || name.size() - dot > 5)
        return TDocumentKind::None;
    // For "x.tar.gz", ".tar.gz" is reached before ".gz", so it is an Archive and not a Compressed
    // file.
    for (const auto &[suffix, kind] : suffixes)
        if (EndsWithNoCase(name, suffix))
            return kind;
    return TDocumentKind::None;
}

QByteArray CompressedMemberName(QByteArrayView fileName)
{
    const qsizetype dot = fileName.lastIndexOf('.');
    // A name without a dot, or whose only dot is its first byte (".gz"), is kept whole, so the
    // member never gets an empty name.
    if (dot <= 0)
        return fileName.toByteArray();
    return fileName.first(dot).toByteArray();
}
