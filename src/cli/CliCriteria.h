#pragma once
// The criteria of a headless run: the groups of criteria its options set, and how they go
// over the criteria of a search profile. The profile itself is read as the window reads it
// (settings/Profile.h), so a profile one front end writes opens in the other alike.
#include "search/SearchCriteria.h"

#include <QFlags>
#include <QString>
#include <optional>

// Groups of criteria that one option of the headless front end sets; a limit is its check
// box with its value, the preview the switch with the number of lines.
enum TCriteriaField : unsigned {
    cfPath = 0x1,
    cfFileNames = 0x2,
    cfTerm = 0x4,
    cfEncoding = 0x8,
    cfIncludeSubdirs = 0x10,
    cfSearchFolders = 0x20,
    cfCaseSensitive = 0x40,
    cfDateFrom = 0x80,
    cfDateTo = 0x100,
    cfSizeFrom = 0x200,
    cfSizeTo = 0x400,
    cfPreview = 0x800,
    cfExclude = 0x1000,
    cfRegex = 0x2000,
    cfSearchDocuments = 0x4000,
    cfChanged = 0x8000, // --changed-within and --changed-before
};
Q_DECLARE_FLAGS(TCriteriaFields, TCriteriaField)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCriteriaFields)

// Copies the groups named in Fields from Source into Target.
void ApplyCriteriaFields(TSearchCriteria &target, const TSearchCriteria &source, TCriteriaFields fields);

// -p: the profile's criteria, or nothing when the file is missing or cannot be read, with
// Error set to "Die Profildatei \"<path>\" wurde nicht gefunden.", or is too large, with
// Error set to IniFileTooLargeText. The caller applies its
// other options on top and ends with kCliExitError on error.
std::optional<TSearchCriteria> LoadProfileForCli(const QString &path, QString &error);

// The criteria of a headless run: the profile at ProfilePath (or, with an empty path, the
// cleared criteria a new profile starts with), and over it the groups the command line gave
// (Given) from Options, wherever on the command line they stood. Nothing when the profile is
// missing or unreadable, with Error set as LoadProfileForCli sets it. The same criteria are
// what --save-profile writes.
std::optional<TSearchCriteria> CliCriteria(const QString &profilePath, const TSearchCriteria &options,
                                           TCriteriaFields given, QString &error);
