#include "preview/RunPreview.h"

#include "content/ContentTest.h"
#include "content/RegexMatcher.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentSearch.h"
#include "documents/MemberAccess.h"
#include "platform/DirListing.h"
#include "preview/EntryLines.h"

#include <QHash>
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

// Hands each line on to both sinks: a member streamed in its turn whose lines a later row of
// the same member shows again.
class TBothSinks : public TFoundLineSink {
public:
    TBothSinks(TFoundLineSink &a, TFoundLineSink &b) : m_a(a), m_b(b) {}
    void FoundLine(const TFoundLine &line) override
    {
        m_a.FoundLine(line);
        m_b.FoundLine(line);
    }

private:
    TFoundLineSink &m_a;
    TFoundLineSink &m_b;
};

class TPreviewLoop {
public:
    TPreviewLoop(const QList<TEntryLocation> &entries, const TEntryLinesScan &setup, const TDocumentLimits &limits,
                 TPreviewSink &sink, std::function<bool()> cancelled)
        : m_entries(entries), m_setup(setup), m_limits(limits), m_sink(sink), m_relay(sink),
          m_cancelled(std::move(cancelled)), m_shown(entries.size()), m_done(size_t(entries.size()), false)
    {
        for (qsizetype i = 0; i < entries.size(); ++i)
            m_shown[i] = entries[i].ShownPath();
    }

    bool Run()
    {
        for (m_at = 0; m_at < m_entries.size(); ++m_at) {
            if (m_done[size_t(m_at)])
                continue; // shown in its turn during its archive's pass
            if (m_cancelled())
                return false;
            const TEntryLocation &entry = m_entries[m_at];
            if (entry.IsMember() && !m_kept.contains(m_at)) {
                if (!PassArchive(entry.DiskPath()))
                    return false;
                if (m_done[size_t(m_at)])
                    continue;
            }
            if (!m_sink.EntryStarted(entry, m_shown[m_at]))
                return false;
            bool readable = false;
            if (const auto kept = m_kept.constFind(m_at); kept != m_kept.cend()) {
                (*kept)->ReplayLines(m_shown[m_at], m_relay);
                readable = (*kept)->readable;
                m_kept.erase(kept);
            } else {
                WithEntryData(entry, m_limits, [&](TEntryData &data) {
                    readable = CollectEntryLines(data, Kind(m_at), m_setup, m_relay);
                });
            }
            if (!FileDone(m_at, readable))
                return false;
        }
        return true;
    }

private:
    TDocumentKind Kind(qsizetype i) const { return DocumentKindOfName(m_entries[i].ShownName()); }

    bool FileDone(qsizetype i, bool readable)
    {
        m_sink.FileDone(m_shown[i], readable);
        return !m_relay.stopped && m_sink.ProcessMessages() && !m_cancelled();
    }

    // Reads every member of the archive from here on in the list in one pass. A member whose
    // turn it is (the list has reached it and all before it) is shown as it is read; the others
    // keep their lines for their turn. False when the sink or the cancel stopped the preview.
    bool PassArchive(const QByteArray &archive)
    {
        QList<TEntryLocation> members;
        std::vector<qsizetype> rows;                      // the list position of each of members
        QHash<qsizetype, std::vector<qsizetype>> repeats; // a member's first row -> its later rows
        QHash<QByteArray, qsizetype> firstRow;            // a member's place -> its first row
        for (qsizetype i = m_at; i < m_entries.size(); ++i) {
            const TEntryLocation &e = m_entries[i];
            if (!e.IsMember() || m_done[size_t(i)] || m_kept.contains(i) || e.DiskPath() != archive)
                continue;
            const QByteArray place = e.Key();
            const auto first = firstRow.constFind(place);
            if (first != firstRow.cend() && m_entries[*first] == e) {
                repeats[*first].push_back(i);
                continue;
            }
            if (first == firstRow.cend())
                firstRow.insert(place, i);
            members.append(e);
            rows.push_back(i);
        }
        qsizetype due = m_at; // the next row in list order
        bool stopped = false;
        const QList<qsizetype> missed = WithMembersOfArchive(members, m_limits, [&](qsizetype which, TEntryData &data) {
            if (m_cancelled())
                return !(stopped = true);
            const qsizetype row = rows[size_t(which)];
            auto kept = std::make_shared<TCollectedLines>();
            const std::vector<qsizetype> later = repeats.value(row);
            if (row != due) {
                kept->readable = CollectEntryLines(data, Kind(row), m_setup, *kept);
                m_kept.insert(row, kept);
            } else {
                if (!m_sink.EntryStarted(m_entries[row], m_shown[row]))
                    return !(stopped = true);
                TBothSinks both(m_relay, *kept);
                TFoundLineSink &to = later.empty() ? static_cast<TFoundLineSink &>(m_relay) : both;
                kept->readable = CollectEntryLines(data, Kind(row), m_setup, to);
                m_done[size_t(row)] = true;
                if (!FileDone(row, kept->readable))
                    return !(stopped = true);
                due = row + 1;
            }
            for (qsizetype again : later)
                m_kept.insert(again, kept);
            return true;
        });
        // A member that could not be reached shows its header alone, in its turn.
        for (qsizetype which : missed) {
            auto none = std::make_shared<TCollectedLines>();
            none->readable = false;
            m_kept.insert(rows[size_t(which)], none);
            for (qsizetype again : repeats.value(rows[size_t(which)]))
                m_kept.insert(again, none);
        }
        return !stopped;
    }

