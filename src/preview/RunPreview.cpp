#include "preview/RunPreview.h"

#include "content/RegexMatcher.h"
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

} // namespace

bool RunPreview(const QList<QByteArray> &paths, const QString &term, bool ignoreCase, int surroundingLines,
                const TEncodingContext &encodings, TPreviewSink &sink, const bool *cancel,
                std::shared_ptr<const TRegex> regex, bool autoEncoding)
{
    if (term.isEmpty())
        return true;
    TFoundLinesScan scan = FoundLinesScanFor(regex ? QString() : term, ignoreCase, surroundingLines, encodings, cancel);
    scan.autoEncoding = autoEncoding;
    if (regex) {
        // Lines reach the matcher as the preview reads them: 8-bit text by the "ANSI" rule
        // (UTF-16 files of "Automatisch" already turned into UTF-8).
        auto matcher = std::make_shared<TRegexMatcher>(std::move(regex));
        const TLineDecoding decoding = LineDecodingOf(EncodingAnsi, encodings);
        scan.lineMatcher = [matcher, decoding, ranges = std::vector<TMatchRange>()](
                               QByteArrayView line, std::vector<TTextRange> *occurrences) mutable {
            ranges.clear();
            const bool found = matcher->LineMatches(line, decoding, occurrences ? &ranges : nullptr);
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
        const bool readable = CollectFoundLines(path, scan, relay);
        sink.FileDone(path, readable);
        if (relay.stopped || !sink.ProcessMessages() || (cancel && *cancel))
            return false;
    }
    return true;
}
