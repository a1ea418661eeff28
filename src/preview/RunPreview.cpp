#include "preview/RunPreview.h"

#include "content/RegexMatcher.h"
#include "documents/DocumentKind.h"
#include "documents/MemberAccess.h"
#include "documents/MemberPath.h"
#include "preview/FoundLines.h"

namespace {

// The scan's lines passed on to the preview sink until it says stop.
class TLineRelay : public TFoundLineSink {
public:
    explicit TLineRelay(TPreviewSink &sink) : m_sink(sink) {}
    bool stopped = false;
    void FoundLine(const TFoundLine &line) override
    {
        if (!stopped && !m_sink.FoundLine(line))
            stopped = true;
    }

private:
    TPreviewSink &m_sink;
};

// The found lines of a document or an archive member, handed on as the scan of a file hands
// its lines: the text in UTF-8, the occurrences as byte ranges of it.
bool CollectDocumentLines(const QByteArray &path, const TTextMatcher &matcher, int context,
                          const TEncodingContext &encodings, const bool *cancel, TLineRelay &relay)
{
    return CollectTextFoundLines(path, matcher, context, TDocumentLimits(), encodings, [&](const TTextFoundLine &l) {
        if (relay.stopped || (cancel && *cancel))
            return false;
        const QByteArray text = l.text.toUtf8();
        std::vector<TTextRange> ranges;
        for (const auto &[start, length] : l.ranges)
            ranges.push_back({QStringView(l.text).first(start).toUtf8().size(),
                              QStringView(l.text).first(start + length).toUtf8().size()});
        TFoundLine line;
        line.path = path;
        line.number = l.number;
        line.text = text;
        line.occurrences = ranges;
        line.context = l.context;
        line.length = text.size();
        line.page = l.page;
        relay.FoundLine(line);
        return !relay.stopped;
    });
}

bool IsDocumentPath(const QByteArray &path)
{
    return IsMemberPath(path) || IsDocumentKind(DocumentKindOfName(path.mid(path.lastIndexOf('/') + 1)));
}

} // namespace

bool RunPreview(const QList<QByteArray> &paths, const QString &term, bool ignoreCase, int surroundingLines,
                const TEncodingContext &encodings, TPreviewSink &sink, const bool *cancel,
                std::shared_ptr<const TRegex> regex, bool autoEncoding, bool documents)
{
    if (term.isEmpty())
        return true;
    TFoundLinesScan scan = FoundLinesScanFor(regex ? QString() : term, ignoreCase, surroundingLines, encodings, cancel);
    scan.autoEncoding = autoEncoding;
    // Documents and members are read as Unicode text; a pattern is matched on it as it is.
    const TTextMatcher matcher = regex ? TTextMatcher(regex) : TTextMatcher(term, !ignoreCase);
    if (regex) {
        // Lines reach the matcher as the preview reads them: 8-bit text by the "ANSI" rule
        // (UTF-16 files of "Automatisch" already turned into UTF-8).
        auto regexMatcher = std::make_shared<TRegexMatcher>(std::move(regex));
        const TLineDecoding decoding = LineDecodingOf(EncodingAnsi, encodings);
        scan.lineMatcher = [regexMatcher, decoding, ranges = std::vector<TMatchRange>()](
                               QByteArrayView line, std::vector<TTextRange> *occurrences) mutable {
            ranges.clear();
            const bool found = regexMatcher->LineMatches(line, decoding, occurrences ? &ranges : nullptr);
            if (occurrences)
                for (const TMatchRange &r : ranges)
                    occurrences->push_back({r.start, r.start + r.length});
            return found;
        };
    }
    TLineRelay relay(sink);
    for (const QByteArray &path : paths) {
        if (cancel && *cancel)
            return false;
        if (!sink.FileStarted(path))
            return false;
        const bool readable = documents && IsDocumentPath(path)
                                  ? CollectDocumentLines(path, matcher, surroundingLines, encodings, cancel, relay)
                                  : CollectFoundLines(path, scan, relay);
        sink.FileDone(path, readable);
        if (relay.stopped || !sink.ProcessMessages() || (cancel && *cancel))
            return false;
    }
    return true;
}
