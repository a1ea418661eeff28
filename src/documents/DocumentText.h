#pragma once
// The text of documents as Unicode lines: a paragraph (a row of a sheet, a line of a PDF page)
// is a line. Office Open XML (DOCX, XLSX, PPTX), OpenDocument (ODT, ODS, ODP) and EPUB are ZIPs
// of XML parts, read through TArchiveReader and QXmlStreamReader; a PDF's text comes from
// pdftotext (documents/PdfText.h).
#include "documents/DocumentKind.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

class TArchiveReader;

struct TTextLine {
    QString text;
    int page = 0; // the PDF page (from 1); 0 for other documents
};
using TDocumentLines = std::vector<TTextLine>;

// The parsers of the parts, each appending its lines. They return false for XML that is not
// well-formed (the lines before the fault are kept) and set error to the reader's message.
bool AppendWordLines(const QByteArray &xml, TDocumentLines &lines, QString *error = nullptr);
bool AppendSharedStrings(const QByteArray &xml, std::vector<QString> &strings, QString *error = nullptr);
bool AppendSheetLines(const QByteArray &xml, const std::vector<QString> &sharedStrings, TDocumentLines &lines,
                      QString *error = nullptr);
bool AppendSlideLines(const QByteArray &xml, TDocumentLines &lines, QString *error = nullptr);
bool AppendOdfLines(const QByteArray &xml, TDocumentLines &lines, QString *error = nullptr);
bool AppendXhtmlLines(const QByteArray &xml, TDocumentLines &lines, QString *error = nullptr);

// The text of the Office, ODF or EPUB document whose ZIP the reader has open (a file or a
// member). A damaged document gives one log line and the text read before the damage. False
// when the reader ended on a limit or an error.
bool ReadContainerLines(TArchiveReader &reader, TDocumentKind kind, TDocumentLines &lines);
