#include "preview/RunPreview.h"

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
                TPreviewSink &sink, const bool *cancel)
{
    if (term.isEmpty())
        return true;
    const TFoundLinesScan scan = FoundLinesScanFor(term, ignoreCase, surroundingLines, cancel);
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
