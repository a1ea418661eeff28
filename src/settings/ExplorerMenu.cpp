#include "settings/ExplorerMenu.h"

#include "support/AtomicFile.h"
#include "support/Errors.h"
#include "support/Log.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

const char *const kExplorerMenuCaption = "Tarnel Zolvane...";

namespace {

const QByteArray kDolphinPath = "kio/servicemenus/tarnel-zolvane.desktop";
const QByteArray kNautilusPath = "nautilus/scripts/Tarnel Zolvane...";
const QByteArray kNemoActionPath = "nemo/actions/tarnel-zolvane.nemo_action";
const QByteArray kNemoHelperPath = "nemo/actions/tarnel-zolvane-nemo.sh";

bool IsUtf8(const QByteArray &bytes)
{
    // Invalid sequences decode as U+FFFD and so do not come back as the same bytes.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// The shell-style double-quoted word that desktop entries and Nemo both unquote, then
// escaped as a key-file string value.
QByteArray DoubleQuotedForKeyFile(const QByteArray &bytes, bool doublePercent)
{
    QByteArray word = "\"";
    for (const char c : bytes) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            word += '\\';
        word += c;
        if (c == '%' && doublePercent)
            word += '%';
    }
    word += '"';
    QByteArray value;
    for (const char c : word) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\r': value += "\\r"; break;
        case '\t': value += "\\t"; break;
        default: value += c;
        }
    }
    return value;
}

QByteArray DolphinText(const QByteArray &execProgram)
{
    // %f is replaced by Dolphin with the chosen folder as one argument, quoted by itself.
    return "[Desktop Entry]\n"
           "Type=Service\n"
           "MimeType=inode/directory;\n"
           "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
           "Actions=TarnelZolvane;\n"
           "\n"
           "[Desktop Action TarnelZolvane]\n"
           "Name=" + QByteArray(kExplorerMenuCaption) + "\n"
           "Icon=system-search\n"
           "Exec=" + execProgram + " %f\n";
}

QByteArray NautilusText(const QByteArray &program)
{
    // GNOME Files runs the script in the folder it shows, with the chosen entries as
    // arguments (names relative to that folder). The first chosen folder goes on as the
    // program's one argument, made absolute so it can never read as an option; with no
    // folder chosen, the folder shown.
    const QByteArray p = ShellQuoted(program);
    return "#!/bin/sh\n"
           "# Tarnel Zolvane: search in the chosen folder.\n"
           "for entry in \"$@\"; do\n"
           "    if [ -d \"$entry\" ]; then\n"
           "        case $entry in\n"
           "            /*) ;;\n"
           "            *) entry=$PWD/$entry ;;\n"
           "        esac\n"
           "        exec " + p + " \"$entry\"\n"
           "    fi\n"
           "done\n"
           "exec " + p + " \"$PWD\"\n";
}

QByteArray NemoHelperText(const QByteArray &program)
{
    // Nemo pastes the selection into a command line that it splits again; a path may not
    // survive that, but its file URI does, since every byte that could matter there is
    // percent-encoded. This decodes the URI back into the folder's exact bytes.
    return "#!/bin/sh\n"
           "# Tarnel Zolvane: started by Nemo with the chosen folder's URI.\n"
           "case $1 in\n"
           "    file://*) rest=${1#file://} ;;\n"
           "    *) exit 1 ;;\n"
           "esac\n"
           "rest=/${rest#*/}\n"
           "escaped=\n"
           "while [ -n \"$rest\" ]; do\n"
           "    case $rest in\n"
           "        %[0123456789ABCDEFabcdef][0123456789ABCDEFabcdef]*)\n"
           "            hex=${rest#%}\n"
           "            hex=${hex%\"${hex#??}\"}\n"
           "            escaped=$escaped\\\\0$(printf '%03o' \"0x$hex\")\n"
           "            rest=${rest#%??} ;;\n"
           "        *)\n"
           "            c=${rest%\"${rest#?}\"}\n"
           "            [ \"$c\" = '\\' ] && c='\\\\'\n"
           "            escaped=$escaped$c\n"
           "            rest=${rest#?} ;;\n"
           "    esac\n"
           "done\n"
           "folder=$(printf '%b_' \"$escaped\")\n"
           "exec " + ShellQuoted(program) + " \"${folder%_}\"\n";
}

