// Opening at the found line: the exact argument vectors, never a command line for a shell.
#include "actions/EditorLaunch.h"

#include <gtest/gtest.h>

namespace {
using Args = QList<QByteArray>;

// A path with a blank, a "%" that looks like a placeholder, a quote and a byte that is not UTF-8.
const QByteArray kPath("/home/j\xf6rg/a b/100%f \"x\".txt");
const TEditorPlace kPlace{kPath, 42, 7, TEntryLocation::OnDisk(kPath)};

// Puts each argument in brackets after the program, so a failure message shows where one argument
// ends and the next begins, and shows empty arguments too.
std::string Show(const TEditorCommand &c)
{
    std::string s = c.program.toStdString();
    for (const QByteArray &a : c.arguments)
        s += " [" + a.toStdString() + "]";
    return s;
}
} // namespace

// Each known program gets its own argument layout. The path stays one argument with its bytes
// untouched, so the blank, the percent sign and the quote reach the editor unquoted. The test also
// checks whether KnownEditor marks the program as one that needs a terminal.
TEST(EditorLaunch, KnownEditorsGetTheirOwnLineArguments)
{
    struct Case {
        const char *program;
        Args arguments;
        // Whether KnownEditor marks the program as one that must run inside a terminal emulator.
        bool terminal;
    };
    const Case cases[] = {
        {"gedit", {"+42:7", kPath}, false},
        {"/usr/bin/gnome-text-editor", {"+42:7", kPath}, false},
        {"emacs", {"+42:7", kPath}, false},
        {"xed", {"+42", kPath}, false},
        {"pluma", {"+42", kPath}, false},
        {"kate", {"--line", "42", "--column", "7", kPath}, false},
        {"kwrite", {"--line", "42", "--column", "7", kPath}, false},
        {"mousepad", {"--line=42", "--column=7", kPath}, false},
        {"geany", {"--line=42", "--column=7", kPath}, false},
        {"/usr/share/code/code", {"--goto", kPath + ":42:7"}, false},
        {"codium", {"--goto", kPath + ":42:7"}, false},
        {"subl", {kPath + ":42:7"}, false},
        {"/opt/sublime_text/sublime_text", {kPath + ":42:7"}, false},
        {"gvim", {"+call setcursorcharpos(42,7)", kPath}, false},
        {"vim", {"+call setcursorcharpos(42,7)", kPath}, true},
        {"nvim", {"+call setcursorcharpos(42,7)", kPath}, true},
        {"nano", {"+42,7", kPath}, true},
    };
    for (const Case &c : cases) {
        // The program goes in with or without its folder, and the expected command keeps that
        // string unchanged as its program.
        const std::optional<TEditorCommand> got = KnownEditorCommand(c.program, kPlace);
        ASSERT_TRUE(got.has_value()) << c.program;
        EXPECT_EQ(*got, (TEditorCommand{c.program, c.arguments})) << Show(*got);
        // This must hold before the next line dereferences the optional.
        ASSERT_TRUE(KnownEditor(c.program).has_value()) << c.program;
        EXPECT_EQ(KnownEditor(c.program)->terminal, c.terminal) << c.program;
    }
    // Only the name of the program file counts: a folder named like an editor is none.
    for (const char *unknown : {"libreoffice", "gedit-plugin", "/usr/lib/gedit/helper", "", "VIM"}) {
        // The empty name and the upper-case name count as unknown too, so a name matches only with
        // its exact case.
        EXPECT_FALSE(KnownEditorCommand(unknown, kPlace).has_value()) << unknown;
        EXPECT_FALSE(KnownEditor(unknown).has_value()) << unknown;
    }
}

