#pragma once
// zolvfind-cli --json: the run as one JSON object per line, for scripts. The records, in
// the order they come:
//   {"type":"begin","folder":F}                                   one per start folder
//   {"type":"hit","path":P,"name":N,"folder":F,"size":B,"mtime":T,"type_text":X,"kind":K}
//                       one per listed entry, in list order; B the size in bytes (null for a
//                       folder, and for a member whose archive does not record its size), T the modification time in ISO 8601 with the UTC offset,
//                       X the list's type text, K "file" or "folder"
//   {"type":"line","path":P,"line_number":L,"text":S,"context":C,"ranges":[[from,to],...]}
//                       with -C, per found line (C false) and context line (C true); S the
//                       line as the preview shows it, the ranges its occurrences as byte
//                       offsets into the UTF-8 of S; a line longer than the preview keeps
//                       has "shortened":true and S is its beginning
//                       (a line of a PDF also has "page":G, its page from 1, after L)
//   {"type":"skipped","path":P,"reason":R}
//                       with --skipped, per entry the run did not search, in walk order
//   {"type":"summary","hits":H,"lines":L,"occurrences":O,"seconds":S,"cancelled":C,"errors":E,
//    "skipped":K}
//                       E the errors reported on standard error on the way (a folder that
//                       cannot be read, a file that cannot be opened, a line a pattern gave
//                       up on); the exit code is then 2. K the entries not searched (those
//                       errors, archives and documents over a limit or broken)
// Texts are UTF-8. A path, name or folder that is not valid UTF-8 is given as readable text
// (each stray byte as U+FFFD) and beside it as its exact bytes: "path_base64" and so on.
#include "cli/CliOptions.h"
#include "cli/CliPrinters.h"
#include "preview/RunPreview.h"
#include "search/ResultList.h"
#include "search/RunSearch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <atomic>
#include <vector>

// A JSON string of valid UTF-8 text: quotes, backslashes and control characters escaped.
void AppendJsonString(QByteArray &out, QByteArrayView utf8);
// "key":"text" for bytes that name a file, and ,"key_base64":"..." when they are not UTF-8.
void AppendJsonBytesField(QByteArray &out, const char *key, QByteArrayView bytes);
// The modification time in ISO 8601 with the local UTC offset, to the millisecond.
QByteArray IsoTimeText(qint64 mtimeMs);

// The begin and hit records. Hits stream as they are found, or are kept in `list` when they
// are sorted (-s) or their found lines follow (-C), as TCliSink does.
class TJsonSink : public TSearchSink {
public:
    TJsonSink(const TCliOptions &options, TCliOutput &output);

    TResultList list;
    TKeptFoundLines keptLines; // the found lines of the kept hits, when the run collects them
    int linesContext = -1;     // -C: the run collects them (FoundLinesContext)
    int FoundLinesContext() const override { return linesContext; }

    // One begin record per start folder, before the run.
    void Begin(const std::vector<QByteArray> &startFolders);
    bool Hit(const TSearchHit &hit) override;
    // What the run did not search, in walk order: counted in the summary, listed with --skipped.
    std::vector<TSkippedEntry> skipped;
    void Skipped(const TSkippedEntry &entry) override { skipped.push_back(entry); }
    // After the run: the kept hits in the order asked for.
    void WriteKeptRows();

private:
    void WriteHit(const ResultEntry &e, qint64 mtimeMs);

    const TCliOptions &m_options;
    TCliOutput &m_out;
    bool m_keepRows = false;
    TRowTexts m_texts;
    std::vector<qint64> m_keptTimes; // the exact times of the kept rows, by row as added
    QByteArray m_line;
};

// The line records of -C, from the preview loop; cancel (may be null) stops it between files.
class TJsonLinePrinter : public TPreviewSink {
public:
    TJsonLinePrinter(TCliOutput &out, const TEncodingContext &encodings, const std::atomic<bool> *cancel = nullptr)
        : m_out(out), m_encodings(encodings), m_cancel(cancel)
    {
    }

    qint64 lines = 0;
    qint64 occurrences = 0;

    bool FoundLine(const TFoundLine &line) override;
    bool ProcessMessages() override;

private:
    TCliOutput &m_out;
    TEncodingContext m_encodings; // the pages the lines are read in, to show them
    const std::atomic<bool> *m_cancel;
    QByteArray m_line;
};

struct TJsonSummary {
    qint64 hits = 0;
    qint64 lines = 0;
    qint64 occurrences = 0;
    double seconds = 0;
    bool cancelled = false;
    qint64 errors = 0; // lines written to standard error at error level
    qint64 skipped = 0; // entries the run did not search
};
// The skipped records of --skipped.
void WriteJsonSkipped(TCliOutput &out, const std::vector<TSkippedEntry> &skipped);
void WriteJsonSummary(TCliOutput &out, const TJsonSummary &summary);
