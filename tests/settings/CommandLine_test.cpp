// The command line of the window program: which switches fill which fields, when the criteria
// start cleared, where a profile name is looked up.
#include "settings/CommandLine.h"

#include "support/PathText.h"
#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

// The rows of the table name only the fields they expect to be set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

const QSet<QString> kExisting = {"/cfg/Rechnungen.zvp", "/opt/zolv/Alt.zvp", "/opt/zolv/Rechnungen.zvp"};

// The context has fixed folders and no file-system access: fileExists only looks in kExisting, so
// the results do not depend on the machine.
TCommandLineContext Context()
{
    TCommandLineContext c;
    c.settingsFolder = "/cfg";
    c.programFolder = "/opt/zolv";
    c.currentFolder = "/home/u";
    c.fileExists = [](const QString &path) { return kExisting.contains(path); };
    return c;
}

// Builds the arguments as raw byte strings, the form ProcessCommandLine takes them in.
QList<QByteArray> Args(std::initializer_list<const char *> list)
{
    QList<QByteArray> args;
    for (const char *a : list)
        args << QByteArray(a);
    return args;
}

// An unset field is nullptr.
struct Expect {
    bool newProfile = false;
    // A profile of nullptr means no profile was given. Otherwise it is the full path expected
    // after the lookup, not the text typed.
    const char *profile = nullptr;
    const char *path = nullptr;
    const char *names = nullptr;
    const char *term = nullptr;
    bool autoStart = false;
    bool pathFromParameter = false;
    // An empty list means the row expects no error.
    QStringList errors;
    bool documents = false;
};

// A nullptr expectation means the field must be absent. That is not the same as an empty value:
// the "-T" row expects term to be set to "".
void ExpectField(const std::optional<QString> &field, const char *expected, const char *what)
{
    if (!expected) {
        EXPECT_FALSE(field.has_value()) << what << " set to " << field->toStdString();
    } else {
        // On failure, ASSERT_TRUE returns from this helper only, which skips the dereference below
        // while the calling test goes on to the next field.
        ASSERT_TRUE(field.has_value()) << what << " not set";
        EXPECT_EQ(*field, QString::fromUtf8(expected)) << what;
    }
}

} // namespace

