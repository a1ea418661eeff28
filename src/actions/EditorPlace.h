#pragma once
// Where a hit opens in the editor: the first found line of its file, found the way the
// preview finds it (the same loop, sink and arguments), so the list and the preview open the
// same line.
#include "actions/EditorLaunch.h"
#include "platform/EncodingContext.h"

struct TPreviewQuery;

// The column of a found line: the first occurrence's first character, from 1 (1 without one).
// The line number and path come with the line.
struct TFoundLine;
qint64 FoundLineColumn(const TFoundLine &line, const TEncodingContext &encodings);

// The first found line of the entry for the last run's query (the preview's); line 1, column 1
// when the run had no content text or the entry no longer holds it.
TEditorPlace FirstFoundPlace(const TEntryLocation &entry, const TPreviewQuery &query);
