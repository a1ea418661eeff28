#pragma once
// Where a hit opens in the editor: the first found line of its file, found the way the
// preview finds it (the same loop, sink and arguments), so the list and the preview open the
// same line.
#include "actions/EditorLaunch.h"
#include "platform/EncodingContext.h"

#include <QString>
#include <memory>

class TRegex;

// The column of a found line: the first occurrence's first character, from 1 (1 without one).
// The line number and path come with the line.
struct TFoundLine;
qint64 FoundLineColumn(const TFoundLine &line, const TEncodingContext &encodings);

// The first found line of the file (exact bytes) for the last run's text; line 1, column 1
// when the run had no content text or the file no longer holds it. The arguments are those
// of RunPreview.
TEditorPlace FirstFoundPlace(const QByteArray &path, const QString &term, bool ignoreCase,
                             const TEncodingContext &encodings, std::shared_ptr<const TRegex> regex,
                             bool autoEncoding, bool documents);
