#include "settings/ExplorerMenu.h"

#include "support/Log.h"
#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Slurp(const QByteArray &path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool Exists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

mode_t Mode(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Runs argv (exact bytes) in Folder and waits.
int RunIn(const QList<QByteArray> &args, const QByteArray &folder)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.constData()) != 0)
            ::_exit(126);
        std::vector<char *> argv;
        for (const QByteArray &a : args)
            argv.push_back(const_cast<char *>(a.constData()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file URI as GIO writes it: every byte outside the unreserved and sub-delimiter set
// percent-encoded, so "'", "$", "&" and friends stay as they are.
QByteArray FileUri(const QByteArray &path)
{
    static const QByteArray keep = "-._~!$&'()*+,;=:@/";
    QByteArray uri = "file://";
    for (const char c : path) {
        const auto u = uchar(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || keep.contains(c))
            uri += c;
        else
            uri += '%' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
    }
    return uri;
}

// A key-file string value unescaped (\\, \n, \t, \r, \s).
QByteArray KeyFileValue(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(key + '='))
            continue;
        const QByteArray v = line.mid(key.size() + 1);
        QByteArray out;
        for (qsizetype i = 0; i < v.size(); ++i) {
            if (v[i] == '\\' && i + 1 < v.size()) {
                const char n = v[++i];
                out += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n == 's' ? ' ' : n;
            } else {
                out += v[i];
            }
        }
        return out;
    }
    return "<no key>";
}

// Splits a command line by the rules both the desktop-entry Exec key and GLib's shell
// parser share for what these files use: blanks separate, double quotes group, and inside
// them a backslash escapes only ", `, $ and \.
QList<QByteArray> SplitCommand(const QByteArray &line)
{
    QList<QByteArray> words;
    QByteArray word;
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && QByteArray("\"`$\\").contains(line[i + 1]))
                word += line[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ') {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

struct ExplorerMenuFixture : ::testing::Test {
    TempTree tree;
    QByteArray root = tree.NativeRoot();
    QByteArray dataHome = root + "data home";
    // A program and a folder whose names hold everything that breaks naive quoting.
    QByteArray programFolder = root + "bin 'it's' \"x\" $HOME %f `id` \\n";
    QByteArray program = programFolder + "/fake prog";
    QByteArray parent = root + "chosen";
    QByteArray folderName = QByteArray("a b \"q\" 'x' 100% $PWD `id` \\ \\\" \xff end");
    QByteArray folder = parent + '/' + folderName;
    QByteArray out = root + "argv.out";

    void SetUp() override
    {
        ASSERT_EQ(::mkdir(programFolder.constData(), 0755), 0);
        ASSERT_EQ(::mkdir(parent.constData(), 0755), 0);
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        // The fake program records how many arguments it got and the first one's bytes.
        QFile f(QFile::decodeName(program));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s' \"$#\" > \"$ZOLV_ARGV_OUT.count\"\nprintf '%s' \"$1\" > \"$ZOLV_ARGV_OUT\"\n");
        f.close();
        ::chmod(program.constData(), 0755);
        qputenv("ZOLV_ARGV_OUT", out);
    }
    void TearDown() override { qunsetenv("ZOLV_ARGV_OUT"); }

    QByteArray Entry(const QByteArray &relative) const { return dataHome + '/' + relative; }

    // The program's argument after a run, checked to be exactly one.
    QByteArray Received()
    {
        EXPECT_EQ(Slurp(out + ".count"), QByteArray("1"));
        const QByteArray got = Slurp(out);
        ::unlink(out.constData());
        ::unlink((out + ".count").constData());
        return got;
    }
};

} // namespace

