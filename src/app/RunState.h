#pragma once
// The state of the work at hand that the window's parts share: the window keeps it, the
// result panel, the preview panel and the search run read and set it. Everything runs on
// the user-interface thread, so plain fields do.
#include "platform/EncodingContext.h"
#include "support/Log.h"

#include <QString>
#include <memory>
#include <vector>

class TRegex;

struct TRunState {
    // A search run holds the window; selection events start no analysis meanwhile.
    bool FInProgress = false;
    // Select-all is selecting row after row; one analysis follows at its end.
    bool FInSelecting = false;
    // "Abbrechen" or closing the window asked the work at hand to stop.
    bool FCancel = false;
    // False while a search, an analysis or a deletion holds the window (UpdateControlStates).
    bool FIdle = true;
    // The content text and its case as the last run started; the analysis marks these.
    QString FLastTerm;
    bool FLastIgnoreCase = true;
    // The pattern of the last run when its text was a regular expression (the analysis marks
    // its matches), and whether each file told its own encoding ("Automatisch").
    std::shared_ptr<const TRegex> FLastRegex;
    bool FLastAutoEncoding = false;
    // The encoding item of the last run (CbxEncoding): a replace reads the hits as it did.
    int FLastEncodingIndex = 0;
    // The last run searched in documents and archives too; the analysis reads them alike.
    bool FLastSearchDocuments = false;
    // What the last run did not search, with the reasons ("Nicht durchsucht").
    std::vector<TSkippedEntry> FSkipped;
    // The pages "ANSI" stands for in runs and previews, from the setting "AnsiCodePage".
    TEncodingContext FEncodings = TEncodingContext::FromLocale();
};
