// The JSON texts of zolvfind-cli --json on their own, read back by Qt's JSON parser.
#include "cli/CliJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
// Parses one JSON text and records a non-fatal failure, showing the text, if Qt reports a parse
// error. A text that is no object gives an empty QJsonObject, so later key checks fail rather than
// crash.
QJsonObject Parsed(const QByteArray &object)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(object, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << object.constData();
    return doc.object();
}
} // namespace

TEST(CliJson, StringsOfEveryCharacterReadBackAsThemselves)
{
    // Every control character, the two that JSON escapes, DEL and text beyond ASCII.
    QByteArray all;
    // Byte 0 is left out. The loop appends 0x01 through 0x7F, 127 bytes in all, DEL included.
    for (int c = 1; c < 0x80; ++c)
        all.append(char(c));
    all.append("Ärger € \xf0\x9f\x98\x80 \xef\xbf\xbd");
    // Four texts: every character built above, the empty text, a run of quotes and backslashes,
    // and a lone newline.
    for (const QByteArray &text : {all, QByteArray(), QByteArray("\"\\\"\\\\"), QByteArray("\n")}) {
        QByteArray object = "{\"s\":";
        AppendJsonString(object, text);
        object.append('}');
        // A raw newline inside the value would split the record in two, since each record must be
        // one line.
        EXPECT_FALSE(object.contains('\n')) << "one object, one line";
        // Decoding by Qt and re-encoding as UTF-8 must give back the original bytes, so every
        // escape AppendJsonString writes must stand for exactly the byte it replaced.
        EXPECT_EQ(Parsed(object).value("s").toString().toUtf8(), text);
    }
}

TEST(CliJson, BytesThatAreNotUtf8AreReadableAndExact)
{
    // One case per path: its bytes, the text Qt is expected to read, and whether a path_base64
    // field must appear beside it. A null text skips the exact comparison.
    struct Case {
        QByteArray bytes;
        QString text;
        bool base64;
    } const cases[] = {
        {"/srv/a.txt", "/srv/a.txt", false},
        {"/srv/caf\xe9.txt", QStringLiteral("/srv/caf\uFFFD.txt"), true},
        {"/srv/\xff\xfe/\xc3", QStringLiteral("/srv/\uFFFD\uFFFD/\uFFFD"), true},
        {"/srv/\xed\xa0\x80", QString(), true}, // an encoded surrogate is no UTF-8
        {"/srv/\xf0\x9f\x98\x80", QStringLiteral("/srv/\U0001F600"), false},
    };
    for (const Case &c : cases) {
        QByteArray object = "{";
        AppendJsonBytesField(object, "path", c.bytes);
        object.append('}');
        const QJsonObject o = Parsed(object);
        const QString text = o.value("path").toString();
        // isNull tells QString() apart from any expected text, the empty one included.
        if (c.text.isNull()) // however many replacement characters the decoder makes
            EXPECT_TRUE(text.startsWith("/srv/") && text.contains(QChar(0xFFFD))) << text.toStdString();
        else
            EXPECT_EQ(text, c.text) << c.bytes.toHex().constData();
        // Among these cases, plain ASCII and well-formed UTF-8 go without the base64 field, and
        // every ill-formed one carries it.
        EXPECT_EQ(o.contains("path_base64"), c.base64) << c.bytes.toHex().constData();
        if (c.base64) {
            // The base64 text, read as Latin-1 and decoded, must give the path's exact bytes, not
            // the replacement-character text.
            EXPECT_EQ(QByteArray::fromBase64(o.value("path_base64").toString().toLatin1()), c.bytes);
        }
    }
}

TEST(CliJson, LineRecordsNameThePageOfAPdfLineOnly)
{
    // An anonymous temporary file stands in for standard output and is read back after the printer
    // is done.
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // The block closes so that the printer and its output are destroyed before the file is
        // rewound and read.
        TCliOutput out(file);
        TJsonLinePrinter printer(out, TEncodingContext::FromLocale());
        // One occurrence covering bytes 0 to 5 of the text.
        const TTextRange found[] = {{0, 5}};
        TFoundLine pdfLine;
        pdfLine.path = "/srv/bericht.pdf";
        pdfLine.number = 12;
        pdfLine.text = "Alpha im Bericht";
        pdfLine.length = pdfLine.text.size();
        pdfLine.occurrences = found;
        pdfLine.page = 3;
        // The copy differs only in path and page. A page of 0 marks a line that is not from a PDF.
        TFoundLine textLine = pdfLine;
        textLine.path = "/srv/notiz.txt";
        textLine.page = 0;
        printer.FoundLine(pdfLine);
        printer.FoundLine(textLine);
    }
    std::rewind(file);
    QByteArray written;
    char buffer[512];
    // Reads in 512-byte chunks until fread returns 0.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        written.append(buffer, qsizetype(n));
    std::fclose(file);
    // trimmed drops the final newline, so the split gives exactly one entry per record.
    const QList<QByteArray> records = written.trimmed().split('\n');
    ASSERT_EQ(records.size(), 2);
    const QJsonObject pdf = Parsed(records[0]), text = Parsed(records[1]);
    EXPECT_EQ(pdf.value("page").toInt(), 3);
    EXPECT_EQ(pdf.value("line_number").toInt(), 12);
    // For the text file the key must be missing altogether, not present with the value 0.
    EXPECT_FALSE(text.contains("page"));
    EXPECT_EQ(text.value("text").toString(), QStringLiteral("Alpha im Bericht"));
}