TEST_F(ExplorerMenuFixture, EntriesCreatedTogetherAndRemovedTogether)
{
    // Files of others in the same folders stay.
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(dataHome + "/nemo/actions")));
    ASSERT_TRUE(QFile(QFile::decodeName(dataHome + "/nemo/actions/other.nemo_action")).open(QIODevice::WriteOnly));
    UpdateExplorerMenu(true, program, dataHome);
    EXPECT_EQ(Mode(Entry("kio/servicemenus/tarnel-zolvane.desktop")), 0755u);
    EXPECT_EQ(Mode(Entry("nautilus/scripts/Tarnel Zolvane...")), 0755u);
    EXPECT_EQ(Mode(Entry("nemo/actions/tarnel-zolvane-nemo.sh")), 0755u);
    EXPECT_EQ(Mode(Entry("nemo/actions/tarnel-zolvane.nemo_action")), 0644u);

    const QByteArray dolphin = Slurp(Entry("kio/servicemenus/tarnel-zolvane.desktop"));
    EXPECT_TRUE(dolphin.contains("Type=Service\n"));
    EXPECT_TRUE(dolphin.contains("MimeType=inode/directory;\n")); // the menu's filter, folders only
    EXPECT_FALSE(dolphin.contains("Type=Application"));
    EXPECT_TRUE(dolphin.contains("Name=Tarnel Zolvane...\n"));
    const QByteArray nemo = Slurp(Entry("nemo/actions/tarnel-zolvane.nemo_action"));
    for (const char *line : {"Selection=s\n", "Extensions=dir;\n", "Quote=double\n", "Name=Tarnel Zolvane...\n"})
        EXPECT_TRUE(nemo.contains(line)) << line;

    // Refreshed with the program's path of this start.
    UpdateExplorerMenu(true, root + "moved/zolvfind", dataHome);
    EXPECT_TRUE(Slurp(Entry("nautilus/scripts/Tarnel Zolvane...")).contains("'" + root + "moved/zolvfind'"));

    UpdateExplorerMenu(false, program, dataHome);
    for (const QByteArray &relative : FileManagerEntryPaths())
        EXPECT_FALSE(Exists(Entry(relative))) << relative.constData();
    EXPECT_TRUE(Exists(dataHome + "/nemo/actions/other.nemo_action"));
    UpdateExplorerMenu(false, program, dataHome); // nothing there: no error
}

TEST_F(ExplorerMenuFixture, NautilusScriptHandsOnTheFolderUnchanged)
{
    UpdateExplorerMenu(true, program, dataHome);
    const QByteArray script = Entry("nautilus/scripts/Tarnel Zolvane...");
    // GNOME Files passes names relative to the folder it shows and runs the script there.
    EXPECT_EQ(RunIn({"/bin/sh", script, folderName}, parent), 0);
    EXPECT_EQ(Received(), folder);
    EXPECT_EQ(RunIn({"/bin/sh", script, folder}, root), 0);
    EXPECT_EQ(Received(), folder);
    // A file chosen before the folder is passed over; no folder chosen: the folder shown.
    QFile(QFile::decodeName(parent + "/-file")).open(QIODevice::WriteOnly);
    EXPECT_EQ(RunIn({"/bin/sh", script, "-file", folderName}, parent), 0);
    EXPECT_EQ(Received(), folder);
    EXPECT_EQ(RunIn({"/bin/sh", script}, folder), 0);
    EXPECT_EQ(Received(), folder);
    // And as the file manager starts it: executable, by its own path.
    EXPECT_EQ(RunIn({script, folderName}, parent), 0);
    EXPECT_EQ(Received(), folder);
}

TEST_F(ExplorerMenuFixture, NemoActionHandsOnTheFolderUnchanged)
{
    UpdateExplorerMenu(true, program, dataHome);
    const QByteArray helper = Entry("nemo/actions/tarnel-zolvane-nemo.sh");
    const QByteArray uri = FileUri(folder);
    // Nemo puts the URI in double quotes into the Exec line and splits that line again.
    const QByteArray exec = KeyFileValue(Slurp(Entry("nemo/actions/tarnel-zolvane.nemo_action")), "Exec");
    ASSERT_TRUE(exec.endsWith(" %U")) << exec.constData();
    const QList<QByteArray> argv = SplitCommand(QByteArray(exec).replace("%U", '"' + uri + '"'));
    ASSERT_EQ(argv.size(), 2);
    EXPECT_EQ(argv[0], helper);
    EXPECT_EQ(argv[1], uri);
    EXPECT_EQ(RunIn({helper, argv[1]}, root), 0);
    EXPECT_EQ(Received(), folder);
    EXPECT_EQ(RunIn({helper, "file://localhost" + uri.mid(7)}, root), 0);
    EXPECT_EQ(Received(), folder);
    EXPECT_NE(RunIn({helper, "http://example.org/"}, root), 0);
}