// Words split at blanks and tabs, and double quotes group them. %f, %l and %c become the path,
// line and column, and %% becomes one percent sign; without any %f the path is appended as the
// last argument. Expansion is a single pass: kPath itself contains "100%f", so expanding the
// result again would corrupt it.
TEST(EditorLaunch, TemplateExpandsEachPlaceholderOnce)
{
    struct Case {
        const char *name;
        const char *tmpl;
        TEditorCommand expected;
    };
    const Case cases[] = {
        {"placeholders as words", "meineditor --zeile %l --spalte %c %f",
         {"meineditor", {"--zeile", "42", "--spalte", "7", kPath}}},
        {"placeholders inside a word", "ed --open=%f:%l:%c", {"ed", {"--open=" + kPath + ":42:7"}}},
        {"no %f: the path goes last", "ed -n%l", {"ed", {"-n42", kPath}}},
        {"quotes keep blanks, a backslash its character", "\"/opt/Mein Editor/ed\" \"+%l \\\"x\\\"\" %f",
         {"/opt/Mein Editor/ed", {"+42 \"x\"", kPath}}},
        {"an empty quoted word stays an argument", "ed \"\" %f", {"ed", {"", kPath}}},
        {"%% is one percent sign", "ed --fmt=100%% %f", {"ed", {"--fmt=100%", kPath}}},
        {"blanks and tabs around", "  ed\t %f  ", {"ed", {kPath}}},
        {"the path twice", "ed %f %f", {"ed", {kPath, kPath}}},
    };
    for (const Case &c : cases) {
        QString error;
        // The error text is printed only when no command comes back.
        const std::optional<TEditorCommand> got = TemplateEditorCommand(QString::fromUtf8(c.tmpl), kPlace, error);
        ASSERT_TRUE(got.has_value()) << c.name << ": " << error.toStdString();
        EXPECT_EQ(*got, c.expected) << c.name << ": " << Show(*got);
    }
}

// Only the start of each message is compared, so the last case matches even if more text follows
// "%": a trailing percent sign with nothing after it is reported as the unknown placeholder "%".
TEST(EditorLaunch, TemplateErrorsInGerman)
{
    const struct {
        const char *tmpl;
        const char *message;
    } cases[] = {
        {"", "Der Editor-Befehl nennt kein Programm."},
        {"   ", "Der Editor-Befehl nennt kein Programm."},
        {"\"\" %f", "Der Editor-Befehl nennt kein Programm."},
        {"ed \"%f", "Im Editor-Befehl fehlt ein schließendes Anführungszeichen."},
        {"ed %x", "Unbekannter Platzhalter \"%x\" im Editor-Befehl (erlaubt: %f, %l, %c, %%)."},
        {"ed 100%", "Unbekannter Platzhalter \"%\" im Editor-Befehl"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(TemplateEditorCommand(QString::fromUtf8(c.tmpl), kPlace, error).has_value()) << c.tmpl;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << c.tmpl << ": " << error.toStdString();
    }
}

// InTerminal asks the lookup for each terminal by name and prefers some over others regardless of
// the order the fake lists them. Each terminal has its own separator before the editor's words:
// "-e", "--" or "-x".
TEST(EditorLaunch, TerminalEditorsRunInTheFirstTerminalFound)
{
    const TEditorCommand vim = *KnownEditorCommand("vim", kPlace);
    // Builds a fake lookup that finds only the named programs, under /usr/bin, and returns an
    // empty array for any other name.
    auto only = [](std::initializer_list<const char *> present) {
        return [present](const QByteArray &name) -> QByteArray {
            for (const char *p : present)
                if (name == p)
                    return "/usr/bin/" + name;
            return {};
        };
    };
    // With both present, x-terminal-emulator wins over xterm. The editor follows the separator by
    // its bare name, with its arguments unchanged.
    EXPECT_EQ(*InTerminal(vim, only({"xterm", "x-terminal-emulator"})),
              (TEditorCommand{"/usr/bin/x-terminal-emulator",
                              {"-e", "vim", "+call setcursorcharpos(42,7)", kPath}}));
    EXPECT_EQ(*InTerminal(vim, only({"xterm", "gnome-terminal"})),
              (TEditorCommand{"/usr/bin/gnome-terminal", {"--", "vim", "+call setcursorcharpos(42,7)", kPath}}));
    EXPECT_EQ(InTerminal(vim, only({"xfce4-terminal"}))->arguments.front(), QByteArray("-x"));
    // When no terminal is found, there is no command at all.
    EXPECT_FALSE(InTerminal(vim, only({})).has_value());
}
