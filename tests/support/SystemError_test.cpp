// System error texts in German, from the C library where the machine has them, else from
// the program's own table.
#include "support/SystemError.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <locale.h>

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
