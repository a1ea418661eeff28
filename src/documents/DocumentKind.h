#pragma once
// Which files the search in documents and archives opens, told by their name alone (the name
// is at hand for every entry; looking into each file would cost a read per file).
#include <QByteArrayView>

enum class TDocumentKind {
    None,       // a plain file, searched as bytes
    Pdf,        // its text layer, through pdftotext
    Ooxml,      // DOCX, XLSX, PPTX (and their macro and template forms)
    Odf,        // ODT, ODS, ODP (and templates)
    Epub,       // XHTML chapters in a ZIP
    Archive,    // ZIP, 7z, tar, cpio, compressed tars: every member an entry
    Compressed, // .gz, .bz2, .xz, .zst of a single file: that file an entry
};

TDocumentKind DocumentKindOfName(QByteArrayView name);

// Documents give text; archives and compressed files give members.
inline bool IsDocumentKind(TDocumentKind kind)
{
    return kind == TDocumentKind::Pdf || kind == TDocumentKind::Ooxml || kind == TDocumentKind::Odf ||
           kind == TDocumentKind::Epub;
}
inline bool IsArchiveKind(TDocumentKind kind)
{
    return kind == TDocumentKind::Archive || kind == TDocumentKind::Compressed;
}

// The name of the single file in a compressed file: its own name without the suffix
// ("bericht.txt.gz" gives "bericht.txt"; a name that is only the suffix keeps it).
QByteArray CompressedMemberName(QByteArrayView fileName);
