#pragma once
// Archives, Office files and PDFs made from known text, for the tests of the search in
// documents and archives. Archives are written with libarchive into memory; a PDF is written
// by hand (one Helvetica font, text in WinAnsi), small enough to see what pdftotext reads.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

using TFixtureMembers = std::vector<std::pair<QByteArray, QByteArray>>; // name, data

// format: a libarchive writer name ("zip", "7zip", "ustar", "cpio" (newc), "raw"); filter: ""
// or "gzip", "bzip2", "xz", "zstd".
QByteArray MakeArchive(const char *format, const char *filter, const TFixtureMembers &members);
inline QByteArray MakeZip(const TFixtureMembers &members) { return MakeArchive("zip", "", members); }

// Office Open XML and OpenDocument files from their XML parts.
QByteArray MakeDocx(const QByteArray &bodyXml);          // the w:body's content
QByteArray MakeOdt(const QByteArray &officeTextXml);     // the office:text's content
// A PDF whose pages hold these lines (Latin-1 text).
QByteArray MakePdf(const std::vector<QStringList> &pages);

// A nested ZIP bomb: levels ZIPs of 16 ZIPs each around a member of innerBytes zeros, written
// without ever holding or packing those zeros (a deflate stream of repeated pieces).
QByteArray MakeZipBomb(int levels, qint64 innerBytes);

// Lines of a log sink for the test's scope.
class TLogCapture {
public:
    TLogCapture();
    ~TLogCapture();
    QStringList lines;
    QStringList Matching(const QString &part) const { return lines.filter(part); }
};
