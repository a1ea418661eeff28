#pragma once
// Opening a hit at its found line in the user's editor: the argument vector that each known
// editor takes for a line and column, the user's own command template, and the terminal that
// an editor without a window of its own runs in. Everything here is a pure function of its
// inputs; the platform (which editor the desktop names, which programs exist, the start)
// comes in from outside. The path is always one argument of its exact bytes, and nothing ever
// goes through a shell.
#include "documents/EntryLocation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Where to open: the file, and the line and column (both from 1) of the found place; entry is
// where the file lives (a member of an archive opens as its copy, which path then names).
struct TEditorPlace {
    QByteArray path;
    qint64 line = 1;
    qint64 column = 1;
    TEntryLocation entry;
};

// A program and its arguments (argv[1..]), ready to start without a shell.
struct TEditorCommand {
    QByteArray program;
    QList<QByteArray> arguments;
    bool operator==(const TEditorCommand &) const = default;
};

// The known editors by the name of their program file (the last part of the desktop entry's
// executable): gedit, gnome-text-editor, kate, kwrite, mousepad, xed, pluma, geany, code,
// codium, subl (sublime_text), emacs, gvim, vim, nvim, nano.
struct TKnownEditor {
    const char *name;
    bool terminal; // runs inside a terminal window (vim, nvim, nano)
};
// The entry for the program (its path or bare name), or nothing for an editor not in the table.
std::optional<TKnownEditor> KnownEditor(const QByteArray &program);

// The command for a known editor at the place: program as given, then the line arguments
// that editor takes, the path among them. Nothing for an editor not in the table.
std::optional<TEditorCommand> KnownEditorCommand(const QByteArray &program, const TEditorPlace &place);

// The user's template from the options ("Editor-Befehl"): split into words at blanks, a word
// in double quotes kept whole (a backslash in quotes takes the next character as it is); in
// each word "%f" becomes the path's bytes, "%l" the line, "%c" the column and "%%" one "%".
// Every placeholder is replaced once, from left to right, so a "%" inside the path stays as it
// is. A template without "%f" gets the path as a last argument of its own. Nothing, with a
// German message in error, for an empty template, an open quote or an unknown placeholder.
std::optional<TEditorCommand> TemplateEditorCommand(const QString &commandTemplate, const TEditorPlace &place,
                                                    QString &error);

// Wraps the command into a terminal: the first of the known terminals that resolve finds
// (x-terminal-emulator first, Debian's choice of the user's terminal, then the usual ones),
// with the argument that terminal takes before a command and its arguments. resolve answers
// the full path of a program name, or empty when it is not there. Nothing without any.
std::optional<TEditorCommand> InTerminal(const TEditorCommand &command,
                                         const std::function<QByteArray(const QByteArray &)> &resolve);
