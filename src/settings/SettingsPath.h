#pragma once
// Where the settings file lies.
//
// The default is the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), then
// "Tarnel/Zolvane/", then the program file's name with ".ini" (zolvfind.ini). A hand-made
// "Pfad.ini" beside the program file may move it: section "Pfad", key "Ini" names the
// folder; a leading "*" stands for the program's own folder, so "*" keeps the settings
// beside the program (a portable installation) and "*sub", "*/sub" or "*\sub" in its
// subfolder "sub".
#include <QString>

// The folder part of a path, ending with "/"; empty for a bare name.
QString FolderOfPath(const QString &path);

// The program file's name with its extension replaced by ".ini" (or ".ini" appended).
QString SettingsFileNameOf(const QString &programFilePath);

// ConfigHome empty: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString DefaultSettingsPath(const QString &programFilePath, const QString &configHome = QString());

// Applies "Pfad.ini" from ProgramFolder (ending with "/" or not) to DefaultPath.
QString ResolveSettingsPath(const QString &defaultPath, const QString &programFolder);

// The value of "Pfad.ini" turned into a folder ending with "/": the text in the locale's
// character set, one pair of enclosing quotes (single or double) and the blanks around
// them removed, backslashes read as "/", a leading "~/" as the home folder, a leading "*" as
// ProgramFolder, and any other relative folder as one below ProgramFolder. An empty value is
// the folder of the default path.
QString SettingsFolderFromPfadValue(const QByteArray &value, const QString &defaultFolder,
                                    const QString &programFolder);

// The settings file of the program at ProgramFilePath: its default path with "Pfad.ini"
// beside the program applied. The file is neither read nor created here.
QString LocateSettingsFile(const QString &programFilePath);

// The file name of the window's program ("zolvfind", as the build names it), which the
// settings file of both front ends bears.
extern const char kWindowProgramName[];

// The window's settings file as another program of the same installation finds it (the
// headless front end, installed beside the window): located as the window locates its own,
// from the folder of ProgramFilePath with its "Pfad.ini", so one "Pfad.ini" moves the file for
// both programs.
QString WindowSettingsFilePath(const QString &programFilePath);

// Creates the folder of the settings file with every missing parent; a failure is not
// reported here, it shows as the write error of the first flush.
void EnsureSettingsFolder(const QString &settingsFilePath);

// The full path of the settings file of this run, fixed once at start-up.
const QString &SettingsFilePath();
void SetSettingsFilePath(const QString &path);

// Start-up in one call: default path for the running program, "Pfad.ini" applied, the
// folder created, SettingsFilePath set; returns it.
QString InitSettingsFilePath(const QString &programFilePath);
