// Paths survive the trip through a text field byte for byte.
#include "support/AtomicFile.h"
#include "support/Errors.h"
#include "support/PathText.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <iterator>
#include <sys/stat.h>
#include <vector>

TEST(PathText, RoundTripsAnyBytes)
{
    // A fixed seed keeps the 5000 rounds reproducible; lengths run from 0 to 11 bytes.
    QRandomGenerator rng(4711);
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes(int(rng.bounded(12)), '\0');
        for (char &b : bytes) // mostly bytes that make or break UTF-8 sequences
            b = char(rng.bounded(4) == 0 ? rng.bounded(0x80) : 0x80 + rng.bounded(0x80));
        // TextToPath must undo PathToText for any bytes, not only UTF-8.
        ASSERT_EQ(TextToPath(PathToText(bytes)), bytes) << bytes.toHex().constData();
    }
}

TEST(PathText, ValidUtf8IsDecodedAndOtherBytesAreEscaped)
{
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"daten/Größe", QStringLiteral("daten/Größe")},
        {"dir\xfe\x80", QStringLiteral("dir") + QChar(0xDCFE) + QChar(0xDC80)},
        {"bad\xffname", QStringLiteral("bad") + QChar(0xDCFF) + QStringLiteral("name")},
        {"\xed\xa0\x80", QString() + QChar(0xDCED) + QChar(0xDCA0) + QChar(0xDC80)}, // encoded surrogate
        {"\xc0\xaf", QString() + QChar(0xDCC0) + QChar(0xDCAF)},                    // overlong "/"
        {"\xf0\x9f\x98\x80", QString::fromUtf8("\xf0\x9f\x98\x80")},
    };
    // Each byte outside valid UTF-8 becomes U+DC00 plus the byte (0xFE becomes U+DCFE); encoded
    // surrogates and overlong forms count as invalid, so they go byte by byte too.
    for (const Case &c : cases) {
        EXPECT_EQ(PathToText(c.bytes), c.text) << c.bytes.toHex().constData();
        // The reverse direction must restore exactly the bytes.
        EXPECT_EQ(TextToPath(c.text), c.bytes) << c.bytes.toHex().constData();
    }
}

TEST(AtomicFile, ReplacesTheFileAndKeepsItsPermissions)
{
    TempTree tree;
    const QByteArray path = QFile::encodeName(tree.Path("list.txt"));
    // The first save creates the file.
    SaveFileAtomically(path, "alt\n");
    ::chmod(path.constData(), 0600);
    // After the mode was narrowed to 0600, the replacing save must keep it.
    SaveFileAtomically(path, "neu\n");
    QFile f(QFile::decodeName(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("neu\n"));
    struct stat st;
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, AFolderInThePlaceOrAMissingFolderIsAnErrorAndNothingIsLeftBehind)
{
    TempTree tree;
    tree.Folder("ordner");
    EXPECT_THROW(SaveFileAtomically(QFile::encodeName(tree.Path("ordner")), "x"), EZolvError);
    EXPECT_THROW(SaveFileAtomically(QFile::encodeName(tree.Path("fehlt/datei.txt")), "x"), EZolvError);
    // After both failures only the folder remains, so no temporary file was left; Hidden and
    // System make dot files visible too.
    EXPECT_EQ(QDir(tree.Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{"ordner"});
}

TEST(PathText, CodePointsAreThoseOfTheText)
{
    // The plain reference: the text PathToText makes, read as code points (a surrogate pair
    // as one).
    auto reference = [](const QByteArray &bytes) {
        std::vector<char32_t> out;
        const QString text = PathToText(bytes);
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A high surrogate only pairs with a following low one; the U+DCxx escapes stay single
            // values.
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out.push_back(QChar::surrogateToUcs4(text[i], text[i + 1]));
                ++i;
            } else {
                out.push_back(text[i].unicode());
            }
        }
        return out;
    };
    QRandomGenerator rng(1903);
    // Fixed pieces mixed with random bytes, so sequences are split and joined across piece
    // boundaries.
    const QByteArray pieces[] = {"a", "\xc3\xa4", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xed\xb2\x80", "\xc0\xaf", "\xff"};
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes;
        for (int i = int(rng.bounded(8)); i > 0; --i) {
            if (rng.bounded(3) == 0)
                bytes.append(char(rng.bounded(256)));
            else
                bytes.append(pieces[rng.bounded(int(std::size(pieces)))]);
        }
        std::vector<char32_t> got;
        // The code points are appended to the given vector, which starts empty here.
        AppendPathCodePoints(bytes, got);
        ASSERT_EQ(got, reference(bytes)) << bytes.toHex().constData();
    }
}
