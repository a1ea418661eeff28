#include "preview/RunPreview.h"

#include "content/RegexMatcher.h"
#include "documents/DocumentKind.h"
#include "documents/MemberAccess.h"
#include "documents/MemberPath.h"
#include "platform/DirListing.h"
#include "preview/FoundLines.h"

#include <fcntl.h>
#include <sys/stat.h>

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

namespace {

// The scan of the preview: the term by the literal rules, or the lines that hold a match of
// the pattern (read as 8-bit text by the "ANSI" rule; files in another encoding are turned
// into UTF-8 before).
TFoundLinesScan PreviewScan(const TFoundLinesQuery &q, const bool *cancel)
{
    TFoundLinesScan scan =
        FoundLinesScanFor(q.regex ? QString() : q.term, q.ignoreCase, q.surroundingLines, q.encodings, cancel);
    scan.autoEncoding = q.autoEncoding;
    scan.encoding = q.encoding;
    if (q.regex) {
        auto regexMatcher = std::make_shared<TRegexMatcher>(q.regex);
        const TLineDecoding decoding = LineDecodingOf(EncodingAnsi, q.encodings);
        scan.lineMatcher = [regexMatcher, decoding, ranges = std::vector<TMatchRange>()](
                               QByteArrayView line, std::vector<TTextRange> *occurrences) mutable {
            ranges.clear();
            const bool found = regexMatcher->LineMatches(line, decoding, occurrences ? &ranges : nullptr);
            if (occurrences)
                for (const TMatchRange &r : ranges)
                    occurrences->push_back({r.start, r.start + r.length});
            return found;
        };
        // The lines worth matching are found as the content test finds them: the pattern's
        // literal texts scanned for in the whole block first.
        scan.firstMatchingLine = [regexMatcher, decoding](QByteArrayView block) {
            qsizetype first = -1;
            regexMatcher->ForEachMatchingLine(block, decoding, [&first](qsizetype lineStart, qsizetype) {
                first = lineStart;
                return false;
            });
            return first;
        };
    }
    return scan;
}

} // namespace

void TCollectedLines::FoundLine(const TFoundLine &line)
{
    const size_t textBegin = m_text.size(), rangesBegin = m_ranges.size();
    m_text.append(line.text.data(), size_t(line.text.size()));
    m_ranges.insert(m_ranges.end(), line.occurrences.begin(), line.occurrences.end());
    m_lines.push_back({line.number, textBegin, m_text.size(), rangesBegin, m_ranges.size(), line.context,
                       line.shortened, line.length, line.page});
    m_found = m_found || !line.context;
}

bool TCollectedLines::ReplayTo(const QByteArray &path, TPreviewSink &sink) const
{
    if (!sink.FileStarted(path))
        return false;
    bool go = true;
    for (const TLine &l : m_lines) {
        TFoundLine line;
        line.path = path;
        line.number = l.number;
        line.text = QByteArrayView(m_text.data() + l.textBegin, qsizetype(l.textEnd - l.textBegin));
        line.occurrences = std::span<const TTextRange>(m_ranges.data() + l.rangesBegin, l.rangesEnd - l.rangesBegin);
        line.context = l.context;
        line.shortened = l.shortened;
        line.length = l.length;
        line.page = l.page;
        if (!sink.FoundLine(line)) {
            go = false;
            break;
        }
    }
    sink.FileDone(path, readable);
    return go;
}

std::function<bool(TDirListing &entry, const QByteArray &folder)>
MakeFoundLinesContentTest(const TFoundLinesQuery &query, std::shared_ptr<TCollectedLines> *lines,
                          std::function<bool()> stopped)
{
    // One scan for all files of the worker that owns the test (its pattern matcher is the
    // worker's own).
    TFoundLinesScan scan = PreviewScan(query, nullptr);
    scan.cancelled = std::move(stopped);
    auto reader = std::make_shared<TFoundLinesReader>(std::move(scan));
    return [reader, lines](TDirListing &entry, const QByteArray &folder) {
        auto collected = std::make_shared<TCollectedLines>();
        *lines = collected;
        QByteArray path = folder;
        path.append(entry.Name());
        const char *name = path.constData() + folder.size(); // ends with the zero the system needs
        if (!entry.IsKnownRegularFile()) {
            struct stat st;
            if (::fstatat(entry.DirFd(), name, &st, 0) == 0 && !S_ISREG(st.st_mode))
                return false;
        }
        collected->readable = reader->CollectAt(entry.DirFd(), name, path, *collected);
        return collected->HasFoundLine();
    };
}

bool RunPreview(const QList<QByteArray> &paths, const QString &term, bool ignoreCase, int surroundingLines,
                const TEncodingContext &encodings, TPreviewSink &sink, const bool *cancel,
                std::shared_ptr<const TRegex> regex, bool autoEncoding, bool documents, TStreamEncoding encoding)
{
    if (term.isEmpty())
        return true;
    const TFoundLinesQuery query{term, ignoreCase, surroundingLines, encodings, regex, autoEncoding, encoding};
    TFoundLinesReader reader(PreviewScan(query, cancel));
    // Documents and members are read as Unicode text; a pattern is matched on it as it is.
    const TTextMatcher matcher = regex ? TTextMatcher(regex) : TTextMatcher(term, !ignoreCase);
    TLineRelay relay(sink);
    for (const QByteArray &path : paths) {
        if (cancel && *cancel)
            return false;
        if (!sink.FileStarted(path))
            return false;
        const bool readable = documents && IsDocumentPath(path)
                                  ? CollectDocumentLines(path, matcher, surroundingLines, encodings, cancel, relay)
                                  : reader.CollectAt(AT_FDCWD, path.constData(), path, relay);
        sink.FileDone(path, readable);
        if (relay.stopped || !sink.ProcessMessages() || (cancel && *cancel))
            return false;
    }
    return true;
}
