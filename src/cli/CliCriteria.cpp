/*
 * Builds the criteria for a headless run by starting from a loaded profile or from defaults and
 * then copying over only the field groups that the command line set. LoadProfileForCli turns a
 * missing file or a load error into a message and an empty optional, and CliCriteria chains the
 * two steps.
 */
#include "cli/CliCriteria.h"

#include "settings/CommandLine.h"
#include "settings/Profile.h"
#include "support/Errors.h"

std::optional<TSearchCriteria> LoadProfileForCli(const QString &path, QString &error)
{
    // The readability check comes first so that a missing file gets the not-found text rather than
    // a load error.
    if (!ProfileFileReadable(path)) {
        error = ProfileNotFoundText(path);
        return std::nullopt;
    }
    try {
        return LoadProfile(path);
    } catch (const EZolvError &e) {
        error = e.Message(); // too large to be a profile
        return std::nullopt;
    }
}

void ApplyCriteriaFields(TSearchCriteria &t, const TSearchCriteria &s, TCriteriaFields fields)
{
    // Each group copies all of its fields together; cfDateFrom, for example, moves both the switch
    // and the date.
    if (fields & cfPath)
        t.path = s.path;
    if (fields & cfFileNames)
        t.fileNames = s.fileNames;
    if (fields & cfTerm)
        t.term = s.term;
    if (fields & cfEncoding)
        t.encodingIndex = s.encodingIndex;
    if (fields & cfIncludeSubdirs)
        t.includeSubdirs = s.includeSubdirs;
    if (fields & cfSearchFolders)
        t.searchFolders = s.searchFolders;
    if (fields & cfCaseSensitive)
        t.caseSensitive = s.caseSensitive;
    if (fields & cfSearchDocuments)
        t.searchDocuments = s.searchDocuments;
    if (fields & cfDateFrom)
        t.dateFromOn = s.dateFromOn, t.dateFrom = s.dateFrom;
    if (fields & cfDateTo)
        t.dateToOn = s.dateToOn, t.dateTo = s.dateTo;
    // A date given on the command line ends a profile's preset: the preset would fill the
    // field again at the run.
    if (fields & (cfDateFrom | cfDateTo))
        t.datePreset = s.datePreset;
    if (fields & cfChanged)
        t.changedAfterMs = s.changedAfterMs, t.changedBeforeMs = s.changedBeforeMs;
    if (fields & cfSizeFrom)
        t.sizeFromOn = s.sizeFromOn, t.sizeFromText = s.sizeFromText;
    if (fields & cfSizeTo)
        t.sizeToOn = s.sizeToOn, t.sizeToText = s.sizeToText;
    if (fields & cfExclude)
        t.excludeNames = s.excludeNames;
    if (fields & cfRegex)
        t.regex = s.regex;
    if (fields & cfPreview)
        t.showPreview = s.showPreview, t.countSurroundingLines = s.countSurroundingLines;
}

std::optional<TSearchCriteria> CliCriteria(const QString &profilePath, const TSearchCriteria &options,
                                           TCriteriaFields given, QString &error)
{
    std::optional<TSearchCriteria> criteria =
        profilePath.isEmpty() ? std::optional<TSearchCriteria>(TSearchCriteria()) : LoadProfileForCli(profilePath, error);
    // On failure the error is already set, and the empty result is returned untouched.
    if (criteria)
        ApplyCriteriaFields(*criteria, options, given);
    return criteria;
}
