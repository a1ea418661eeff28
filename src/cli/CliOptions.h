#pragma once
// Options of the headless front end zolvfind-cli.
#include "search/SearchCriteria.h"
#include "settings/Profile.h"

#include <QString>
#include <QStringList>
#include <optional>

struct TCliOptions {
    // Texts that name files keep the exact bytes of their arguments (PathToText).
    QString folders;         // ORDNER: the folder-field text
    QString names;           // -n, --name: the name-field text
    bool includeSubdirs = true;  // --no-subdirs clears it
    bool searchFolders = true;   // --no-folders clears it
    bool nulTerminated = false;  // -0
    bool list = false;           // -l, --list
    std::optional<int> sortColumn; // -s, --sort name|folder|size|type|date
    bool reverse = false;          // -r, --reverse
    bool count = false;            // --count
    bool help = false;             // -h, --help
    int threads = 0;               // -j, --threads N; 0: one per core
    int readDepth = -1;            // --io-depth N; -1: as suits the storage

    // Entry limits; a given option ticks its limit.
    bool sizeFromOn = false;
    QString sizeFrom; // --size-from BYTES
    bool sizeToOn = false;
    QString sizeTo; // --size-to BYTES
    bool dateFromOn = false;
    QString dateFrom; // --date-from YYYY-MM-DD ('' is the ticked empty field)
    bool dateToOn = false;
    QString dateTo; // --date-to YYYY-MM-DD

    // Content test.
    QString text;           // -t, --text
    int encodingIndex = 0;  // -e, --encoding: the CbxEncoding index 0..4
    bool caseSensitive = false; // -c, --case-sensitive

    // Preview.
    std::optional<int> context; // -C, --context N (0..10)

    // Profiles of the window.
    QString profile;     // -p, --profile DATEI: the criteria to start from
    QString saveProfile; // --save-profile DATEI: write the criteria there instead of searching
    // The criteria groups the command line set; with -p they replace the profile's.
    TCriteriaFields given;
};

// Parses the arguments (without the program name), each decoded without loss by PathToText.
// On an error returns false with a German message.
bool ParseCliOptions(const QStringList &args, TCliOptions &options, QString &error);

// The criteria the options stand for, as the search panel would hold them.
TSearchCriteria CriteriaFromOptions(const TCliOptions &options);

// The criteria of the run or of --save-profile: without either profile option those of the
// options; otherwise the profile of -p (or the cleared criteria of a new profile) with the
// groups the command line gave on top. Nothing when the profile of -p is missing or cannot be
// read, with Error set ("Die Profildatei ... wurde nicht gefunden.").
std::optional<TSearchCriteria> CliRunCriteria(const TCliOptions &options, QString &error);

// The German help text.
QString CliHelpText();
