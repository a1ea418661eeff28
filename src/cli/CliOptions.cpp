/*
 * Turns the command-line arguments into TCliOptions. ParseCliOptions walks the arguments once:
 * plain words, a lone "-" and everything after "--" are collected as positional, while each option
 * is looked up in the optionRules table, gets its value inline or from the next argument, and is
 * applied by its rule, whose criteria groups are added to o.given. After the walk it checks which
 * options may go together and then takes the single folder argument, unless the index commands, a
 * profile or undo make it optional. CliRunCriteria then merges a profile with the command-line
 * criteria, and the help and version texts are built here too.
 */
#include "cli/CliOptions.h"

#include "search/DatePresets.h"
#include "support/Numbers.h"
#include "support/Version.h"

#include <QDate>

namespace {
// The index is the column number in the order of the names, so "size" gives 2; the match is exact
// and case-sensitive.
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

// Matched case-insensitively, so "AUTO" gives index 5; anything outside the list fails and leaves
// index as it was.
bool ParseEncoding(const QString &value, int &index)
{
    // In the order of the CbxEncoding items; "auto" is "Automatisch".
    static const char *const names[] = {"ansi", "oem", "mac", "utf16le", "utf16be", "auto"};
    for (int i = 0; i < 6; ++i) {
        if (value.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

// The empty text passes; any other text must be a valid ISO date of the form YYYY-MM-DD.
bool ValidDateText(const QString &value)
{
    return value.isEmpty() || QDate::fromString(value, Qt::ISODate).isValid();
}
} // namespace

namespace {

// The text is checked here but kept as given, and both the switch and the text are set only on
// success.
bool SetSize(const QString &v, bool &on, QString &field, QString &error)
{
    // The window's size fields take digits only; the same holds here. The window reads
    // unreadable digits as no limit; here a number beyond the 64-bit range is refused, since
    // listing everything would silently ignore the option.
    switch (CheckSizeText(v)) {
    case stcNotDigits:
        error = QStringLiteral("Ungültige Größe \"%1\" (erwartet: Anzahl Bytes, nur Ziffern).").arg(v);
        return false;
    case stcTooLarge:
        error = QStringLiteral("Ungültige Größe \"%1\" (höchstens 9223372036854775807 Bytes).").arg(v);
        return false;
    case stcValid:
        break;
    }
    on = true;
    field = v;
    return true;
}

// The empty text is the ticked empty field, which the window's date fields also allow.
bool SetDate(const QString &v, bool &on, QDate &field, QString &error)
{
    // On error neither the switch nor the date is touched.
    if (!ValidDateText(v)) {
        error = QStringLiteral("Ungültiges Datum \"%1\" (erwartet: JJJJ-MM-TT).").arg(v);
        return false;
    }
    on = true;
    // For the empty text this stores an invalid QDate with the switch on, which is the ticked
    // empty field.
    field = QDate::fromString(v, Qt::ISODate);
    return true;
}

// --changed-within and --changed-before: a span back from the start of the run, or a point
// in time (search/DatePresets.h).
bool SetChanged(const QString &v, std::optional<qint64> &limit, QString &error)
{
    // A span is measured back from the current time and system time zone; an empty result marks
    // failure and ends the parsing.
    limit = ParseChangedLimit(v, QDateTime::currentDateTime(), QTimeZone::systemTimeZone(), error);
    return limit.has_value();
}

// One option: its names, whether it takes a value, and what it sets. A flag's setter gets
// an empty value.
struct TOptionRule {
    const char *shortName; // null when there is none
    const char *longName;  // null when there is none
    bool takesValue;
    // Returns false with error filled to stop parsing; the value is empty for options that take
    // none.
    bool (*apply)(TCliOptions &o, const QString &v, QString &error);
    // Options that are not search criteria leave this empty and so never mark anything in o.given.
    TCriteriaFields fields = {}; // the criteria groups the option sets
};

// FindOption returns the first rule whose short or long name matches, and only the two-character
// short names can carry an attached value such as "-j4".
const TOptionRule optionRules[] = {
    {"-n", "--name", true, [](TCliOptions &o, const QString &v, QString &) { o.criteria.fileNames = v; return true; }, cfFileNames},
    {nullptr, "--no-subdirs", false,
     [](TCliOptions &o, const QString &, QString &) { o.criteria.includeSubdirs = false; return true; }, cfIncludeSubdirs},
    {nullptr, "--no-folders", false,
     [](TCliOptions &o, const QString &, QString &) { o.criteria.searchFolders = false; return true; }, cfSearchFolders},
    {"-0", nullptr, false,
     [](TCliOptions &o, const QString &, QString &) { o.nulTerminated = true; return true; }},
    {"-l", "--list", false, [](TCliOptions &o, const QString &, QString &) { o.list = true; return true; }},
    {"-r", "--reverse", false, [](TCliOptions &o, const QString &, QString &) { o.reverse = true; return true; }},
    {nullptr, "--count", false, [](TCliOptions &o, const QString &, QString &) { o.count = true; return true; }},
    {nullptr, "--json", false, [](TCliOptions &o, const QString &, QString &) { o.json = true; return true; }},
    {nullptr, "--skipped", false, [](TCliOptions &o, const QString &, QString &) { o.skipped = true; return true; }},
    {"-h", "--help", false, [](TCliOptions &o, const QString &, QString &) { o.help = true; return true; }},
    {nullptr, "--version", false, [](TCliOptions &o, const QString &, QString &) { o.version = true; return true; }},
    {"-c", "--case-sensitive", false,
     [](TCliOptions &o, const QString &, QString &) { o.criteria.caseSensitive = true; return true; }, cfCaseSensitive},
    {"-z", "--dokumente", false,
     [](TCliOptions &o, const QString &, QString &) { o.criteria.searchDocuments = true; return true; },
     cfSearchDocuments},
    {"-I", "--skip-binary", false,
     [](TCliOptions &o, const QString &, QString &) { o.criteria.skipBinary = true; return true; }, cfSkipBinary},
    {"-s", "--sort", true,
     [](TCliOptions &o, const QString &v, QString &error) {
         // Only the exact column names are accepted.
         int column = 0;
         if (!ParseSortColumn(v, column)) {
             error = QStringLiteral("Unbekannte Sortierspalte \"%1\" (erlaubt: name, folder, size, type, date).")
                         .arg(v);
             return false;
         }
         o.sortColumn = column;
         return true;
     }},
    {nullptr, "--size-from", true,
     [](TCliOptions &o, const QString &v, QString &error) { return SetSize(v, o.criteria.sizeFromOn, o.criteria.sizeFromText, error); },
     cfSizeFrom},
    {nullptr, "--size-to", true,
     [](TCliOptions &o, const QString &v, QString &error) { return SetSize(v, o.criteria.sizeToOn, o.criteria.sizeToText, error); },
     cfSizeTo},
    {nullptr, "--date-from", true,
     [](TCliOptions &o, const QString &v, QString &error) { return SetDate(v, o.criteria.dateFromOn, o.criteria.dateFrom, error); },
     cfDateFrom},
    {nullptr, "--date-to", true,
     [](TCliOptions &o, const QString &v, QString &error) { return SetDate(v, o.criteria.dateToOn, o.criteria.dateTo, error); },
     cfDateTo},
    {nullptr, "--changed-within", true,
     [](TCliOptions &o, const QString &v, QString &error) { return SetChanged(v, o.criteria.changedAfterMs, error); },
     cfChanged},
    {nullptr, "--changed-before", true,
     [](TCliOptions &o, const QString &v, QString &error) { return SetChanged(v, o.criteria.changedBeforeMs, error); },
     cfChanged},
    {"-X", "--ausschliessen", true,
     [](TCliOptions &o, const QString &v, QString &) { o.criteria.excludeNames = v; return true; }, cfExclude},
    {"-t", "--text", true, [](TCliOptions &o, const QString &v, QString &) { o.criteria.term = v; return true; }, cfTerm},
    {nullptr, "--regex", false, [](TCliOptions &o, const QString &, QString &) { o.criteria.regex = true; return true; },
     cfRegex},
    {"-e", "--encoding", true,
     [](TCliOptions &o, const QString &v, QString &error) {
         // ParseEncoding writes the index straight into the criteria on success.
         if (ParseEncoding(v, o.criteria.encodingIndex))
             return true;
         error = QStringLiteral("Unbekannte Codierung \"%1\" (erlaubt: ansi, oem, mac, utf16le, utf16be, auto).")
                     .arg(v);
         return false;
     },
     cfEncoding},
    {"-j", "--threads", true,
     [](TCliOptions &o, const QString &v, QString &error) {
         bool ok = false;
         const int n = v.toInt(&ok);
         // toInt fails on any text that is not a whole number, e.g. "4x"; the accepted range is 1
         // to 256.
         if (!ok || n < 1 || n > 256) {
             error = QStringLiteral("Die Zahl der Threads muss zwischen 1 und 256 liegen: \"%1\".").arg(v);
             return false;
         }
         o.threads = n;
         return true;
     }},
    {nullptr, "--io-depth", true,
     [](TCliOptions &o, const QString &v, QString &error) {
         bool ok = false;
         const int n = v.toInt(&ok);
         // Zero is allowed here, unlike the thread count.
         if (!ok || n < 0 || n > 256) {
             error = QStringLiteral("Die Lesetiefe muss zwischen 0 und 256 liegen: \"%1\".").arg(v);
             return false;
         }
         o.readDepth = n;
         return true;
     }},
    {"-C", "--context", true,
     [](TCliOptions &o, const QString &v, QString &error) {
         bool ok = false;
         const int n = v.toInt(&ok);
         // From 0 to 10; even 0 turns the preview on, then with no lines around each find.
         if (!ok || n < 0 || n > 10) {
             error = QStringLiteral("Die Zahl der Zeilen vor/nach Fundort muss zwischen 0 und 10 liegen: \"%1\".").arg(v);
             return false;
         }
         // -C switches the preview on as well as setting the number of lines around each find.
         o.criteria.showPreview = true;
         o.criteria.countSurroundingLines = n;
         return true;
     },
     cfPreview},
    {nullptr, "--replace", true, [](TCliOptions &o, const QString &v, QString &) { o.replace = v; return true; }},
    {nullptr, "--write", false, [](TCliOptions &o, const QString &, QString &) { o.write = true; return true; }},
    {nullptr, "--keep-case", false, [](TCliOptions &o, const QString &, QString &) { o.keepCase = true; return true; }},
    {nullptr, "--keep-date", false, [](TCliOptions &o, const QString &, QString &) { o.keepDate = true; return true; }},
    {nullptr, "--undo", false, [](TCliOptions &o, const QString &, QString &) { o.undo = true; return true; }},
    {nullptr, "--index", false, [](TCliOptions &o, const QString &, QString &) { o.useIndex = true; return true; }},
    {nullptr, "--update-index", false,
     [](TCliOptions &o, const QString &, QString &) { o.updateIndex = true; return true; }},
    {nullptr, "--index-status", false,
     [](TCliOptions &o, const QString &, QString &) { o.indexStatus = true; return true; }},
    {"-p", "--profile", true, [](TCliOptions &o, const QString &v, QString &) { o.profile = v; return true; }},
    {nullptr, "--save-profile", true,
     [](TCliOptions &o, const QString &v, QString &) { o.saveProfile = v; return true; }},
};

// A linear search comparing each argument exactly against both names; null names never match.
const TOptionRule *FindOption(const QString &arg)
{
    for (const TOptionRule &rule : optionRules) {
        if ((rule.shortName && arg == QLatin1String(rule.shortName)) ||
            (rule.longName && arg == QLatin1String(rule.longName)))
            return &rule;
    }
    return nullptr;
}

// The replace options go together with a search and its output only so far as they make sense.
bool CheckReplaceOptions(const TCliOptions &o, QString &error)
{
    // Undo restores the last replacement, so it cannot be combined with starting a new one.
    if (o.undo && (o.replace || o.write)) {
        error = QStringLiteral("Die Option --undo lässt sich nicht mit --replace oder --write verbinden.");
        return false;
    }
    // The write and keep options only have a meaning for a replacement.
    if (!o.replace && (o.write || o.keepCase || o.keepDate)) {
        error = QStringLiteral("Die Optionen --write, --keep-case und --keep-date gelten nur mit --replace.");
        return false;
    }
    // Replacement has its own output, so the listing, NUL, found-line and profile-saving modes are
    // refused with it.
    if (o.replace && (o.list || o.nulTerminated || o.PrintsFoundLines() || !o.saveProfile.isEmpty())) {
        error = QStringLiteral("Die Option --replace lässt sich nicht mit -l, -0, -C oder --save-profile verbinden.");
        return false;
    }
    return true;
}

} // namespace

bool ParseCliOptions(const QStringList &args, TCliOptions &o, QString &error)
{
    QStringList positional;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args.at(i);
        // A lone "-" and any word not starting with "-" are positional, as is every argument after
        // "--".
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            positional.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // "--name=x" is the same as "--name x".
        QString value;
        bool hasInline = false;
        if (arg.startsWith(QLatin1String("--"))) {
            // Only long options are split at "=", e.g. "--size-from=100" gives arg "--size-from"
            // and value "100"; "--name=" gives an empty value that still counts as given.
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            if (eq > 0) {
                value = arg.mid(eq + 1);
                arg = arg.left(eq);
                hasInline = true;
            }
        }
        const TOptionRule *rule = FindOption(arg);
        // "-j4" is the same as "-j 4".
        if (!rule && !hasInline && arg.size() > 2 && !arg.startsWith(QLatin1String("--"))) {
            rule = FindOption(arg.left(2));
            if (rule && rule->takesValue) {
                value = arg.mid(2);
                arg = arg.left(2);
                hasInline = true;
            } else {
                rule = nullptr;
            }
        }
        if (!rule) {
            error = QStringLiteral("Unbekannte Option \"%1\". Hilfe mit --help.").arg(arg);
            return false;
        }
        // E.g. "--json=1" is refused.
        if (!rule->takesValue && hasInline) {
            error = QStringLiteral("Die Option %1 nimmt keinen Wert.").arg(arg);
            return false;
        }
        if (rule->takesValue && !hasInline) {
            // An option needing a value cannot be the last argument.
            if (i + 1 >= args.size()) {
                error = QStringLiteral("Die Option %1 braucht einen Wert.").arg(arg);
                return false;
            }
            // The next argument is taken as the value even if it starts with "-", so "-t -x"
            // searches for "-x".
            value = args.at(++i);
        }
        if (!rule->apply(o, value, error))
            return false;
        // Recorded only after a successful apply, so a refused option never marks its group as
        // given.
        o.given |= rule->fields;
    }
    // Help and version skip every later check and need no folder.
    if (o.help || o.version)
        return true;
    // JSON output has its own record layout, so the plain listing modes cannot be mixed with it.
    if (o.json && (o.list || o.nulTerminated)) {
        error = QStringLiteral("Die Option --json lässt sich nicht mit -l oder -0 verbinden.");
        return false;
    }
    // The replace checks come before the folder checks, so their message wins when both fail.
    if (!CheckReplaceOptions(o, error))
        return false;
    // Changed-within and changed-before are relative to the run's start and have no place in a
    // saved profile.
    if (!o.saveProfile.isEmpty() && o.given.testFlag(cfChanged)) {
        error = QStringLiteral("--changed-within und --changed-before lassen sich nicht in einem Profil speichern "
                               "(im Fenster: Zeitraum).");
        return false;
    }
    // The index's own commands stand alone; --update-index takes any number of folders.
    if (o.updateIndex || o.indexStatus) {
        // Only one of the index commands can run at a time.
        if (o.updateIndex && o.indexStatus) {
            error = QStringLiteral("Die Optionen --update-index und --index-status lassen sich nicht verbinden.");
            return false;
        }
        // The status command takes no folder, while the update takes any number of them.
        if (o.indexStatus && !positional.isEmpty()) {
            error = QStringLiteral("Die Option --index-status nimmt kein ORDNER-Argument.");
            return false;
        }
        // Here every positional word is a folder, and the search criteria are not filled in.
        o.indexFolders = positional;
        return true;
    }
    // A profile brings its folders along, and a profile to be written may leave them empty;
    // undo needs none.
    const bool folderOptional = !o.profile.isEmpty() || !o.saveProfile.isEmpty() || o.undo;
    // More than one positional argument is refused; several start folders go into one argument
    // separated by ";".
    if (positional.size() > 1 || (positional.isEmpty() && !folderOptional)) {
        error = positional.isEmpty() ? QStringLiteral("Kein Verzeichnis angegeben. Hilfe mit --help.")
                                     : QStringLiteral("Nur ein ORDNER-Argument erlaubt (mehrere Verzeichnisse mit \";\" trennen).");
        return false;
    }
    if (!positional.isEmpty()) {
        // The folder text goes into the criteria unchanged and is marked as given, so it overrides
        // a profile's folder.
        o.criteria.path = positional.first();
        o.given |= cfPath;
    }
    return true;
}

std::optional<TSearchCriteria> CliRunCriteria(const TCliOptions &o, QString &error)
{
    // Without a profile to read or write, the command-line criteria are used as they are.
    if (o.profile.isEmpty() && o.saveProfile.isEmpty())
        return o.criteria;
    // o.given is passed along so that only the criteria named on the command line override the
    // profile's, as the help text says.
    std::optional<TSearchCriteria> criteria = CliCriteria(o.profile, o.criteria, o.given, error);
    // A profile's preset ("Letzte 7 Tage") searches the days before this run; a profile to be
    // written keeps the preset itself.
    if (criteria && o.saveProfile.isEmpty())
        ApplyDatePreset(*criteria, QDateTime::currentDateTime());
    // On failure this is empty and error carries the message.
    return criteria;
}

QString CliHelpText()
{
    // The JSON layout described here follows the records written in CliJson.cpp, and the two have
    // to stay in step.
    return QStringLiteral(
        "Aufruf: zolvfind-cli [OPTIONEN] ORDNER\n"
        "        zolvfind-cli -p PROFIL [OPTIONEN] [ORDNER]\n"
        "        zolvfind-cli --update-index [ORDNER...]\n"
        "        zolvfind-cli --index-status\n"
        "Sucht Dateien und Verzeichnisse wie Tarnel Zolvane, ohne Fenster.\n"
        "ORDNER ist der Text des Verzeichnisfelds (mehrere Startverzeichnisse mit \";\" getrennt);\n"
        "eine Datei darin wird als einziger Eintrag ihres Ordners durchsucht.\n"
        "\n"
        "Suchkriterien:\n"
        "  -n, --name MASKEN        Namensmasken, mit \";\" getrennt (z. B. \"*.txt;*.doc\")\n"
        "  -X, --ausschliessen MASKEN  Dateien und Verzeichnisse dieser Namen (Masken mit \";\"\n"
        "                           getrennt) weder aufführen noch lesen noch betreten;\n"
        "                           \"name/\" nur Verzeichnisse, \"**/name\" in jeder Tiefe (wie\n"
        "                           \"name\"), \"sub/name\" der Pfad unter dem Startverzeichnis,\n"
        "                           \"/pfad/name\" der ganze Pfad; \"*\" und \"?\" nie über \"/\"\n"
        "                           hinweg, \"**\" für beliebig viele Ordner\n"
        "      --no-subdirs         Unterverzeichnisse nicht einschließen\n"
        "      --no-folders         Verzeichnisse nie als Treffer aufführen\n"
        "      --size-from BYTES    Größe von (Bytes)\n"
        "      --size-to BYTES      Größe bis (Bytes)\n"
        "      --date-from JJJJ-MM-TT  Datum von\n"
        "      --date-to JJJJ-MM-TT    Datum bis ('' ist das leere, angekreuzte Feld)\n"
        "      --changed-within ZEIT  geändert in dieser Zeit vor dem Start (7d, 12h, 30min,\n"
        "                           2weeks, 1h30min; Einheiten s, min, h, d, w, auch\n"
        "                           ausgeschrieben: seconds, minutes, hours, days, weeks,\n"
        "                           Tage, Wochen ...; keine Monate) oder seit dem Zeitpunkt\n"
        "                           JJJJ-MM-TT [hh:mm[:ss]] (Ortszeit)\n"
        "      --changed-before ZEIT  geändert vor dem Zeitpunkt oder vor dieser Zeit vor dem\n"
        "                           Start (Angabe wie bei --changed-within)\n"
        "  -t, --text TEXT          Text im Dateiinhalt\n"
        "      --regex              TEXT ist ein regulärer Ausdruck (PCRE2), je Zeile gesucht\n"
        "  -e, --encoding CODIERUNG ansi, oem, mac, utf16le, utf16be oder auto (jede Datei nach\n"
        "                           ihrem Anfang; Standard: ansi)\n"
        "  -c, --case-sensitive     Groß-/Kleinschreibung beachten\n"
        "  -z, --dokumente          auch in Dokumenten (PDF, Office, ODF, EPUB) und Archiven\n"
        "                           (ZIP, 7z, tar, cpio, .gz, .bz2, .xz, .zst) suchen; eine\n"
        "                           Datei im Archiv heißt ARCHIV//PFAD/IM/ARCHIV\n"
        "  -I, --skip-binary        Binärdateien überspringen (NUL-Bytes am Anfang, nicht\n"
        "                           UTF-16); mit -e auto gilt das immer\n"
        "\n"
        "Suchprofile (.zvp, wie sie das Fenster öffnet und speichert):\n"
        "  -p, --profile DATEI      Suchkriterien aus dem Profil; ORDNER und die übrigen\n"
        "                           Suchkriterien der Befehlszeile gelten darüber\n"
        "      --save-profile DATEI Suchkriterien als Profil speichern, ohne zu suchen\n"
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
        "      --json               jede Angabe als JSON-Objekt, eines je Zeile (siehe unten)\n"
        "      --skipped            nach den Treffern, was nicht durchsucht wurde: je Zeile\n"
        "                           Pfad, Tabulator, Grund (mit -0 durch NUL abgeschlossen)\n"
        "  -h, --help               diese Hilfe\n"
        "      --version            Programmname und Version\n"
        "\n"
        "Ersetzen (nur mit -t):\n"
        "      --replace TEXT       jede Fundstelle in den Trefferdateien durch TEXT ersetzen;\n"
        "                           ohne --write nur als Unterschiede (diff -u) zeigen, ohne\n"
        "                           etwas zu ändern. Mit --regex setzen $1, ${1}, ${Name} die\n"
        "                           Gruppen ein, $$ ein Dollarzeichen\n"
        "      --write              die Dateien wirklich ändern; jede wird zuvor gesichert\n"
        "                           (unter $XDG_STATE_HOME/zolvfind/backups/)\n"
        "      --keep-case          Groß-/Kleinschreibung beibehalten: klein, GROSS oder\n"
        "                           Großer Anfang wie die Fundstelle\n"
        "      --keep-date          Änderungsdatum beibehalten\n"
        "      --undo               das letzte Ersetzen rückgängig machen (nur Dateien, die\n"
        "                           seither unverändert sind)\n"
        "\n"
        "Index der Namen (in $XDG_CACHE_HOME/zolvfind/, nur für den Benutzer lesbar):\n"
        "      --index              die Auflistung der Ordner, die der Index kennt und die\n"
        "                           seither unverändert sind, aus dem Index nehmen statt sie\n"
        "                           zu lesen; die Treffer sind dieselben wie ohne Index\n"
        "                           (Größe, Datum und Inhalt stets von der Platte)\n"
        "      --update-index [ORDNER...]  die Ordner in den Index aufnehmen und ihn auf\n"
        "                           den neuesten Stand bringen (nur geänderte Ordner werden\n"
        "                           gelesen; mit niedriger CPU- und E/A-Priorität)\n"
        "      --index-status       indizierte Ordner, Zahl der Einträge, Größe und Alter\n"
        "\n"
        "Ablauf:\n"
        "  -j, --threads N          mit N Threads suchen (Standard: einer je Prozessorkern);\n"
        "                           Treffer und Reihenfolge sind bei jeder Zahl dieselben\n"
        "      --io-depth N         so viele Dateien zugleich vorauslesen, wenn ihr Inhalt\n"
        "                           nicht im Speicher liegt (Standard: nach dem Speicher des\n"
        "                           ersten Ordners, 16 bei SSD, virtueller Platte und Netz,\n"
        "                           2 in Plattenreihenfolge bei Festplatten; 0: nie)\n"
        "\n"
        "JSON-Ausgabe (--json), ein Objekt je Zeile, in dieser Folge:\n"
        "  {\"type\":\"begin\",\"folder\":...}   je Startverzeichnis\n"
        "  {\"type\":\"hit\",\"path\":...,\"name\":...,\"folder\":...,\"size\":BYTES,\n"
        "   \"mtime\":\"JJJJ-MM-TTThh:mm:ss.zzz+hh:mm\",\"type_text\":...,\"kind\":\"file\"}\n"
        "                           je Treffer in Listenfolge (Zeitzone Z für UTC); bei\n"
        "                           Ordnern \"kind\":\"folder\" und \"size\":null\n"
        "  {\"type\":\"line\",\"path\":...,\"line_number\":N,\"text\":...,\"context\":false,\n"
        "   \"ranges\":[[VON,BIS],...]}\n"
        "                           mit -C je Fundzeile (Umfeldzeilen: \"context\":true); die\n"
        "                           Vorkommen als Bytebereiche im UTF-8 von \"text\"; von einer\n"
        "                           sehr langen Zeile nur der Anfang, mit \"shortened\":true\n"
        "  {\"type\":\"summary\",\"hits\":N,\"lines\":N,\"occurrences\":N,\"seconds\":S,\n"
        "   \"cancelled\":false,\"errors\":N,\"skipped\":N}\n"
        "                           am Ende; nach Strg+C \"cancelled\":true; \"errors\" die\n"
        "                           Fehler, die auf der Standardfehlerausgabe stehen;\n"
        "                           \"skipped\" was nicht durchsucht wurde, mit --skipped\n"
        "                           davor je eines: {\"type\":\"skipped\",\"path\":...,\"reason\":...}\n"
        "  Texte sind UTF-8. Ein Pfad, Name oder Ordner, der kein gültiges UTF-8 ist, steht\n"
        "  lesbar (jedes fremde Byte als U+FFFD) und daneben mit seinen genauen Bytes in\n"
        "  Base64: \"path_base64\", \"name_base64\", \"folder_base64\".\n"
        "  Mit --replace statt der Treffer je Datei mit Fundstellen:\n"
        "  {\"type\":\"replace\",\"path\":...,\"count\":N,\"written\":true}\n"
        "                           oder \"written\":false, mit \"skipped\":GRUND, wenn die\n"
        "                           Datei nicht geändert wurde oder werden kann\n"
        "\n"
        "Fehler unterwegs stehen auf der Standardfehlerausgabe, und die Suche geht weiter:\n"
        "\"Ordner nicht gefunden: ...\", \"Keine Berechtigung: ...\" (auch für Unterordner),\n"
        "eine Datei, die sich nicht lesen lässt, eine Zeile, die für den regulären Ausdruck\n"
        "zu aufwendig ist (mit Pfad und Zeilennummer).\n"
        "Auf einem Terminal stehen Steuerzeichen in Namen wie bei ls maskiert ('a'$'\\033''b');\n"
        "umgeleitete Ausgabe, -0 und --json behalten die genauen Bytes.\n"
        "\n"
        "Rückgabewert: 0 Treffer gefunden (oder Profil gespeichert), 1 nichts gefunden,\n"
        "2 Fehler (auch: Profildatei nicht gefunden, ungültiger regulärer Ausdruck, ein Fehler\n"
        "unterwegs, selbst wenn etwas gefunden wurde).\n"
        "Mit --replace: 0 ersetzt (ohne --write: es gäbe etwas zu ersetzen), 1 keine\n"
        "Fundstelle, 2 eine Datei ließ sich nicht ändern (Codierung, seit der Suche geändert,\n"
        "schreibgeschützt, Schreibfehler) oder die Sicherung misslang. Mit --undo: 0 alles\n"
        "wiederhergestellt, 1 nichts rückgängig zu machen, 2 eine Datei nicht wiederhergestellt.\n");
}

QString CliVersionText()
{
    // Product name and version as read by ReadVersionValue, in the form "zolvfind-cli (name)
    // version".
    return QStringLiteral("zolvfind-cli (%1) %2\n").arg(ReadVersionValue(QStringLiteral("ProductName")),
                                                      ReadVersionValue(QStringLiteral("ProductVersion")));
}
