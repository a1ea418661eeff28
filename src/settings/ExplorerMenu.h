#pragma once
// The entry "Tarnel Zolvane..." in the folder context menu of the file managers, each in
// its own per-user format below $XDG_DATA_HOME:
//   kio/servicemenus/tarnel-zolvane.desktop   KDE Dolphin service menu, folders only
//   nautilus/scripts/Tarnel Zolvane...          GNOME Files script
//   nemo/actions/tarnel-zolvane.nemo_action    Nemo action for folders, with its helper
//   nemo/actions/tarnel-zolvane-nemo.sh        script that turns the folder's URI back
//                                              into the folder's bytes
// All are written together or removed together, and rewritten at every start so they
// name the program file where it lies now. Each starts the program with the chosen folder
// as its one argument, whatever bytes the folder's name holds: the folder never becomes
// part of a command line that something parses again, except in Dolphin, whose own field
// code %f quotes it.
//
// None of them is an application entry: the program never becomes a handler of folders
// (inode/directory) that could turn into the default way to open them. The Dolphin file
// names the folder type only as the filter of its context menu, which is what service
// menus are read for.
#include <QByteArray>
#include <QList>

#include <optional>

// Menu caption of the entry.
extern const char *const kExplorerMenuCaption;

struct TFileManagerEntry {
    QByteArray relativePath; // below the data folder
    QByteArray text;
    bool executable = false;
};

// $XDG_DATA_HOME when absolute, else ~/.local/share; without a trailing "/".
QByteArray UserDataHome();

// The entries for the program at ProgramPath, with the data folder DataHome. An entry whose
// format cannot carry the program path (a desktop file holds UTF-8 only) is left out and
// its reason written to the log.
QList<TFileManagerEntry> FileManagerEntries(const QByteArray &programPath, const QByteArray &dataHome);
// Every path the entries may occupy, also those left out, for removal.
QList<QByteArray> FileManagerEntryPaths();

// Creates (wanted) or removes (not wanted) all entries. Failures are logged at llError and
// the program goes on. DataHome empty: UserDataHome().
void UpdateExplorerMenu(bool wanted, const QByteArray &programPath, const QByteArray &dataHome = QByteArray());

// Quoting helpers, exposed for their tests.
// A shell word holding Bytes exactly: single quotes, each ' written as '\''.
QByteArray ShellQuoted(const QByteArray &bytes);
// One argument of a desktop-entry Exec value: double-quoted with ", `, $ and \ escaped,
// % doubled, then escaped as a desktop-file string (\ doubled, line breaks as \n, \r, \t).
// Nothing for bytes that are not UTF-8.
std::optional<QByteArray> DesktopExecArgument(const QByteArray &bytes);
