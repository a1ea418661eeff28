// Paths survive the trip through a text field byte for byte.
#include "support/AtomicFile.h"
#include "support/SystemError.h"
#include "support/Errors.h"
#include "support/PathText.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <locale.h>
#include <iterator>
#include <sys/stat.h>
#include <vector>

TEST(PathText, RoundTripsAnyBytes)
{
    QRandomGenerator rng(4711);
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes(int(rng.bounded(12)), '\0');
        for (char &b : bytes) // mostly bytes that make or break UTF-8 sequences
            b = char(rng.bounded(4) == 0 ? rng.bounded(0x80) : 0x80 + rng.bounded(0x80));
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
    for (const Case &c : cases) {
        EXPECT_EQ(PathToText(c.bytes), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(TextToPath(c.text), c.bytes) << c.bytes.toHex().constData();
    }
}

TEST(AtomicFile, ReplacesTheFileAndKeepsItsPermissions)
{
    TempTree tree;
    const QByteArray path = QFile::encodeName(tree.Path("list.txt"));
    SaveFileAtomically(path, "alt\n");
    ::chmod(path.constData(), 0600);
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
        AppendPathCodePoints(bytes, got);
        ASSERT_EQ(got, reference(bytes)) << bytes.toHex().constData();
    }
}

TEST(SystemError, GermanTextsFromTheLibraryOrTheTable)
{
    // The table covers the errors a file search meets, each in German.
    struct Case { int error; const char *text; } cases[] = {
        {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
        {EACCES, "Keine Berechtigung"},
        {ELOOP, "Zu viele Ebenen aus symbolischen Links"},
        {ENAMETOOLONG, "Der Dateiname ist zu lang"},
        {ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GermanErrorTableText(c.error), QString::fromUtf8(c.text)) << c.error;
    for (int e : {EPERM, ENOTDIR, EISDIR, EROFS, EIO, EMFILE, ENFILE, EBUSY, EEXIST, ENOTEMPTY, EXDEV, EINVAL})
        EXPECT_FALSE(GermanErrorTableText(e).isEmpty()) << e;
    EXPECT_TRUE(GermanErrorTableText(0).isEmpty());

    // Whichever source answers, the text is German and never the English one of the C library,
    // whatever the locale of the process (the tests run in C.UTF-8).
    for (int e : {ENOENT, EACCES, ELOOP, ENOTDIR, ENOSPC}) {
        const QString text = SystemErrorText(e);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_NE(text, QString::fromUtf8(std::strerror(e))) << text.toStdString();
    }
    EXPECT_FALSE(SystemErrorText(ELOOP).contains(QStringLiteral("symbolic links")));

    // Where the machine has the C library's German texts, the table says the same, so a
    // message reads alike on every machine.
    for (int e : {EPERM, ENOENT, EIO, ENXIO, EACCES, EBUSY, EEXIST, EXDEV, ENOTDIR, EISDIR, EINVAL, ENFILE, EMFILE,
                  ENOSPC, ESPIPE, EROFS, ENAMETOOLONG, ENOTEMPTY, ELOOP, ESTALE, EDQUOT})
        EXPECT_EQ(SystemErrorText(e), GermanErrorTableText(e)) << e;

    // An error beyond the table: the C library's German text where the machine has it (the
    // set-up script generates the locale), else the number.
    const QString refused = SystemErrorText(ECONNREFUSED);
    if (const locale_t german = ::newlocale(LC_MESSAGES_MASK, "de_DE.UTF-8", locale_t(nullptr))) {
        ::freelocale(german);
        EXPECT_EQ(refused, QString::fromUtf8("Verbindungsaufbau abgelehnt")) << refused.toStdString();
    } else {
        EXPECT_EQ(refused, QStringLiteral("Systemfehler %1").arg(ECONNREFUSED));
    }
}