    const QList<TEntryLocation> &m_entries;
    const TEntryLinesScan &m_setup;
    const TDocumentLimits &m_limits;
    TPreviewSink &m_sink;
    TLineRelay m_relay;
    std::function<bool()> m_cancelled;
    QList<QByteArray> m_shown;
    std::vector<bool> m_done;
    QHash<qsizetype, std::shared_ptr<const TCollectedLines>> m_kept;
    qsizetype m_at = 0;
};

// The scan of the preview: the term by the literal rules, or the lines that hold a match of
// the pattern (read as 8-bit text by the "ANSI" rule; files in another encoding are turned
// into UTF-8 before); and the match in a document's text, as Unicode.
TEntryLinesScan LinesScanFor(const TPreviewQuery &q, const bool *lineCancel)
{
    TFoundLinesScan scan = FoundLinesScanFor(q.regex ? QString() : q.term, q.ignoreCase, q.surroundingLines,
                                             q.encodings, lineCancel);
    scan.autoEncoding = q.autoEncoding;
    scan.encoding = q.encoding;
    scan.skipBinary = q.skipBinary;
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
    TTextMatcher matcher = q.regex ? TTextMatcher(q.regex) : TTextMatcher(q.term, !q.ignoreCase);
    return {std::move(scan), std::move(matcher), q.documents};
}

bool Preview(const QList<TEntryLocation> &entries, const TPreviewQuery &query, TPreviewSink &sink,
             const bool *lineCancel, std::function<bool()> cancelled)
{
    if (query.term.isEmpty())
        return true;
    TEntryLinesScan setup = LinesScanFor(query, lineCancel);
    setup.scan.cancelled = cancelled;
    return TPreviewLoop(entries, setup, query.limits, sink, std::move(cancelled)).Run();
}

// The lines kept for the hit test's caller: a fresh object per entry.
std::shared_ptr<TCollectedLines> FreshLines(std::shared_ptr<TCollectedLines> *lines)
{
    auto collected = std::make_shared<TCollectedLines>();
    *lines = collected;
    return collected;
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

void TCollectedLines::ReplayLines(const QByteArray &path, TFoundLineSink &sink) const
{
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
        sink.FoundLine(line);
    }
}

bool TCollectedLines::ReplayTo(const QByteArray &path, TPreviewSink &sink) const
{
    if (!sink.FileStarted(path))
        return false;
    TLineRelay relay(sink);
    ReplayLines(path, relay);
    sink.FileDone(path, readable);
    return !relay.stopped;
}

