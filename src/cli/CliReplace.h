#pragma once
// zolvfind-cli --replace and --undo: the search run of the options, then the replace in each
// hit, shown as a unified diff or written with backups; and the undo of the last run.
#include "cli/CliOptions.h"
#include "cli/CliPrinters.h"
#include "platform/EncodingContext.h"

#include <cstdio>

// Runs the search and replaces in its hits; the exit code as the help names it. Messages and
// the summary go to err. Throws EZolvError for an invalid pattern or template.
int RunCliReplace(const TCliOptions &options, const TSearchCriteria &criteria, const TEncodingContext &encodings,
                  TCliOutput &out, std::FILE *err);

// Restores the last replace run; its summary goes to err.
int RunCliUndo(std::FILE *err);

// The JSON record of one file of a replace.
QByteArray ReplaceJsonRecord(const QByteArray &path, qsizetype count, bool written, const QString &skipped);
