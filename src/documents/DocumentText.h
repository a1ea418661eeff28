#pragma once
// The text of documents as Unicode lines: a paragraph (a row of a sheet, a line of a PDF page)
// is a line. Office Open XML (DOCX, XLSX, PPTX), OpenDocument (ODT, ODS, ODP) and EPUB are ZIPs
// of XML parts, read through TArchiveReader and QXmlStreamReader; a PDF's text comes from
// pdftotext (documents/PdfText.h).
//
// The text is handed out line by line as it is produced, so a search can stop at its first
// match and nothing holds a whole document's text. What a document may produce is bounded by
// TDocumentLimits::textBytes, counted as characters after entities are expanded and over every
// part read (an EPUB chapter the spine lists twice is read once); a line keeps its first
// lineChars characters, and the text beyond them is still offered to the search in pieces.
#include "documents/DocumentKind.h"
#include "documents/DocumentLimits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

class TArchiveReader;

struct TTextLine {
    QString text;
    int page = 0; // the PDF page (from 1); 0 for other documents
};
using TDocumentLines = std::vector<TTextLine>;

// Where a document's lines go as they are produced.
class TTextSink {
public:
    virtual ~TTextSink() = default;
    // A line, with as much of its text as it keeps. False when no more lines are wanted.
    virtual bool Line(TTextLine &&line) = 0;
    // The text of the current line beyond what it keeps, in pieces that overlap a little (the
    // first one begins with the end of the kept text). False when no more text is wanted.
    virtual bool Beyond(QStringView piece)
    {
        (void)piece;
        return true;
    }
};

// Collects every line.
class TCollectLines : public TTextSink {
public:
    explicit TCollectLines(TDocumentLines &lines) : m_lines(lines) {}
    bool Line(TTextLine &&line) override
    {
        m_lines.push_back(std::move(line));
        return true;
    }

private:
    TDocumentLines &m_lines;
};

// The parsers of the parts, each appending its lines. They return false for XML that is not
// well-formed (the lines before the fault are kept) and set error to the reader's message.
bool AppendWordLines(const QByteArray &xml, TDocumentLines &lines, QString *error = nullptr);
bool AppendSharedStrings(const QByteArray &xml, std::vector<QString> &strings, QString *error = nullptr);
bool AppendSheetLines(const QByteArray &xml, const std::vector<QString> &sharedStrings, TDocumentLines &lines,
                      QString *error = nullptr);
bool AppendSlideLines(const QByteArray &xml, TDocumentLines &lines, QString *error = nullptr);
bool AppendOdfLines(const QByteArray &xml, TDocumentLines &lines, QString *error = nullptr);
// An EPUB chapter. XHTML that is not well-formed (a stray "<" or "&", as in "<a@b.org>") is
// read again leniently, as an HTML reader would take it.
bool AppendXhtmlLines(const QByteArray &xml, TDocumentLines &lines, QString *error = nullptr);

// The text of the Office, ODF or EPUB document whose ZIP the reader has open (a file or a
// member), to sink. Each part is read on its own: a malformed one gives a log line naming it
// and the text before its fault, and the next part is read. False when the reader ended on a
// limit or an error, or the document produced more than its limit (logged; the lines before
// were given).
bool ReadContainerText(TArchiveReader &reader, TDocumentKind kind, TTextSink &sink);
bool ReadContainerLines(TArchiveReader &reader, TDocumentKind kind, TDocumentLines &lines);
