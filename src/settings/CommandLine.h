#pragma once
// The command line of the window program: which profile to open, which fields to fill, whether
// to start the search at once. The arguments are read here as pure data; the window applies
// the outcome (TProfileActions::ApplyCommandLine) and keeps the two flags for its showing.
//
// Here every absolute path begins with "/", so "/" cannot introduce a switch as it does where
// the program came from: "/srv/daten" would read as the autostart switch and "/var" as the
// folder switch. Switches therefore begin with "-" only, and an argument beginning with "/"
// is a path like any other.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Longest profile name and longest field text taken from an argument; longer ones are cut.
constexpr int kCommandLineProfileLimit = 255;
constexpr int kCommandLineFieldLimit = 1000;

// What the command line needs from the system to look up a profile name.
struct TCommandLineContext {
    QString settingsFolder; // folder of the settings file
    QString programFolder;  // folder of the program file
    QString currentFolder;  // the working folder the program was started in
    // True when the path names an existing file; ProfileFileExists unless a test answers.
    std::function<bool(const QString &path)> fileExists;
};

struct TCommandLineResult {
    // -h or --help: print CommandLineHelpText() to standard output and end with exit code 0
    // before any window exists. Nothing else of the result applies then.
    bool help = false;

    // Run "&Neues Suchprofil" before anything else of the result is applied: the first
    // argument was a field switch, or the only argument was a folder.
    bool newProfile = false;

    // A profile switch was given: FProfileName := profileName (a full path, which may name a
    // file that does not exist; the start-up then opens nothing and a later "Speichern"
    // writes there).
    bool profileGiven = false;
    QString profileName;

    // Texts for CbxPath, CbxFileName and CbxTerm, set after the new profile; unset fields
    // keep their text. Bytes that are not UTF-8 survive in path and fileNames as the escaped
    // characters of PathToText.
    std::optional<QString> path;
    std::optional<QString> fileNames;
    std::optional<QString> term;
    // -Z ticks ChkSearchDocuments ("Auch in Dokumenten und Archiven suchen"), like a field
    // switch: in the first place it starts from cleared criteria.
    bool searchDocuments = false;

    bool autoStart = false;         // FAutoStart
    bool pathFromParameter = false; // FPathFromParameter

    // One error dialog per profile that was not found, in the order of the arguments: the
    // heading kProfileNotFoundHeading, this text and OK.
    QStringList errors;
};

extern const char kProfileNotFoundHeading[]; // "Profildatei nicht gefunden"

// "Die Profildatei \"%s\" wurde nicht gefunden." with the name filled in.
QString ProfileNotFoundText(const QString &name);

// The arguments after the program's own name, as their bytes.
QList<QByteArray> CommandLineArguments(int argc, const char *const *argv);
// True when -h or --help is among them: main prints CommandLineHelpText() and ends with 0
// before it creates the application object, so the help needs no display.
bool IsHelpRequest(const QList<QByteArray> &arguments);
// The working folder as a text of PathToText (bytes that are not UTF-8 kept).
QString CurrentFolderText();

// Reads the arguments, without the program's own name, exactly as the system split them.
TCommandLineResult ProcessCommandLine(const QList<QByteArray> &arguments, const TCommandLineContext &context);

// The short German usage text of -h and --help, ending with a line break.
QString CommandLineHelpText();

// Replaces the extension of the file name in path (the part from its last dot on, a leading
// dot of a hidden file not counting) by extension, which begins with a dot; a name without
// extension gets it appended.
QString ChangeFileExt(const QString &path, const QString &extension);

// True when path (a text of PathToText) names an existing regular file, following links.
bool ProfileFileExists(const QString &path);