TEST_F(ExplorerMenuFixture, DolphinExecNamesTheProgramAsOneWord)
{
    UpdateExplorerMenu(true, program, dataHome);
    const QByteArray exec = KeyFileValue(Slurp(Entry("kio/servicemenus/tarnel-zolvane.desktop")), "Exec");
    ASSERT_TRUE(exec.endsWith(" %f")) << exec.constData();
    // The program path holds "%f": doubled as "%%f" it stays text, so the only field code
    // is the last word, which Dolphin replaces by the folder as one argument.
    QList<QByteArray> argv = SplitCommand(exec);
    ASSERT_EQ(argv.size(), 2);
    EXPECT_EQ(argv[1], QByteArray("%f"));
    EXPECT_EQ(argv[0].replace("%%", "%"), program);
    EXPECT_EQ(RunIn({argv[0], folder}, root), 0);
    EXPECT_EQ(Received(), folder);
}

TEST_F(ExplorerMenuFixture, ProgramPathThatIsNoUtf8)
{
    // Desktop files hold UTF-8 only: the Dolphin entry is left out (and an older one
    // removed), the error logged, the other entries still made.
    QStringList logged;
    SetLogSink([&](const QString &line) { logged << line; });
    UpdateExplorerMenu(true, program, dataHome);
    const QByteArray odd = root + "bin\xfe/zolvfind";
    UpdateExplorerMenu(true, odd, dataHome);
    SetLogSink({});
    EXPECT_FALSE(Exists(Entry("kio/servicemenus/tarnel-zolvane.desktop")));
    EXPECT_TRUE(Slurp(Entry("nautilus/scripts/Tarnel Zolvane...")).contains("'" + odd + "'"));
    EXPECT_TRUE(Exists(Entry("nemo/actions/tarnel-zolvane.nemo_action")));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("Dolphin")) << logged[0].toStdString();
}

TEST_F(ExplorerMenuFixture, UnwritableDataFolderIsLoggedNotThrown)
{
    const QByteArray blocked = root + "blocked";
    QFile(QFile::decodeName(blocked)).open(QIODevice::WriteOnly); // a file where a folder must go
    QStringList logged;
    SetLogSink([&](const QString &line) { logged << line; });
    EXPECT_NO_THROW(UpdateExplorerMenu(true, program, blocked));
    SetLogSink({});
    EXPECT_GE(logged.size(), 3);
}

TEST(ExplorerMenuQuoting, ShellAndDesktopWords)
{
    EXPECT_EQ(ShellQuoted("a b"), QByteArray("'a b'"));
    EXPECT_EQ(ShellQuoted("it's"), QByteArray("'it'\\''s'"));
    EXPECT_EQ(ShellQuoted(""), QByteArray("''"));
    EXPECT_EQ(DesktopExecArgument("/a b/p"), QByteArray("\"/a b/p\""));
    EXPECT_EQ(DesktopExecArgument("$`\"%"), QByteArray("\"\\\\$\\\\`\\\\\"%%\""));
    EXPECT_EQ(DesktopExecArgument("a\\b"), QByteArray("\"a\\\\\\\\b\""));
    EXPECT_EQ(DesktopExecArgument("\xff"), std::nullopt);
}

TEST(ExplorerMenuQuoting, DataHomeFromTheEnvironment)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/xdg/data/");
    EXPECT_EQ(UserDataHome(), QByteArray("/xdg/data"));
    qputenv("XDG_DATA_HOME", "relative");
    EXPECT_TRUE(UserDataHome().endsWith("/.local/share"));
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}
