#pragma once
// A found line too long for the preview, cut down to what the view can lay out: the text
// around each occurrence, the pieces joined by "…", so that a hit far into a line of
// megabytes is shown and marked like one at its start.
#include "preview/FoundLines.h"

// The characters shown on each side of an occurrence in a cut line.
constexpr qsizetype kPieceContext = 60;

// The line as the preview writes it, at most about maxLength characters of it. A line that
// fits, or whose occurrences all stand in its first maxLength characters, keeps its first
// maxLength characters as before. Otherwise the text is the pieces around the occurrences
// in their order: each occurrence with kPieceContext characters on either side (pieces that
// touch become one), "…" between two pieces and before a first piece that does not start
// the line; the occurrences are those of the pieces, at their new places. Pieces are added
// while they fit into maxLength, the last one cut short where the room ends: the occurrences
// behind stay unshown (they still count).
// shortened is set when the text is not the whole line; length stays the whole line's.
TShownLine PreviewPieces(const TShownLine &line, qsizetype maxLength);
