#pragma once
// The criteria of a search as data: what the search panel shows, what a profile stores and
// what the command lines give. The window reads its controls into one of these in one place,
// the headless front end fills one from its options, and a run reads nothing else.
#include "search/EntryTest.h"

#include <QDate>
#include <QString>
#include <optional>

struct TSearchCriteria {
    // Start folders separated by ";" (CbxPath). Bytes that are not UTF-8 are kept as the
    // escaped characters of PathToText, so a folder given as raw bytes is searched as given.
    QString path;
    QString fileNames;     // name masks separated by ";" (CbxFileName); empty or "*.*" is every name
    QString excludeNames;  // masks of names left out, separated by ";" (CbxExclude)
    QString term;          // content text (CbxTerm), exactly as typed; empty means no content test
    int encodingIndex = 0; // CbxEncoding item: 0 ANSI, 1 OEM, 2 Mac, 3 UTF-16 LE, 4 UTF-16 BE, 5 Automatisch
    bool regex = false;    // ChkRegex: the content text is a regular expression
    bool includeSubdirs = true; // ChkIncludeSubdirs
    bool searchFolders = true;  // ChkSearchFolders
    bool caseSensitive = false; // ChkCaseSensitiv
    // ChkSearchDocuments: the text of documents is searched and the members of archives are
    // entries of their own (documents/). Off, every file is plain bytes.
    bool searchDocuments = false;
    // ChkSkipBinary ("Binärdateien überspringen"): a file whose first bytes are binary (a NUL
    // byte, not UTF-16) holds no text in any encoding; under "Automatisch" that holds always.
    bool skipBinary = false;
    bool dateFromOn = false;    // ChkDateFrom / CbxDateFrom; a null date is the empty field
    QDate dateFrom;
    bool dateToOn = false; // ChkDateTo / CbxDateTo
    QDate dateTo;
    // CbxDatePreset: a TDatePreset (search/DatePresets.h) that fills both date limits for the
    // day the search runs; 0 is none, and the date fields stand as they are.
    int datePreset = 0;
    // Points in time of --changed-within and --changed-before (milliseconds since the epoch):
    // an entry passes when changed at or after the one and before the other. The command
    // line's alone; no control and no profile holds them.
    std::optional<qint64> changedAfterMs;
    std::optional<qint64> changedBeforeMs;
    bool sizeFromOn = false; // ChkSizeFrom / EdtSizeFrom (digits only)
    QString sizeFromText;
    bool sizeToOn = false; // ChkSizeTo / EdtSizeTo
    QString sizeToText;
    // EdtReplace ("Ersetzen durch"): what a replace of the hits puts in place of the found
    // text; the search itself never reads it.
    QString replacement;
    // The limits archives and documents are read under, by the run and by everything that
    // reads its hits again (preview, opening, dragging). Not a control: always the defaults
    // in the window and the headless front end; tests narrow them.
    TDocumentLimits documentLimits;
    bool showPreview = true;       // ActShowPreview
    int countSurroundingLines = 0; // EdtCountSurroundingLines, 0..10

    // The part the entry test reads.
    TEntryCriteria EntryCriteria() const
    {
        TEntryCriteria c;
        c.fileNames = fileNames;
        c.excludeNames = excludeNames;
        c.sizeFromOn = sizeFromOn;
        c.sizeFromText = sizeFromText;
        c.sizeToOn = sizeToOn;
        c.sizeToText = sizeToText;
        c.dateFromOn = dateFromOn;
        c.dateFrom = dateFrom;
        c.dateToOn = dateToOn;
        c.dateTo = dateTo;
        c.changedAfterMs = changedAfterMs;
        c.changedBeforeMs = changedBeforeMs;
        return c;
    }

    bool operator==(const TSearchCriteria &) const = default;
};
