#pragma once
// Options of the headless front end zolvfind-cli.
#include "cli/CliCriteria.h"
#include "search/SearchCriteria.h"

#include <QString>
#include <QStringList>
#include <optional>

// Exit codes of zolvfind-cli, as its help names them.
enum TCliExitCode : int {
    kCliExitSuccess = 0,      // hits found, the profile saved or the help shown
    kCliExitNothingFound = 1, // the run found nothing
    kCliExitError = 2,        // a refused option, a missing profile, an error of the run (also
                              // one reported on the way, such as a folder that cannot be read)
};

struct TCliOptions {
    // The criteria the options stand for, as the search panel would hold them: ORDNER, -n,
    // -t, -e, -c, --no-subdirs, --no-folders, the limits and -C. Texts that name files keep the
    // exact bytes of their arguments (PathToText). A criterion no option gave keeps its cleared
    // value; the preview is off until -C turns it on with its number of lines.
    TSearchCriteria criteria = [] {
        TSearchCriteria c;
        c.showPreview = false;
        return c;
    }();
    // The criteria groups the command line set; with -p they replace the profile's.
    TCriteriaFields given;

    // Output and run.
    bool nulTerminated = false;    // -0
    bool list = false;             // -l, --list
    std::optional<int> sortColumn; // -s, --sort name|folder|size|type|date
    bool reverse = false;          // -r, --reverse
    bool count = false;            // --count
    bool json = false;             // --json: every record one JSON object a line (CliJson.h)
    bool skipped = false;          // --skipped: what the run did not search, after the hits
    bool help = false;             // -h, --help
    bool version = false;          // --version
    int threads = 0;               // -j, --threads N; 0: one per core
    int readDepth = -1;            // --io-depth N; -1: as suits the storage

    // Replacing: --replace TEXT shows the change as a unified diff, --write makes it (with
    // backups), --undo restores the last replace run. An empty TEXT deletes the matches.
    std::optional<QString> replace;
    bool write = false;     // --write
    bool keepCase = false;  // --keep-case: each replacement in the case of its match
    bool keepDate = false;  // --keep-date: the changed files keep their modification time
    bool undo = false;      // --undo

    // The index of names (index/): --index takes the listings of the folders it covers from
    // there; --update-index [ORDNER...] adds the folders to it and brings it up to date;
    // --index-status says what it holds.
    bool useIndex = false;
    bool updateIndex = false;
    bool indexStatus = false;
    QStringList indexFolders; // the ORDNER arguments of --update-index

    // Profiles of the window.
    QString profile;     // -p, --profile DATEI: the criteria to start from
    QString saveProfile; // --save-profile DATEI: write the criteria there instead of searching

    // -C was given: the found lines of the hits are printed instead of the hits.
    bool PrintsFoundLines() const { return given.testFlag(cfPreview); }
};

// Parses the arguments (without the program name), each decoded without loss by PathToText.
// On an error returns false with a German message.
bool ParseCliOptions(const QStringList &args, TCliOptions &options, QString &error);

// The criteria of the run or of --save-profile: without either profile option those of the
// options; otherwise the profile of -p (or the cleared criteria of a new profile) with the
// groups the command line gave on top. Nothing when the profile of -p is missing or cannot be
// read, with Error set ("Die Profildatei ... wurde nicht gefunden.").
std::optional<TSearchCriteria> CliRunCriteria(const TCliOptions &options, QString &error);

// The German help text.
QString CliHelpText();

// What --version prints: the program's name and version, one line.
QString CliVersionText();