TEST(CommandLine, SwitchesFolderArgumentAndProfileLookup)
{
    struct Case {
        const char *name;
        QList<QByteArray> args;
        Expect expect;
    };
    // The error for a bare name uses the name with .zvp added, not the program-folder path kept in
    // profileName.
    const QString missing = ProfileNotFoundText("Fehlt.zvp");
    // In these rows, newProfile is set when the first argument taken is a plain folder, -V, -D, -T
    // or -Z. A leading -S or -P leaves it unset even when field switches follow. Every field
    // switch, -Z and a lone folder set pathFromParameter. A plain argument counts only when it is
    // the only argument. Switch letters match in any case, and the third character is skipped
    // whatever it is, so "-Vx/srv" gives "/srv". A bare profile name is tried in the settings
    // folder, then the program folder, and its extension is replaced by .zvp.
    const Case cases[] = {
        {"no arguments", {}, {}},
        {"single folder with blanks", Args({"/home/u/Meine Daten"}),
         {.newProfile = true, .path = "/home/u/Meine Daten", .pathFromParameter = true}},
        {"an argument beginning with / is a folder, not a switch", Args({"/srv/daten"}),
         {.newProfile = true, .path = "/srv/daten", .pathFromParameter = true}},
        {"/var is a folder too", Args({"/var"}), {.newProfile = true, .path = "/var", .pathFromParameter = true}},
        {"a relative folder is taken from the working folder", Args({"Belege/2024"}),
         {.newProfile = true, .path = "/home/u/Belege/2024", .pathFromParameter = true}},
        {"folder, names, text and autostart", Args({"-V:/a;/b", "-D:*.txt;*.md", "-T:Rechnung 2024", "-S"}),
         {.newProfile = true, .path = "/a;/b", .names = "*.txt;*.md", .term = "Rechnung 2024", .autoStart = true,
          .pathFromParameter = true}},
        {"autostart first: no new profile", Args({"-S", "-V:/a"}),
         {.path = "/a", .autoStart = true, .pathFromParameter = true}},
        {"-S anywhere, any case, with anything behind it", Args({"-d:*.c", "-sxyz"}),
         {.newProfile = true, .names = "*.c", .autoStart = true, .pathFromParameter = true}},
        {"the third character is skipped whatever it is", Args({"-Vx/srv", "-t=abc"}),
         {.newProfile = true, .path = "/srv", .term = "abc", .pathFromParameter = true}},
        {"a field switch alone empties its field", Args({"-T"}),
         {.newProfile = true, .term = "", .pathFromParameter = true}},
        {"the last of two folder switches counts", Args({"-S", "-V:/a", "-v:/b"}),
         {.path = "/b", .autoStart = true, .pathFromParameter = true}},
        {"blanks in the text are kept", Args({"-T: zwei Wörter "}),
         {.newProfile = true, .term = " zwei Wörter ", .pathFromParameter = true}},
        {"-Z alone ticks documents and starts from cleared criteria", Args({"-Z"}),
         {.newProfile = true, .pathFromParameter = true, .documents = true}},
        {"-z after a profile keeps the profile", Args({"-P:Rechnungen", "-z"}),
         {.profile = "/cfg/Rechnungen.zvp", .pathFromParameter = true, .documents = true}},
        {"a single -x does nothing", Args({"-x"}), {}},
        {"a single long option does nothing", Args({"--verbose"}), {}},
        {"-P without colon is no switch", Args({"-Pfoo"}), {}},
        {"two plain arguments are ignored", Args({"/a", "/b"}), {}},
        {"a plain argument beside a switch is ignored", Args({"-S", "/a"}), {.autoStart = true}},
        {"profile without folder: settings folder first", Args({"-P:Rechnungen"}),
         {.profile = "/cfg/Rechnungen.zvp"}},
        {"profile without folder: then the program folder, extension replaced", Args({"-p:Alt.txt"}),
         {.profile = "/opt/zolv/Alt.zvp"}},
        {"missing profile keeps the program-folder path and names the bare file", Args({"-P:Fehlt"}),
         {.profile = "/opt/zolv/Fehlt.zvp", .errors = {missing}}},
        {"profile with an absolute folder is taken as it is", Args({"-P:/x/y.profil"}),
         {.profile = "/x/y.zvp", .errors = {ProfileNotFoundText("/x/y.zvp")}}},
        {"profile with a relative folder is taken from the working folder", Args({"-P:sub/a"}),
         {.profile = "/home/u/sub/a.zvp", .errors = {ProfileNotFoundText("sub/a.zvp")}}},
        {"a dot in a folder name is no extension", Args({"-P:/x.d/prof"}),
         {.profile = "/x.d/prof.zvp", .errors = {ProfileNotFoundText("/x.d/prof.zvp")}}},
        {"profile then a folder: no new profile", Args({"-P:Rechnungen", "-V:/z"}),
         {.profile = "/cfg/Rechnungen.zvp", .path = "/z", .pathFromParameter = true}},
        {"a folder first, then a profile", Args({"-V:/z", "-P:Rechnungen"}),
         {.newProfile = true, .profile = "/cfg/Rechnungen.zvp", .path = "/z", .pathFromParameter = true}},
        {"two missing profiles give two errors, the last name counts", Args({"-P:Fehlt", "-P:Auch"}),
         {.profile = "/opt/zolv/Auch.zvp", .errors = {missing, ProfileNotFoundText("Auch.zvp")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh context, so no row sees another row's results.
        const TCommandLineResult r = ProcessCommandLine(c.args, Context());
        EXPECT_FALSE(r.help);
        EXPECT_EQ(r.newProfile, c.expect.newProfile);
        EXPECT_EQ(r.profileGiven, c.expect.profile != nullptr);
        EXPECT_EQ(r.profileName, QString::fromUtf8(c.expect.profile)); // nullptr gives the empty text
        ExpectField(r.path, c.expect.path, "path");
        ExpectField(r.fileNames, c.expect.names, "names");
        ExpectField(r.term, c.expect.term, "term");
        EXPECT_EQ(r.autoStart, c.expect.autoStart);
        EXPECT_EQ(r.pathFromParameter, c.expect.pathFromParameter);
        EXPECT_EQ(r.errors, c.expect.errors);
        EXPECT_EQ(r.searchDocuments, c.expect.documents);
    }
}

TEST(CommandLine, TextsAreCutAtTheirLimits)
{
    const QString longName(300, QLatin1Char('n'));
    const TCommandLineResult profile = ProcessCommandLine({"-P:" + longName.toUtf8()}, Context());
    EXPECT_EQ(profile.profileName, "/opt/zolv/" + QString(kCommandLineProfileLimit, QLatin1Char('n')) + ".zvp");
    EXPECT_EQ(profile.errors, QStringList{ProfileNotFoundText(QString(255, QLatin1Char('n')) + ".zvp")});

    // The -V value of 1500 characters is cut to kCommandLineFieldLimit. For the next two checks to
    // hold, the limit must be 1000 UTF-16 units: 1000 'd' fit whole, while 999 't' plus the
    // emoji's surrogate pair would make 1001.
    const TCommandLineResult field = ProcessCommandLine(
        {"-S", "-V:" + QByteArray(1500, 'v'), "-D:" + QByteArray(1000, 'd'), "-T:" + QByteArray(999, 't') + "\xf0\x9f\x98\x80"},
        Context());
    EXPECT_EQ(*field.path, QString(kCommandLineFieldLimit, QLatin1Char('v')));
    EXPECT_EQ(*field.fileNames, QString(1000, QLatin1Char('d')));
    // A character outside the basic plane at the limit is dropped whole, not cut in half.
    EXPECT_EQ(*field.term, QString(999, QLatin1Char('t')));
}

TEST(CommandLine, FolderBytesThatAreNotUtf8Survive)
{
    const QByteArray folder("/srv/\xff\xfe" "daten \xe4rger");
    // Bytes that are not UTF-8 must come back byte for byte through TextToPath, whether the folder
    // is a lone argument, a -V value, or a lower-case -v after -S.
    for (const QList<QByteArray> &args : {QList<QByteArray>{folder}, QList<QByteArray>{"-V:" + folder},
                                          QList<QByteArray>{"-S", "-v:" + folder}}) {
        const TCommandLineResult r = ProcessCommandLine(args, Context());
        ASSERT_TRUE(r.path.has_value());
        EXPECT_EQ(TextToPath(*r.path), folder);
    }
    // The same holds for a -D mask: the lone 0xe4 byte survives.
    const TCommandLineResult names = ProcessCommandLine({"-D:*\xe4*"}, Context());
    EXPECT_EQ(TextToPath(*names.fileNames), QByteArray("*\xe4*"));
}

TEST(CommandLine, HelpWinsOverEverythingElse)
{
    for (const char *help : {"-h", "--help"}) {
        // A help switch placed between other switches still wins, and the switches around it fill
        // nothing, not even the -V before it.
        const TCommandLineResult r = ProcessCommandLine({"-V:/a", help, "-S"}, Context());
        EXPECT_TRUE(r.help) << help;
        EXPECT_FALSE(r.autoStart);
        EXPECT_FALSE(r.path.has_value());
    }
    // "-H" is not help, although the field switches match in any case.
    EXPECT_FALSE(ProcessCommandLine({"-H"}, Context()).help);
    const char *const argv[] = {"zolvfind", "-S", "--help"};
    EXPECT_TRUE(IsHelpRequest(CommandLineArguments(3, argv)));
    // With a count of 2, the "--help" at index 2 is outside the arguments, so there is no help
    // request.
    EXPECT_FALSE(IsHelpRequest(CommandLineArguments(2, argv)));
    const QString text = CommandLineHelpText();
    for (const char *s : {"Aufruf: zolvfind", "-P:PROFIL", "-V:ORDNER", "-D:MASKEN", "-T:TEXT", "-S ", "--help"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
}

// No fileExists is set here, so the lookup probes the real temporary folders.
TEST(CommandLine, DefaultProbeLooksForRegularFilesInTheRealFolders)
{
    TempTree tree;
    tree.File("cfg/Rechnungen.zvp");
    tree.Folder("cfg/Ordner.zvp");
    tree.File("prog/Ordner.zvp");
    TCommandLineContext c;
    c.settingsFolder = tree.Path("cfg");
    c.programFolder = tree.Path("prog");
    // A folder of the profile's name is no profile: the program folder's file is taken.
    const TCommandLineResult r = ProcessCommandLine({"-P:Rechnungen", "-P:Ordner"}, c);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('|').toStdString();
    EXPECT_EQ(r.profileName, tree.Path("prog/Ordner.zvp"));
    EXPECT_EQ(ProcessCommandLine({"-P:Rechnungen"}, c).profileName, tree.Path("cfg/Rechnungen.zvp"));

    // A relative folder argument is taken from the real working folder.
    c.currentFolder = CurrentFolderText();
    // "." is resolved against the real working folder and cleaned, so the path has no trailing
    // "/.".
    EXPECT_EQ(*ProcessCommandLine({"."}, c).path, QDir::cleanPath(QDir::currentPath()));
}
