#include "actions/ui/OpenInEditor.h"

#include "actions/EditorCopies.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditorDesktop.h"
#include "platform/ui/Launcher.h"
#include "support/Log.h"
#include "support/PathText.h"
#include "support/SystemError.h"

namespace {
void Refuse(QWidget *owner, const QString &message)
{
    WriteLog(llError, message);
    Dialogs().ShowError(owner, message);
}

// The file the editor is given and the note that says what it is; an empty path after a
// message when no copy could be made.
QByteArray EditablePath(QWidget *owner, const TEditorPlace &place, bool searchedDocuments,
                        const TDocumentLimits &limits, QString &note)
{
    const QString shown = PathToText(place.path);
    if (IsDocumentText(place.entry, searchedDocuments)) {
        const QByteArray copy = DocumentTextCopy(place.entry, limits);
        if (copy.isEmpty())
            Refuse(owner, QStringLiteral("Der Text von \"%1\" konnte nicht für den Editor bereitgestellt werden. Der "
                                         "Grund steht im Protokoll.")
                              .arg(shown));
        else
            note = QStringLiteral("Schreibgeschützte Textkopie von \"%1\" im Editor geöffnet").arg(shown);
        return copy;
    }
    if (place.entry.IsMember()) {
        const QByteArray copy = ReadOnlyMemberCopy(place.entry, limits);
        if (copy.isEmpty())
            Refuse(owner, QStringLiteral("\"%1\" konnte nicht aus dem Archiv entpackt werden. Der Grund steht im "
                                         "Protokoll.")
                              .arg(shown));
        else
            note = QStringLiteral("Schreibgeschützte Kopie von \"%1\" im Editor geöffnet").arg(shown);
        return copy;
    }
    return place.path;
}

// The command for the place: the template when the user wrote one, else the default
// application when it is an editor the table knows (in a terminal where it needs one).
// Nothing with error empty: the default application is no known editor.
std::optional<TEditorCommand> EditorCommand(const TEditorPlace &place, const QString &commandTemplate,
                                            QString &error, QString &defaultName)
{
    TEditorDesktop &desktop = EditorDesktop();
    if (!commandTemplate.trimmed().isEmpty())
        return TemplateEditorCommand(commandTemplate, place, error);
    const TDefaultApp app = desktop.DefaultAppFor(place.path);
    defaultName = app.name;
    std::optional<TEditorCommand> command = KnownEditorCommand(app.executable, place);
    if (!command || !KnownEditor(app.executable)->terminal)
        return command;
    std::optional<TEditorCommand> wrapped =
        InTerminal(*command, [&desktop](const QByteArray &name) { return desktop.FindProgram(name); });
    if (!wrapped)
        error = QStringLiteral("Für \"%1\" wurde kein Terminal gefunden (x-terminal-emulator, gnome-terminal, "
                               "konsole, xfce4-terminal, mate-terminal, xterm).")
                    .arg(QString::fromLocal8Bit(command->program));
    return wrapped;
}
} // namespace

QString OpenInEditor(QWidget *owner, TEditorPlace place, bool searchedDocuments, const TDocumentLimits &limits,
                     const QString &commandTemplate)
{
    QString note;
    place.path = EditablePath(owner, place, searchedDocuments, limits, note);
    if (place.path.isEmpty())
        return QString();
    QString error, defaultName;
    const std::optional<TEditorCommand> command = EditorCommand(place, commandTemplate, error, defaultName);
    if (!command && !error.isEmpty()) {
        Refuse(owner, error);
        return QString();
    }
    if (!command) {
        // An application the table does not know is still the user's choice for the type:
        // it opens the file, only without the line.
        Launcher().OpenDocument(place.path);
        const QString noLine =
            defaultName.isEmpty()
                ? QStringLiteral("Ohne Zeilenangabe geöffnet: für diesen Dateityp ist kein bekannter Editor "
                                 "eingestellt (Editor-Befehl in den Einstellungen)")
                : QStringLiteral("Ohne Zeilenangabe geöffnet: \"%1\" ist kein bekannter Editor (Editor-Befehl in "
                                 "den Einstellungen)")
                      .arg(defaultName);
        return note.isEmpty() ? noLine : note + QStringLiteral("; ") + noLine;
    }
    const QByteArray program = EditorDesktop().FindProgram(command->program);
    if (program.isEmpty()) {
        Refuse(owner, QStringLiteral("Der Editor \"%1\" wurde nicht gefunden.").arg(QString::fromLocal8Bit(command->program)));
        return QString();
    }
    TEditorCommand resolved = *command;
    resolved.program = program;
    if (const int err = EditorDesktop().Start(resolved)) {
        Refuse(owner, QStringLiteral("Der Editor \"%1\" konnte nicht gestartet werden: %2")
                          .arg(QString::fromLocal8Bit(command->program), SystemErrorText(err)));
        return QString();
    }
    return note;
}
