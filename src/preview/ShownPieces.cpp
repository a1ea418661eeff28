#include "preview/ShownPieces.h"

#include <algorithm>

namespace {
const QChar kEllipsis(0x2026);

TShownLine Head(const TShownLine &line, qsizetype maxLength)
{
    TShownLine head;
    const qsizetype shown = std::min(line.text.size(), maxLength);
    head.text = line.text.first(shown);
    for (const TTextRange &r : line.occurrences)
        if (r.begin < shown)
            head.occurrences.push_back({r.begin, std::min(r.end, shown)});
    head.shortened = line.shortened || shown < line.text.size();
    head.length = line.length;
    return head;
}
} // namespace

TShownLine PreviewPieces(const TShownLine &line, qsizetype maxLength)
{
    const qsizetype size = line.text.size();
    const bool allInHead = std::all_of(line.occurrences.begin(), line.occurrences.end(),
                                       [&](const TTextRange &r) { return r.end <= maxLength; });
    if (size <= maxLength || allInHead)
        return Head(line, maxLength);

    TShownLine cut;
    cut.shortened = true;
    cut.length = line.length;
    size_t next = 0; // the first occurrence not yet in a piece
    qsizetype lastEnd = -1;
    while (next < line.occurrences.size()) {
        // A piece: the occurrence with its context, grown by every following occurrence
        // whose context touches it.
        const qsizetype begin = std::max<qsizetype>(0, line.occurrences[next].begin - kPieceContext);
        qsizetype end = std::min(size, line.occurrences[next].end + kPieceContext);
        size_t last = next;
        while (last + 1 < line.occurrences.size() && line.occurrences[last + 1].begin - kPieceContext <= end) {
            ++last;
            end = std::min(size, std::max(end, line.occurrences[last].end + kPieceContext));
        }
        const qsizetype joint = begin > 0 || lastEnd >= 0 ? 1 : 0;
        // A piece longer than the room left keeps its start, as long as that shows its first
        // occurrence whole (the first piece of all in any case).
        const qsizetype available = maxLength - cut.text.size() - joint;
        if (!cut.text.isEmpty() && available < line.occurrences[next].end - begin)
            break;
        if (joint)
            cut.text += kEllipsis;
        const qsizetype shift = cut.text.size() - begin;
        const qsizetype room = std::min(end, begin + std::max<qsizetype>(1, available));
        cut.text += QStringView(line.text).sliced(begin, room - begin);
        for (size_t i = next; i <= last; ++i) {
            const TTextRange &r = line.occurrences[i];
            if (r.begin < room)
                cut.occurrences.push_back({r.begin + shift, std::min(r.end, room) + shift});
        }
        lastEnd = room;
        next = last + 1;
        if (room < end)
            break;
    }
    return cut;
}
