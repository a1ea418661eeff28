#include "cli/CliOptions.h"

#include <QDate>

namespace {
bool ParseSortColumn(const QString &value, int &column)
{
    static const char *const names[] = {"name", "folder", "size", "type", "date"};
    for (int i = 0; i < 5; ++i) {
        if (value == QLatin1String(names[i])) {
            column = i;
            return true;
        }
    }
    return false;
}

bool ParseEncoding(const QString &value, int &index)
{
    static const char *const names[] = {"ansi", "oem", "mac", "utf16le", "utf16be"};
    for (int i = 0; i < 5; ++i) {
        if (value.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

bool DigitsOnly(const QString &value)
{
    if (value.isEmpty())
        return false;
    for (const QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool ValidDateText(const QString &value)
{
    return value.isEmpty() || QDate::fromString(value, Qt::ISODate).isValid();
}
} // namespace

bool ParseCliOptions(const QStringList &args, TCliOptions &o, QString &error)
{
    QStringList positional;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args.at(i);
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            positional.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // "--name=x" is the same as "--name x".
        QString inlineValue;
        bool hasInline = false;
        if (arg.startsWith(QLatin1String("--"))) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            if (eq > 0) {
                inlineValue = arg.mid(eq + 1);
                arg = arg.left(eq);
                hasInline = true;
            }
        }
        auto value = [&](QString &out) -> bool {
            if (hasInline) {
                out = inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = QStringLiteral("Die Option %1 braucht einen Wert.").arg(arg);
                return false;
            }
            out = args.at(++i);
            return true;
        };
        auto flag = [&](bool &out, bool v) -> bool {
            if (hasInline) {
                error = QStringLiteral("Die Option %1 nimmt keinen Wert.").arg(arg);
                return false;
            }
            out = v;
            return true;
        };
        QString v;
        if (arg == QLatin1String("-n") || arg == QLatin1String("--name")) {
            if (!value(o.names)) return false;
        } else if (arg == QLatin1String("--no-subdirs")) {
            if (!flag(o.includeSubdirs, false)) return false;
        } else if (arg == QLatin1String("--no-folders")) {
            if (!flag(o.searchFolders, false)) return false;
        } else if (arg == QLatin1String("-0")) {
            if (!flag(o.nulTerminated, true)) return false;
        } else if (arg == QLatin1String("-l") || arg == QLatin1String("--list")) {
            if (!flag(o.list, true)) return false;
        } else if (arg == QLatin1String("-r") || arg == QLatin1String("--reverse")) {
            if (!flag(o.reverse, true)) return false;
        } else if (arg == QLatin1String("--count")) {
            if (!flag(o.count, true)) return false;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            if (!flag(o.help, true)) return false;
        } else if (arg == QLatin1String("-c") || arg == QLatin1String("--case-sensitive")) {
            if (!flag(o.caseSensitive, true)) return false;
        } else if (arg == QLatin1String("-s") || arg == QLatin1String("--sort")) {
            if (!value(v)) return false;
            int column = 0;
            if (!ParseSortColumn(v, column)) {
                error = QStringLiteral("Unbekannte Sortierspalte \"%1\" (erlaubt: name, folder, size, type, date).").arg(v);
                return false;
            }
            o.sortColumn = column;
        } else if (arg == QLatin1String("--size-from") || arg == QLatin1String("--size-to")) {
            // The window's size fields take digits only; the same holds here.
            if (!value(v)) return false;
            if (!DigitsOnly(v)) {
                error = QStringLiteral("Ungültige Größe \"%1\" (erwartet: Anzahl Bytes, nur Ziffern).").arg(v);
                return false;
            }
            // The window reads unreadable digits as no limit; here a number beyond the 64-bit
            // range is refused, since listing everything would silently ignore the option.
            bool inRange = false;
            v.toLongLong(&inRange, 10);
            if (!inRange) {
                error = QStringLiteral("Ungültige Größe \"%1\" (höchstens 9223372036854775807 Bytes).").arg(v);
                return false;
            }
            if (arg == QLatin1String("--size-from")) {
                o.sizeFromOn = true;
                o.sizeFrom = v;
            } else {
                o.sizeToOn = true;
                o.sizeTo = v;
            }
        } else if (arg == QLatin1String("--date-from") || arg == QLatin1String("--date-to")) {
            if (!value(v)) return false;
            if (!ValidDateText(v)) {
                error = QStringLiteral("Ungültiges Datum \"%1\" (erwartet: JJJJ-MM-TT).").arg(v);
                return false;
            }
            if (arg == QLatin1String("--date-from")) {
                o.dateFromOn = true;
                o.dateFrom = v;
            } else {
                o.dateToOn = true;
                o.dateTo = v;
            }
        } else if (arg == QLatin1String("-t") || arg == QLatin1String("--text")) {
            if (!value(o.text)) return false;
        } else if (arg == QLatin1String("-e") || arg == QLatin1String("--encoding")) {
            if (!value(v)) return false;
            if (!ParseEncoding(v, o.encodingIndex)) {
                error = QStringLiteral("Unbekannte Codierung \"%1\" (erlaubt: ansi, oem, mac, utf16le, utf16be).").arg(v);
                return false;
            }
        } else if (arg == QLatin1String("-C") || arg == QLatin1String("--context")) {
            if (!value(v)) return false;
            bool ok = false;
            const int n = v.toInt(&ok);
            if (!ok || n < 0 || n > 10) {
                error = QStringLiteral("Die Zahl der Zeilen vor/nach Fundort muss zwischen 0 und 10 liegen: \"%1\".").arg(v);
                return false;
            }
            o.context = n;
        } else {
            error = QStringLiteral("Unbekannte Option \"%1\". Hilfe mit --help.").arg(arg);
            return false;
        }
    }
    if (o.help)
        return true;
    if (positional.size() != 1) {
        error = positional.isEmpty() ? QStringLiteral("Kein Verzeichnis angegeben. Hilfe mit --help.")
                                     : QStringLiteral("Nur ein ORDNER-Argument erlaubt (mehrere Verzeichnisse mit \";\" trennen).");
        return false;
    }
    o.folders = positional.first();
    return true;
}

TSearchCriteria CriteriaFromOptions(const TCliOptions &o)
{
    TSearchCriteria c;
    c.path = o.folders;
    c.fileNames = o.names;
    c.term = o.text;
    c.encodingIndex = o.encodingIndex;
    c.includeSubdirs = o.includeSubdirs;
    c.searchFolders = o.searchFolders;
    c.caseSensitive = o.caseSensitive;
    c.sizeFromOn = o.sizeFromOn;
    c.sizeFromText = o.sizeFrom;
    c.sizeToOn = o.sizeToOn;
    c.sizeToText = o.sizeTo;
    c.dateFromOn = o.dateFromOn;
    c.dateFrom = QDate::fromString(o.dateFrom, Qt::ISODate);
    c.dateToOn = o.dateToOn;
    c.dateTo = QDate::fromString(o.dateTo, Qt::ISODate);
    c.showPreview = o.context.has_value();
    c.countSurroundingLines = o.context.value_or(0);
    return c;
}

QString CliHelpText()
{
    return QStringLiteral(
        "Aufruf: zolvfind-cli [OPTIONEN] ORDNER\n"
        "Sucht Dateien und Verzeichnisse wie Tarnel Zolvane, ohne Fenster.\n"
        "ORDNER ist der Text des Verzeichnisfelds (mehrere Startverzeichnisse mit \";\" getrennt).\n"
        "\n"
        "Suchkriterien:\n"
        "  -n, --name MASKEN        Namensmasken, mit \";\" getrennt (z. B. \"*.txt;*.doc\")\n"
        "      --no-subdirs         Unterverzeichnisse nicht einschließen\n"
        "      --no-folders         Verzeichnisse nie als Treffer aufführen\n"
        "      --size-from BYTES    Größe von (Bytes)\n"
        "      --size-to BYTES      Größe bis (Bytes)\n"
        "      --date-from JJJJ-MM-TT  Datum von\n"
        "      --date-to JJJJ-MM-TT    Datum bis ('' ist das leere, angekreuzte Feld)\n"
        "  -t, --text TEXT          Text im Dateiinhalt\n"
        "  -e, --encoding CODIERUNG ansi, oem, mac, utf16le oder utf16be (Standard: ansi)\n"
        "  -c, --case-sensitive     Groß-/Kleinschreibung beachten\n"
        "\n"
        "Ausgabe:\n"
        "  (Standard)               vollständiger Pfad jedes Treffers, einer je Zeile, sofort\n"
        "  -0                       Pfade mit NUL statt Zeilenende abschließen\n"
        "  -l, --list               die fünf Spalten jeder Zeile, durch Tabulatoren getrennt\n"
        "  -s, --sort SPALTE        sortieren nach name, folder, size, type oder date (am Ende)\n"
        "  -r, --reverse            absteigend sortieren\n"
        "  -C, --context N          statt der Pfade die Fundstellen jedes Treffers wie in der\n"
        "                           Vorschau, mit N Zeilen vor/nach Fundort (0 bis 10);\n"
        "                           ohne -t bleibt sie leer\n"
        "      --count              Statustext am Ende auf der Standardfehlerausgabe\n"
        "  -h, --help               diese Hilfe\n"
        "\n"
        "Rückgabewert: 0 Treffer gefunden, 1 nichts gefunden, 2 Fehler.\n");
}
