/*
 * Lists an entry's found lines. A document whose kind is read by its text goes through
 * ListDocumentLines, which matches each text line as Unicode and turns the match ranges into UTF-8
 * byte ranges. Everything else goes to the byte scan of CollectFoundLines. Lines reach the sink
 * once each, in order.
 */
#include "preview/EntryLines.h"

#include "documents/CompatText.h"
#include "documents/MemberAccess.h"

#include <algorithm>
#include <deque>

namespace {

// One document line as the found lines hand it on: UTF-8 text, occurrences as its byte ranges.
struct TTextLineOut {
    qint64 number = 0;
    int page = 0;
    QByteArray text;
    std::vector<TTextRange> occurrences;
};

void Emit(const TTextLineOut &l, bool context, const QByteArray &path, TFoundLineSink &sink)
{
    TFoundLine line;
    line.path = path;
    line.number = l.number;
    line.text = l.text;
    line.occurrences = l.occurrences;
    line.context = context;
    line.length = l.text.size();
    line.page = l.page;
    sink.FoundLine(line);
}

} // namespace

void ListDocumentLines(const TDocumentLines &lines, const TTextMatcher &matcher, int context, const QByteArray &path,
                       TFoundLineSink &sink)
{
    // Context is kept to 0 to 10 lines.
    context = std::clamp(context, 0, 10);
    std::deque<TTextLineOut> before;
    int after = 0;
    QList<std::pair<qsizetype, qsizetype>> ranges;
    qint64 number = 0;
    for (const TTextLine &text : lines) {
        ++number;
        ranges.clear();
        const bool found = CompatCollect(matcher, text.text, ranges);
        // With no context and no lines still due after a hit, an unmatched line is never shown, so
        // its UTF-8 is not made.
        if (!found && after == 0 && context == 0)
            continue;
        TTextLineOut out{number, text.page, text.text.toUtf8(), {}};
        if (found) {
            for (const auto &[start, length] : ranges)
                out.occurrences.push_back({QStringView(text.text).first(start).toUtf8().size(),
                                           QStringView(text.text).first(start + length).toUtf8().size()});
            // Lines held back are emitted as context only now that a hit follows them; none of
            // them was emitted before.
            for (const TTextLineOut &b : before)
                Emit(b, true, path, sink);
            before.clear();
            Emit(out, false, path, sink);
            // Each hit restarts the count of lines after it.
            after = context;
        } else if (after > 0) {
            --after;
            Emit(out, true, path, sink);
        } else {
            before.push_back(std::move(out));
            // Only the last context lines before a hit are kept.
            if (qsizetype(before.size()) > context)
                before.pop_front();
        }
    }
}

bool CollectEntryLines(TEntryData &data, TDocumentKind kind, const TEntryLinesScan &setup, TFoundLineSink &sink)
{
    if (setup.documents && IsDocumentKind(kind)) {
        TDocumentLines lines;
        const bool ok = data.DocumentLines(kind, lines);
        // The lines that were read are listed even when reading failed; the result reports the
        // failure.
        ListDocumentLines(lines, setup.matcher, setup.scan.context, data.ShownPath(), sink);
        return ok;
    }
    return CollectFoundLines(
        data.ShownPath(), data.Size(), [&](char *buffer, qint64 count) { return data.Read(buffer, count); },
        setup.scan, sink);
}
