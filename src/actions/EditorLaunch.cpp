#include "actions/EditorLaunch.h"

#include <cstring>

namespace {
// How an editor takes the place; L and C stand for the line and the column.
enum TLineStyle {
    lsPlusLineColumn, // +L:C PATH
    lsPlusLine,       // +L PATH (the column is not taken)
    lsLineColumnWords, // --line L --column C PATH
    lsLineColumnEquals, // --line=L --column=C PATH
    lsGoto,           // --goto PATH:L:C
    lsPathSuffix,     // PATH:L:C
    lsVimCall,        // "+call setcursorcharpos(L,C)" PATH: the column in characters, not bytes
    lsNano,           // +L,C PATH
};

struct TEditorRule {
    TKnownEditor editor;
    TLineStyle style;
};

// The editors' own documented forms. Editors that read a path with a line suffix find the
// suffix from the end, so a ":" inside the path does no harm there.
constexpr TEditorRule kEditors[] = {
    {{"gedit", false}, lsPlusLineColumn},
    {{"gnome-text-editor", false}, lsPlusLineColumn},
    {{"emacs", false}, lsPlusLineColumn},
    {{"xed", false}, lsPlusLine},
    {{"pluma", false}, lsPlusLine},
    {{"kate", false}, lsLineColumnWords},
    {{"kwrite", false}, lsLineColumnWords},
    {{"mousepad", false}, lsLineColumnEquals},
    {{"geany", false}, lsLineColumnEquals},
    {{"code", false}, lsGoto},
    {{"codium", false}, lsGoto},
    {{"subl", false}, lsPathSuffix},
    {{"sublime_text", false}, lsPathSuffix},
    {{"gvim", false}, lsVimCall},
    {{"vim", true}, lsVimCall},
    {{"nvim", true}, lsVimCall},
    {{"nano", true}, lsNano},
};

struct TTerminalRule {
    const char *name;
    const char *commandFlag; // what comes before the command and its arguments
};
// x-terminal-emulator takes "-e COMMAND ARGUMENTS..." as separate arguments by Debian's rule;
// the others are the common desktops' terminals with the flag that does the same.
constexpr TTerminalRule kTerminals[] = {
    {"x-terminal-emulator", "-e"}, {"gnome-terminal", "--"}, {"konsole", "-e"},
    {"xfce4-terminal", "-x"},      {"mate-terminal", "-x"},  {"xterm", "-e"},
};

const TEditorRule *RuleFor(const QByteArray &program)
{
    const QByteArray name = program.mid(program.lastIndexOf('/') + 1);
    for (const TEditorRule &rule : kEditors)
        if (name == rule.editor.name)
            return &rule;
    return nullptr;
}

QByteArray Number(qint64 n) { return QByteArray::number(n); }
} // namespace

std::optional<TKnownEditor> KnownEditor(const QByteArray &program)
{
    if (const TEditorRule *rule = RuleFor(program))
        return rule->editor;
    return std::nullopt;
}

std::optional<TEditorCommand> KnownEditorCommand(const QByteArray &program, const TEditorPlace &place)
{
    const TEditorRule *rule = RuleFor(program);
    if (!rule)
        return std::nullopt;
    const QByteArray l = Number(place.line), c = Number(place.column);
    const QByteArray &path = place.path;
    TEditorCommand command{program, {}};
    QList<QByteArray> &a = command.arguments;
    switch (rule->style) {
    case lsPlusLineColumn: a = {'+' + l + ':' + c, path}; break;
    case lsPlusLine: a = {'+' + l, path}; break;
    case lsLineColumnWords: a = {"--line", l, "--column", c, path}; break;
    case lsLineColumnEquals: a = {"--line=" + l, "--column=" + c, path}; break;
    case lsGoto: a = {"--goto", path + ':' + l + ':' + c}; break;
    case lsPathSuffix: a = {path + ':' + l + ':' + c}; break;
    case lsVimCall: a = {"+call setcursorcharpos(" + l + ',' + c + ')', path}; break;
    case lsNano: a = {'+' + l + ',' + c, path}; break;
    }
    return command;
}

std::optional<TEditorCommand> TemplateEditorCommand(const QString &commandTemplate, const TEditorPlace &place,
                                                    QString &error)
{
    const QByteArray t = commandTemplate.toUtf8();
    QList<QByteArray> words;
    QByteArray word;
    bool inWord = false, quoted = false, hasPath = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char ch = t[i];
        if (quoted && ch == '\\' && i + 1 < t.size()) {
            word += t[++i];
        } else if (ch == '"') {
            quoted = !quoted;
            inWord = true; // "" is an empty argument of its own
        } else if (!quoted && (ch == ' ' || ch == '\t')) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else if (ch == '%') {
            const char next = i + 1 < t.size() ? t[i + 1] : '\0';
            switch (next) {
            case 'f': word += place.path, hasPath = true; break;
            case 'l': word += Number(place.line); break;
            case 'c': word += Number(place.column); break;
            case '%': word += '%'; break;
            default:
                error = QStringLiteral("Unbekannter Platzhalter \"%1\" im Editor-Befehl (erlaubt: %f, %l, %c, %%).")
                            .arg(QString::fromUtf8(t.mid(i, next ? 2 : 1)));
                return std::nullopt;
            }
            ++i;
            inWord = true;
        } else {
            word += ch;
            inWord = true;
        }
    }
    if (quoted) {
        error = QStringLiteral("Im Editor-Befehl fehlt ein schließendes Anführungszeichen.");
        return std::nullopt;
    }
    if (inWord)
        words.append(word);
    if (words.isEmpty() || words.front().isEmpty()) {
        error = QStringLiteral("Der Editor-Befehl nennt kein Programm.");
        return std::nullopt;
    }
    TEditorCommand command{words.takeFirst(), words};
    if (!hasPath)
        command.arguments.append(place.path);
    return command;
}

std::optional<TEditorCommand> InTerminal(const TEditorCommand &command,
                                         const std::function<QByteArray(const QByteArray &)> &resolve)
{
    for (const TTerminalRule &terminal : kTerminals) {
        const QByteArray found = resolve(terminal.name);
        if (found.isEmpty())
            continue;
        TEditorCommand wrapped{found, {terminal.commandFlag, command.program}};
        wrapped.arguments += command.arguments;
        return wrapped;
    }
    return std::nullopt;
}
