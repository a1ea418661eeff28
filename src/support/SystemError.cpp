/*
 * Turns errno values into German text in three steps: the C library's own message in a German
 * locale, then a built-in table, then a generic "Systemfehler <n>". The German locale and the C
 * locale are each created once on first use and kept for the rest of the run. A library text equal
 * to the C locale's English one counts as untranslated, so the table takes over.
 */
#include "support/SystemError.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

namespace {

// The C library's message catalogue in German, opened once; null when the machine lacks the
// locale. Only the messages category is needed.
locale_t GermanMessages()
{
    static const locale_t german = [] {
        // The names are tried in order and the first locale the C library can create is kept. The
        // character type category is included so that strerror_l yields UTF-8 text for fromUtf8.
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_AT.UTF-8", "de_CH.UTF-8"}) {
            if (const locale_t l = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, locale_t(nullptr)))
                return l;
        }
        return locale_t(nullptr);
    }();
    return german;
}

locale_t CMessages()
{
    // The reference locale, whose text is the untranslated message that the German one is compared
    // against.
    static const locale_t c = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "C", locale_t(nullptr));
    return c;
}

// The C library's German text, or an empty text when it only has the English one (no
// translations installed, or LANGUAGE asking for another language).
QString LibraryGermanText(int error)
{
    const locale_t german = GermanMessages();
    // Without both locales no comparison is possible, so the table is used.
    if (!german || !CMessages())
        return QString();
    const QString text = QString::fromUtf8(::strerror_l(error, german));
    // strerror_l gives the English text when no translation applies, so equality is the only sign
    // that the library offered nothing German.
    if (text == QString::fromUtf8(::strerror_l(error, CMessages())))
        return QString();
    return text;
}

} // namespace

QString GermanErrorTableText(int error)
{
    switch (error) {
    case EPERM: return QStringLiteral("Die Operation ist nicht erlaubt");
    case ENOENT: return QStringLiteral("Datei oder Verzeichnis nicht gefunden");
    case EINTR: return QStringLiteral("Unterbrechung während des Betriebssystemaufrufs");
    case EIO: return QStringLiteral("Eingabe-/Ausgabefehler");
    case ENXIO: return QStringLiteral("Kein passendes Gerät bzw. keine passende Adresse gefunden");
    case EBADF: return QStringLiteral("Ungültiger Dateideskriptor");
    case EAGAIN: return QStringLiteral("Die Ressource ist zur Zeit nicht verfügbar");
    case ENOMEM: return QStringLiteral("Nicht genügend Hauptspeicher verfügbar");
    case EACCES: return QStringLiteral("Keine Berechtigung");
    case EBUSY: return QStringLiteral("Das Gerät oder die Ressource ist belegt");
    case EEXIST: return QStringLiteral("Die Datei existiert bereits");
    case EXDEV: return QStringLiteral("Ungültiger Link über Gerätegrenzen hinweg");
    case ENODEV: return QStringLiteral("Kein passendes Gerät gefunden");
    case ENOTDIR: return QStringLiteral("Ist kein Verzeichnis");
    case EISDIR: return QStringLiteral("Ist ein Verzeichnis");
    case EINVAL: return QStringLiteral("Das Argument ist ungültig");
    case ENFILE: return QStringLiteral("Zu viele offene Dateien im System");
    case EMFILE: return QStringLiteral("Zu viele offene Dateien");
    case ETXTBSY: return QStringLiteral("Das Programm kann nicht ausgeführt oder verändert werden (busy)");
    case EFBIG: return QStringLiteral("Die Datei ist zu groß");
    case ENOSPC: return QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
    case ESPIPE: return QStringLiteral("Nicht erlaubter Seek");
    case EROFS: return QStringLiteral("Das Dateisystem ist nur lesbar");
    case EPIPE: return QStringLiteral("Datenübergabe unterbrochen (broken pipe)");
    case ENAMETOOLONG: return QStringLiteral("Der Dateiname ist zu lang");
    case ENOTEMPTY: return QStringLiteral("Das Verzeichnis ist nicht leer");
    case ELOOP: return QStringLiteral("Zu viele Ebenen aus symbolischen Links");
    case EOVERFLOW: return QStringLiteral("Der Wert ist zu groß für den definierten Datentyp");
    case ESTALE: return QStringLiteral("Veraltete Dateizugriffsnummer (file handle)");
    case EDQUOT: return QStringLiteral("Der zugewiesene Plattenplatz (Quota) ist überschritten");
    case ETIMEDOUT: return QStringLiteral("Die Wartezeit für die Verbindung ist abgelaufen");
    case EOPNOTSUPP: return QStringLiteral("Die Operation wird nicht unterstützt");
    // Errors outside the table give an empty text, which SystemErrorText turns into the numbered
    // generic message.
    default: return QString();
    }
}

QString SystemErrorText(int error)
{
    QString text = LibraryGermanText(error);
    if (text.isEmpty())
        text = GermanErrorTableText(error);
    if (text.isEmpty())
        text = QStringLiteral("Systemfehler %1").arg(error);
    return text;
}
