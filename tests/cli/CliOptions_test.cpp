// The headless front end's options, one row per case: what the arguments set, or the German
// message that refuses them.
#include "cli/CliOptions.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>

namespace {
// One row of the table: a name for messages, the argument list, and a check on the parsed options.
// With no check, the parse must fail and its message must contain the error fragment.
struct TOptionCase {
    const char *name;
    QStringList args;
    std::function<bool(const TCliOptions &)> check; // null: the arguments are refused
    const char *error = "";                          // part of the message of a refusal
};
} // namespace

// Each row is parsed into fresh options, so no row sees another row's settings.
TEST(CliOptions, Table)
{
    using O = const TCliOptions &;
    const TOptionCase cases[] = {
        {"folder only", {"/a;/b"}, [](O o) {
             // A single positional argument with semicolons stays one path string. The defaults
             // include subfolders and folders, with no preview and no printed found lines.
             return o.criteria.path == "/a;/b" && o.criteria.fileNames.isEmpty() && o.criteria.includeSubdirs &&
                    o.criteria.searchFolders && !o.criteria.showPreview && !o.PrintsFoundLines();
         }},
        {"name short and long", {"-n", "*.txt", "/a"}, [](O o) { return o.criteria.fileNames == "*.txt"; }},
        {"name inline", {"--name=*.doc;*.txt", "/a"}, [](O o) { return o.criteria.fileNames == "*.doc;*.txt"; }},
        {"flags", {"--no-subdirs", "--no-folders", "-0", "-l", "-r", "--count", "-c", "/a"}, [](O o) {
             // -c sets case sensitivity, while --count is a separate output flag. Both may be
             // given together.
             return !o.criteria.includeSubdirs && !o.criteria.searchFolders && o.nulTerminated && o.list &&
                    o.reverse && o.count && o.criteria.caseSensitive;
         }},
        {"documents short and long", {"-z", "/a"}, [](O o) { return o.criteria.searchDocuments; }},
        {"documents long", {"--dokumente", "/a"},
         [](O o) { return o.criteria.searchDocuments && o.given.testFlag(cfSearchDocuments); }},
        {"documents off by default", {"/a"}, [](O o) { return !o.criteria.searchDocuments; }},
        {"sort column", {"-s", "date", "/a"}, [](O o) { return o.sortColumn == 4; }},
        {"sizes tick their limits", {"--size-from", "0", "--size-to", "9223372036854775807", "/a"}, [](O o) {
             // The largest signed 64-bit value is accepted, and each limit is kept as its text
             // with its switch ticked.
             return o.criteria.sizeFromOn && o.criteria.sizeFromText == "0" && o.criteria.sizeToOn &&
                    o.criteria.sizeToText == "9223372036854775807";
         }},
        {"empty date is the ticked empty field", {"--date-to", "", "/a"},
         [](O o) { return o.criteria.dateToOn && o.criteria.dateTo.isNull() && !o.criteria.dateFromOn; }},
        {"text, encoding and context", {"-t", " zolv ", "-e", "UTF16BE", "-C", "10", "/a"},
         [](O o) {
             // The term keeps its leading and trailing spaces, and UTF16BE selects encoding index
             // 4. -C both sets the line count and turns on the preview, which makes found lines
             // printed.
             return o.criteria.term == " zolv " && o.criteria.encodingIndex == 4 && o.criteria.showPreview &&
                    o.criteria.countSurroundingLines == 10 && o.PrintsFoundLines();
         }},
        {"patterns: exclusion, regex, each file's encoding",
         {"-X", ".git;*.bak", "--regex", "-t", "a+b", "-e", "auto", "/a"},
         [](O o) {
             // auto selects encoding index 5. given holds exactly the fields the options named,
             // plus cfPath from the positional folder.
             return o.criteria.excludeNames == ".git;*.bak" && o.criteria.regex && o.criteria.encodingIndex == 5 &&
                    o.given == (cfExclude | cfRegex | cfTerm | cfEncoding | cfPath);
         }},
        {"exclusion long", {"--ausschliessen=node_modules", "/a"},
         [](O o) { return o.criteria.excludeNames == "node_modules"; }},
        {"dash folder after --", {"--", "-n"}, [](O o) { return o.criteria.path == "-n" && o.criteria.fileNames.isEmpty(); }},
        {"help needs no folder", {"--help"}, [](O o) { return o.help; }},
        {"size beyond 64 bits", {"--size-from", "99999999999999999999", "/a"}, nullptr,
         "Ungültige Größe \"99999999999999999999\""},
        {"size one past the largest", {"--size-to", "9223372036854775808", "/a"}, nullptr, "höchstens"},
        {"negative size", {"--size-to", "-5", "/a"}, nullptr, "nur Ziffern"},
        {"size with a sign", {"--size-from", "+5", "/a"}, nullptr, "nur Ziffern"},
        {"bad date", {"--date-from", "30.03.2021", "/a"}, nullptr, "Ungültiges Datum"},
        // The span reaches back from the moment of parsing; a minute's leeway covers a slow machine.
        {"changed within a span", {"--changed-within", "7d", "/a"}, [](O o) {
             // The span is measured back from now: 7 days is 604,800,000 ms, and the difference
             // must lie within that plus one minute. Only the after-limit is set, and the window's
             // date fields stay off.
             const qint64 back = QDateTime::currentMSecsSinceEpoch() - *o.criteria.changedAfterMs;
             return back >= 7 * 86400000LL && back < 7 * 86400000LL + 60000 && !o.criteria.changedBeforeMs &&
                    !o.criteria.dateFromOn && o.given == (cfChanged | cfPath);
         }},
        {"changed before a date", {"--changed-before=2026-01-01", "/a"}, [](O o) {
             // A bare date stands for local midnight of that day, and only the before-limit is
             // set.
             return o.criteria.changedBeforeMs ==
                        QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch() &&
                    !o.criteria.changedAfterMs;
         }},
        {"changed before a span", {"--changed-before", "2weeks", "/a"}, [](O o) {
             // Two weeks is at least 1,209,600,000 ms back. Only the lower bound is checked here.
             return QDateTime::currentMSecsSinceEpoch() - *o.criteria.changedBeforeMs >= 14 * 86400000LL;
         }},
        {"changed within without a unit", {"--changed-within", "7", "/a"}, nullptr,
         "Ungültige Zeitangabe \"7\" (erwartet: Dauer wie 7d"},
        {"changed within in months", {"--changed-within", "1M", "/a"}, nullptr, "Ungültige Zeitangabe"},
        {"changed before no date", {"--changed-before", "2026-13-01", "/a"}, nullptr, "Ungültige Zeitangabe"},
        {"changed limits are no profile's", {"--save-profile", "p.zvp", "--changed-within", "1d"}, nullptr,
         "nicht in einem Profil speichern"},
        {"read depth apart from the threads", {"--io-depth", "32", "-j", "3", "/a"},
         [](O o) { return o.readDepth == 32 && o.threads == 3 && o.given == TCriteriaFields(cfPath); }},
        {"read depth by the storage", {"/a"}, [](O o) { return o.readDepth < 0; }},
        {"read depth 0 reads nothing ahead", {"--io-depth=0", "/a"}, [](O o) { return o.readDepth == 0; }},
        {"read depth above 256", {"--io-depth", "257", "/a"}, nullptr, "zwischen 0 und 256"},
        {"context above 10", {"-C", "11", "/a"}, nullptr, "zwischen 0 und 10"},
        {"unknown encoding", {"-e", "latin1", "/a"}, nullptr, "Unbekannte Codierung"},
        {"unknown sort column", {"-s", "owner", "/a"}, nullptr, "Unbekannte Sortierspalte"},
        {"value missing", {"/a", "-n"}, nullptr, "braucht einen Wert"},
        {"flag with a value", {"--count=1", "/a"}, nullptr, "nimmt keinen Wert"},
        {"unknown option", {"--bogus", "/a"}, nullptr, "Unbekannte Option"},
        {"no folder", {"-n", "*"}, nullptr, "Kein Verzeichnis"},
        {"two folders", {"/a", "/b"}, nullptr, "Nur ein ORDNER-Argument"},
        {"options mark the criteria they give", {"-n", "*", "-t", "x", "-C", "2", "--date-to", "", "/a"},
         [](O o) { return o.given == (cfFileNames | cfTerm | cfPreview | cfDateTo | cfPath); }},
        {"output options give no criteria", {"-l", "-s", "name", "-0", "--count", "/a"},
         [](O o) { return o.given == TCriteriaFields(cfPath); }},
        {"a profile brings its folder", {"--profile", "p.zvp", "-e", "mac"},
         [](O o) { return o.profile == "p.zvp" && o.criteria.path.isEmpty() && o.given == TCriteriaFields(cfEncoding); }},
        {"a profile to write needs no folder", {"--save-profile=neu.zvp", "--no-subdirs"},
         [](O o) { return o.saveProfile == "neu.zvp" && o.given == TCriteriaFields(cfIncludeSubdirs); }},
        {"a profile and two folders", {"-p", "p.zvp", "/a", "/b"}, nullptr, "Nur ein ORDNER-Argument"},
        {"profile without its file", {"/a", "-p"}, nullptr, "braucht einen Wert"},
        {"json", {"--json", "-s", "size", "-C", "1", "/a"}, [](O o) { return o.json && o.PrintsFoundLines(); }},
        {"json with list columns", {"--json", "-l", "/a"}, nullptr, "nicht mit -l oder -0"},
        {"json with NUL ends", {"-0", "--json", "/a"}, nullptr, "nicht mit -l oder -0"},
    };
    // Each case gets its own options and error string, so nothing leaks between rows.
    for (const TOptionCase &c : cases) {
        TCliOptions o;
        QString error;
        const bool ok = ParseCliOptions(c.args, o, error);
        if (c.check) {
            // On an unexpected refusal the parser's message is printed with the case name.
            EXPECT_TRUE(ok) << c.name << ": " << error.toStdString();
            // ok is tested first, so a check never runs on options a failed parse left half
            // filled.
            EXPECT_TRUE(ok && c.check(o)) << c.name;
        } else {
            // Refusal rows must fail, and their message must contain the expected fragment.
            EXPECT_FALSE(ok) << c.name;
            // The fragments hold umlauts, so they are read as UTF-8 before the search.
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.name << ": " << error.toStdString();
        }
    }
}

TEST(CliOptions, CriteriaAreTheSearchPanelsFields)
{
    // Parses many options at once and compares the whole criteria against defaults with only the
    // named fields changed. Any field the parser changes unasked makes the comparison fail.
    TCliOptions o;
    QString error;
    ASSERT_TRUE(ParseCliOptions({"-n", "*.txt", "-t", "x", "-e", "oem", "-c", "--no-folders", "--size-from", "5",
                                 "--date-to", "2021-03-30", "-C", "2", "/a"},
                                o, error));
    const TSearchCriteria &c = o.criteria;
    TSearchCriteria expected;
    expected.path = QStringLiteral("/a");
    expected.fileNames = QStringLiteral("*.txt");
    expected.term = QStringLiteral("x");
    // oem selects encoding index 1.
    expected.encodingIndex = 1;
    expected.caseSensitive = true;
    expected.searchFolders = false;
    expected.sizeFromOn = true;
    expected.sizeFromText = QStringLiteral("5");
    expected.dateToOn = true;
    expected.dateTo = QDate(2021, 3, 30);
    // No preview switch was given, yet -C 2 turns the preview on along with the line count.
    expected.showPreview = true;
    expected.countSurroundingLines = 2;
    EXPECT_TRUE(c == expected);
}