std::function<bool(TDirListing &entry, const QByteArray &folder)>
MakeFoundLinesContentTest(const TPreviewQuery &query, std::shared_ptr<TCollectedLines> *lines,
                          std::function<bool()> stopped)
{
    // One scan for all files of the worker that owns the test (its pattern matcher is the
    // worker's own).
    auto setup = std::make_shared<TEntryLinesScan>(LinesScanFor(query, nullptr));
    setup->scan.cancelled = std::move(stopped);
    // The prepared text and the read buffer serve file after file.
    auto reader = std::make_shared<TFoundLinesReader>(setup->scan);
    return [setup, reader, lines, limits = query.limits](TDirListing &entry, const QByteArray &folder) {
        const std::shared_ptr<TCollectedLines> collected = FreshLines(lines);
        QByteArray path = folder;
        path.append(entry.Name());
        const char *name = path.constData() + folder.size(); // ends with the zero the system needs
        // A named pipe would hold the scan (or pdftotext) until its time ran out.
        if (!entry.MayBeRegularFile())
            return false;
        const TDocumentKind kind = setup->documents ? DocumentKindOfName(entry.Name()) : TDocumentKind::None;
        // An archive is searched through its members only: its packed bytes read as letters
        // are noise.
        if (IsArchiveKind(kind))
            return false;
        if (IsDocumentKind(kind)) {
            TDocumentLines text;
            collected->readable = ReadDocumentLines(kind, path, limits, text);
            ListDocumentLines(text, setup->matcher, setup->scan.context, path, *collected);
        } else {
            collected->readable = reader->CollectAt(entry.DirFd(), name, path, *collected);
        }
        return collected->HasFoundLine();
    };
}

std::function<bool(const TMemberEntry &member)>
MakeFoundLinesMemberTest(const TPreviewQuery &query, std::shared_ptr<TCollectedLines> *lines,
                         std::function<bool()> stopped)
{
    auto setup = std::make_shared<TEntryLinesScan>(LinesScanFor(query, nullptr));
    setup->scan.cancelled = std::move(stopped);
    return [setup, lines](const TMemberEntry &member) {
        const std::shared_ptr<TCollectedLines> collected = FreshLines(lines);
        // An archive inside the archive gives its members after this call.
        if (IsArchiveKind(member.kind))
            return false;
        const std::unique_ptr<TEntryData> data = MemberData(*member.reader);
        collected->readable = CollectEntryLines(*data, member.kind, *setup, *collected);
        return collected->HasFoundLine();
    };
}

TPreviewQuery PreviewQueryFor(const TSearchCriteria &criteria, const TEncodingContext &encodings,
                              std::shared_ptr<const TRegex> regex)
{
    TPreviewQuery query;
    query.term = criteria.term;
    query.ignoreCase = !criteria.caseSensitive;
    query.surroundingLines = criteria.countSurroundingLines;
    query.encodings = encodings;
    query.regex = std::move(regex);
    query.autoEncoding = criteria.encodingIndex == kAutomaticEncodingIndex;
    query.documents = criteria.searchDocuments;
    query.encoding = EncodingOfItemIndex(criteria.encodingIndex);
    query.skipBinary = criteria.skipBinary;
    query.limits = criteria.documentLimits;
    return query;
}

bool RunPreview(const QList<TEntryLocation> &entries, const TPreviewQuery &query, TPreviewSink &sink,
                const std::atomic<bool> *cancel)
{
    return Preview(entries, query, sink, nullptr,
                   [cancel] { return cancel && cancel->load(std::memory_order_relaxed); });
}

bool RunPreview(const QList<QByteArray> &paths, const QString &term, bool ignoreCase, int surroundingLines,
                const TEncodingContext &encodings, TPreviewSink &sink, const bool *cancel,
                std::shared_ptr<const TRegex> regex, bool autoEncoding, bool documents, TStreamEncoding encoding)
{
    QList<TEntryLocation> entries;
    entries.reserve(paths.size());
    for (const QByteArray &path : paths)
        entries.append(TEntryLocation::OnDisk(path));
    TPreviewQuery query;
    query.term = term;
    query.ignoreCase = ignoreCase;
    query.surroundingLines = surroundingLines;
    query.encodings = encodings;
    query.regex = std::move(regex);
    query.autoEncoding = autoEncoding;
    query.documents = documents;
    query.encoding = encoding;
    return Preview(entries, query, sink, cancel, [cancel] { return cancel && *cancel; });
}