QByteArray NemoActionText(const QByteArray &execHelper)
{
    // %U: the folder's URI; Quote=double keeps it one word while Nemo splits the line.
    return "[Nemo Action]\n"
           "Active=true\n"
           "Name=" + QByteArray(kExplorerMenuCaption) + "\n"
           "Comment=Dateien und Inhalte in diesem Verzeichnis suchen\n"
           "Icon-Name=system-search\n"
           "Exec=" + execHelper + " %U\n"
           "Quote=double\n"
           "Selection=s\n"
           "Extensions=dir;\n";
}

unsigned Mode(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) ? unsigned(st.st_mode & 07777) : 0;
}

QByteArray Joined(const QByteArray &folder, const QByteArray &relative)
{
    return folder.endsWith('/') ? folder + relative : folder + '/' + relative;
}

} // namespace

QByteArray ShellQuoted(const QByteArray &bytes)
{
    QByteArray word = "'";
    for (const char c : bytes) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    return word + '\'';
}

std::optional<QByteArray> DesktopExecArgument(const QByteArray &bytes)
{
    if (!IsUtf8(bytes))
        return std::nullopt;
    return DoubleQuotedForKeyFile(bytes, true);
}

QByteArray UserDataHome()
{
    QByteArray home = qgetenv("XDG_DATA_HOME");
    if (!home.startsWith('/'))
        home = QFile::encodeName(QDir::homePath()) + "/.local/share";
    while (home.size() > 1 && home.endsWith('/'))
        home.chop(1);
    return home;
}

QList<QByteArray> FileManagerEntryPaths() { return {kDolphinPath, kNautilusPath, kNemoActionPath, kNemoHelperPath}; }

QList<TFileManagerEntry> FileManagerEntries(const QByteArray &programPath, const QByteArray &dataHome)
{
    QList<TFileManagerEntry> entries;
    if (const auto exec = DesktopExecArgument(programPath))
        entries.append({kDolphinPath, DolphinText(*exec), true}); // Dolphin runs executable menus only
    else
        WriteLog(llError, QStringLiteral("Dolphin-Kontextmenü: der Programmpfad ist kein UTF-8"));

    entries.append({kNautilusPath, NautilusText(programPath), true});

    // Nemo reads the first "%" of the line as its field code, so the helper's own path may
    // hold none; it is a desktop-file string and must be UTF-8 as well.
    const QByteArray helper = Joined(dataHome, kNemoHelperPath);
    if (IsUtf8(helper) && !helper.contains('%')) {
        entries.append({kNemoHelperPath, NemoHelperText(programPath), true});
        entries.append({kNemoActionPath, NemoActionText(DoubleQuotedForKeyFile(helper, false)), false});
    } else {
        WriteLog(llError, QStringLiteral("Nemo-Aktion: der Pfad %1 ist nicht darstellbar").arg(QFile::decodeName(helper)));
    }
    return entries;
}

void UpdateExplorerMenu(bool wanted, const QByteArray &programPath, const QByteArray &givenDataHome)
{
    const QByteArray dataHome = givenDataHome.isEmpty() ? UserDataHome() : givenDataHome;
    QList<QByteArray> stale = FileManagerEntryPaths();
    if (wanted) {
        for (const TFileManagerEntry &e : FileManagerEntries(programPath, dataHome)) {
            stale.removeAll(e.relativePath);
            const QByteArray path = Joined(dataHome, e.relativePath);
            try {
                const QByteArray folder = path.left(path.lastIndexOf('/'));
                if (!QDir().mkpath(QFile::decodeName(folder)))
                    throw EZolvError(QStringLiteral("%1: Verzeichnis kann nicht angelegt werden")
                                         .arg(QFile::decodeName(folder)));
                // Every start refreshes the entries; one that is already current is left
                // alone rather than written and synced again.
                // The mode is looked at first: only a regular file is opened, never a pipe.
                QFile existing(QFile::decodeName(path));
                if (Mode(path) == (e.executable ? 0755u : 0644u) && existing.open(QIODevice::ReadOnly) &&
                    existing.size() == e.text.size() && existing.readAll() == e.text)
                    continue;
                existing.close();
                SaveFileAtomically(path, e.text);
                if (::chmod(path.constData(), e.executable ? 0755 : 0644) != 0)
                    throw EZolvError(QStringLiteral("%1: %2").arg(QFile::decodeName(path), SystemErrorText(errno)));
            } catch (const EZolvError &error) {
                WriteLog(llError, error.Message());
            }
        }
    }
    // Off, or a format that could not be written this time: nothing of ours stays behind.
    for (const QByteArray &relative : std::as_const(stale)) {
        const QByteArray path = Joined(dataHome, relative);
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            WriteLog(llError, QStringLiteral("%1: %2").arg(QFile::decodeName(path), SystemErrorText(errno)));
    }
}
