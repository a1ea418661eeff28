/*
 * Finds the line and column a hit opens at by running the preview's search over this one entry,
 * with a sink that keeps the first line found for its own sake and then stops the run.
 */
#include "actions/EditorPlace.h"

#include "preview/RunPreview.h"

namespace {
// Keeps the first line that is found for its own sake (not a context line) and stops there.
class TFirstFoundLine : public TPreviewSink {
public:
    TFirstFoundLine(TEditorPlace &place, const TEncodingContext &encodings) : m_place(place), m_encodings(encodings) {}
    bool FoundLine(const TFoundLine &line) override
    {
        // Context lines go on; returning false stops the run at the first real hit.
        if (line.context)
            return true;
        m_place.line = line.number;
        m_place.column = FoundLineColumn(line, m_encodings);
        return false;
    }

private:
    TEditorPlace &m_place;
    const TEncodingContext &m_encodings;
};
} // namespace

qint64 FoundLineColumn(const TFoundLine &line, const TEncodingContext &encodings)
{
    const TShownLine shown = ShownFoundLine(line, encodings);
    // begin counts from 0, so begin 4 gives column 5.
    return shown.occurrences.empty() ? 1 : shown.occurrences.front().begin + 1;
}

TEditorPlace FirstFoundPlace(const TEntryLocation &entry, const TPreviewQuery &query)
{
    TEditorPlace place{entry.ShownPath(), 1, 1, entry};
    if (query.term.isEmpty())
        return place;
    TFirstFoundLine sink(place, query.encodings);
    TPreviewQuery first = query;
    // No context lines need be produced.
    first.surroundingLines = 0;
    RunPreview({entry}, first, sink);
    return place;
}
