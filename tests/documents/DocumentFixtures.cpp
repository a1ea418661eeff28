/*
 * Builds test inputs in memory: archives of any libarchive format and filter, minimal DOCX and ODT
 * packages, a PDF laid out object by object with its cross-reference table, and a nested ZIP bomb.
 * DOCX, ODT and the bomb's outer levels go through MakeZip and so through MakeArchive. The bomb's
 * innermost ZIP is written byte by byte, around a deflate stream repeated from one compressed
 * piece of zeros. TLogCapture collects log lines for its lifetime under a file-wide mutex.
 */
#include "documents/DocumentFixtures.h"

#include "support/Log.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <QMutex>
#include <stdexcept>

namespace {

// libarchive write callback. data is the QByteArray given to archive_write_open, and reporting the
// full length as written means no block is ever split over calls.
la_ssize_t WriteToArray(struct archive *, void *data, const void *buffer, size_t length)
{
    static_cast<QByteArray *>(data)->append(static_cast<const char *>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

} // namespace

QByteArray MakeArchive(const char *format, const char *filter, const TFixtureMembers &members)
{
    QByteArray out;
    struct archive *a = archive_write_new();
    archive_write_set_format_by_name(a, format);
    if (*filter)
        archive_write_add_filter_by_name(a, filter);
    // With one byte per last block the output is not padded to a full block, so a ustar or cpio
    // archive ends where its data ends.
    archive_write_set_bytes_in_last_block(a, 1);
    if (archive_write_open(a, &out, nullptr, &WriteToArray, nullptr) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
    // Each member becomes a regular file with mode 0644 and a fixed mtime, so the headers come out
    // the same on every run. The header must be written before the entry's data.
    for (const auto &[name, data] : members) {
        struct archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, name.constData());
        archive_entry_set_size(e, data.size());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_mtime(e, 1700000000, 0);
        if (archive_write_header(a, e) != ARCHIVE_OK)
            throw std::runtime_error(archive_error_string(a));
        archive_write_data(a, data.constData(), size_t(data.size()));
        archive_entry_free(e);
    }
    // Closing flushes the filter and writes the trailer (for ZIP the central directory) into out,
    // so it must come before out is returned.
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

QByteArray MakeDocx(const QByteArray &bodyXml)
{
    const QByteArray doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        bodyXml + "</w:body></w:document>";
    return MakeZip({{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"}, {"word/document.xml", doc}});
}

QByteArray MakeOdt(const QByteArray &officeTextXml)
{
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body><office:text>" +
        officeTextXml + "</office:text></office:body></office:document-content>";
    return MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}});
}

QByteArray MakePdf(const std::vector<QStringList> &pages)
{
    // Objects: 1 catalog, 2 page tree, 3 font, then a page and its content stream per page.
    std::vector<QByteArray> objects;
    QByteArray kids;
    // Page i is object 4+2i and its content stream 5+2i; for two pages kids becomes "4 0 R 6 0 R
    // ".
    for (size_t i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(4 + 2 * int(i)) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(pages.size())) +
                      " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        QByteArray stream = "BT /F1 12 Tf 72 720 Td 14 TL\n";
        for (const QString &line : pages[i]) {
            // toLatin1 turns characters outside Latin-1 into '?'. Backslashes are escaped first,
            // so the backslashes added before parentheses are not doubled again.
            QByteArray text = line.toLatin1();
            text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
            stream += "(" + text + ") Tj T*\n";
        }
        stream += "ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                          ">> /Contents " +
                          QByteArray::number(5 + 2 * int(i)) + " 0 R >>");
        objects.push_back("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
                          "\nendstream");
    }
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<qsizetype> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Each offset is taken before its object is appended, so it points at "N 0 obj". Objects
        // are numbered from 1 in push order, matching the references built above.
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qsizetype(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the free-list head. Each following entry is a ten-digit offset, generation 00000
    // and n, 20 bytes with its newline.
    pdf += "xref\n0 " + QByteArray::number(qsizetype(objects.size() + 1)) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(qsizetype(objects.size() + 1)) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

namespace {

// Appends the low bytes of v, least significant first: Le(out, 0x1234, 2) appends 0x34 then 0x12.
void Le(QByteArray &out, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// A ZIP of one deflated member: the compressed data and the CRC are given.
QByteArray ZipOfOne(const QByteArray &name, const QByteArray &deflated, quint32 crc, quint32 size)
{
    QByteArray z;
    Le(z, 0x04034b50, 4);
    Le(z, 20, 2), Le(z, 0, 2), Le(z, 8, 2), Le(z, 0, 2), Le(z, 0x21, 2);
    Le(z, crc, 4), Le(z, quint64(deflated.size()), 4), Le(z, size, 4);
    Le(z, quint64(name.size()), 2), Le(z, 0, 2);
    z += name;
    z += deflated;
    const qsizetype central = z.size();
    Le(z, 0x02014b50, 4);
    Le(z, 20, 2), Le(z, 20, 2), Le(z, 0, 2), Le(z, 8, 2), Le(z, 0, 2), Le(z, 0x21, 2);
    Le(z, crc, 4), Le(z, quint64(deflated.size()), 4), Le(z, size, 4);
    // No extra field, comment or attributes; the local header offset is 0 because the member
    // starts the file.
    Le(z, quint64(name.size()), 2), Le(z, 0, 2), Le(z, 0, 2), Le(z, 0, 2), Le(z, 0, 2), Le(z, 0, 4), Le(z, 0, 4);
    z += name;
    const qsizetype centralSize = z.size() - central;
    Le(z, 0x06054b50, 4);
    Le(z, 0, 2), Le(z, 0, 2), Le(z, 1, 2), Le(z, 1, 2);
    Le(z, quint64(centralSize), 4), Le(z, quint64(central), 4), Le(z, 0, 2);
    return z;
}

} // namespace

QByteArray MakeZipBomb(int levels, qint64 innerBytes)
{
    // A piece of zeros deflated up to a sync flush ends on a byte boundary and refers back only
    // to zeros, so the piece repeated is the deflate stream of the zeros repeated.
    constexpr qint64 piece = 8 << 20;
    const QByteArray zeros(piece, '\0');
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // Deflate gains at most about 1032 to 1, so 8 MiB / 512 + 1024 = 17,408 bytes of output room
    // let the one deflate call consume all 8,388,608 zeros.
    QByteArray chunk(piece / 512 + 1024, '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    s.avail_in = uInt(piece);
    s.next_out = reinterpret_cast<Bytef *>(chunk.data());
    s.avail_out = uInt(chunk.size());
    deflate(&s, Z_SYNC_FLUSH);
    chunk.resize(chunk.size() - s.avail_out);
    deflateEnd(&s);
    // Only whole pieces count and the remainder of innerBytes is dropped: 20 MiB gives 2 pieces
    // (16 MiB of zeros), and anything below 8 MiB gives an empty member holding just the final
    // block.
    const qint64 pieces = innerBytes / piece;
    QByteArray deflated;
    deflated.reserve(chunk.size() * pieces + 2);
    for (qint64 i = 0; i < pieces; ++i)
        deflated += chunk;
    deflated += QByteArray("\x03\x00", 2); // a final empty block with fixed codes
    const uLong pieceCrc = crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(piece));
    uLong crc = 0;
    for (qint64 i = 0; i < pieces; ++i)
        crc = i == 0 ? pieceCrc : crc32_combine(crc, pieceCrc, piece);
    QByteArray level = ZipOfOne("0.bin", deflated, quint32(crc), quint32(pieces * piece));
    // Each further level packs 16 copies of the previous ZIP, so the zeros total 16^(levels-1)
    // times the inner size: 3 levels around 64 MiB give 256 members, 16 GiB.
    for (int l = 1; l < levels; ++l) {
        TFixtureMembers members;
        for (int i = 0; i < 16; ++i)
            members.push_back({QByteArray::number(l) + "-" + QByteArray::number(i) + ".zip", level});
        level = MakeZip(members);
    }
    return level;
}

namespace {
QMutex captureLock;
}

TLogCapture::TLogCapture()
{
    // The sink captures this, so it must not run after the object is gone; the destructor replaces
    // it.
    SetLogSink([this](const QString &line) {
        QMutexLocker lock(&captureLock);
        lines << line;
    });
}

TLogCapture::~TLogCapture()
{
    SetLogSink({});
}
