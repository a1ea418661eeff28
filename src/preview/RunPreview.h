#pragma once
// The preview of a list of hits: one loop that reads each file for its found lines and hands
// them to a sink. The preview pane and the headless front end's -C printer are two sinks of
// it; neither walks the files itself.
#include "documents/DocumentLimits.h"
#include "documents/EntryLocation.h"
#include "preview/FoundLines.h"
#include "search/SearchCriteria.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDirListing;
struct TMemberEntry;
class TRegex;

// Receives the preview as it is made. Only FoundLine is required. A false return from
// FileStarted or ProcessMessages stops before the next file; from FoundLine it drops the
// rest of the file's lines and stops after that file (the file at hand is read to its end
// unless the cancel flag is set).
class TPreviewSink {
public:
    virtual ~TPreviewSink() = default;

    // One listed line of the current file (a found line or a context line) with its number,
    // its bytes and the byte ranges of its occurrences; ShownFoundLine gives its shown text
    // and the occurrences in it. The views are valid only during the call.
    virtual bool FoundLine(const TFoundLine &line) = 0;

    // A file begins: its header (the path followed by ":") is due. path is exact bytes.
    virtual bool FileStarted(const QByteArray &path) { (void)path; return true; }
    // The same with where the file lives (a member: its archive and its place there), for a
    // sink that acts on the entry later; by default the header alone.
    virtual bool EntryStarted(const TEntryLocation &entry, const QByteArray &shownPath)
    {
        (void)entry;
        return FileStarted(shownPath);
    }
    // The file is done; readable false when it could not be opened or read (the reason went
    // to the log, and the header stands with the lines found before the error).
    virtual void FileDone(const QByteArray &path, bool readable) { (void)path, (void)readable; }
    // After each file, where a window lets pending messages be processed. False stops.
    virtual bool ProcessMessages() { return true; }
};

// What a preview reads with: the last run's criteria as the preview needs them, made once
// for a preview and handed to every file of it.
struct TPreviewQuery {
    // FLastTerm; with an empty term the preview stays empty: no file is read and the sink
    // hears nothing.
    QString term;
    bool ignoreCase = true;   // FLastIgnoreCase
    int surroundingLines = 0; // N, 0 to 10
    // The pages "ANSI" stands for: the term is found in its text-page form (the preview reads
    // every file as 8-bit text, whatever encoding the search used) and, with a legacy page, in
    // its form there too.
    TEncodingContext encodings = TEncodingContext::FromLocale();
    // The run's compiled pattern (CompiledPattern): the lines are those that hold a match of
    // it, and the matches are their occurrences; term is then only what the preview shows.
    std::shared_ptr<const TRegex> regex;
    // "Automatisch": each file is read as its first bytes tell.
    bool autoEncoding = false;
    // The run searched in documents and archives: a document's lines are those of its text (a
    // PDF's lines name their page), matched as Unicode by the run's case rule.
    bool documents = false;
    // The encoding the run searched in: files and members are read in it
    // (TFoundLinesScan::encoding).
    TStreamEncoding encoding = EncodingAnsi;
    // The run passed over binary files (TFoundLinesScan::skipBinary).
    bool skipBinary = false;
    // The limits the run read archives and documents under.
    TDocumentLimits limits;
};

// The preview of a run's hits as the run's criteria ask for it, with the run's compiled pattern
// (CompiledPattern; null for a plain text) and the pages it read with.
TPreviewQuery PreviewQueryFor(const TSearchCriteria &criteria, const TEncodingContext &encodings,
                              std::shared_ptr<const TRegex> regex);

// Reads the entries in the order given and hands their found lines to the sink, every line
// holding the term (or a match of the pattern) with surroundingLines lines before and after.
// A member of an archive is read from its archive; the selected members of one archive are
// all read in one pass over it, in the archive's order, when the first of them is due (their
// lines wait for their turn when the list orders them otherwise). cancel (may be null) is
// tested between the blocks of a file and after each file. Returns false when the loop was
// stopped (cancel or the sink) before its end.
bool RunPreview(const QList<TEntryLocation> &entries, const TPreviewQuery &query, TPreviewSink &sink,
                const std::atomic<bool> *cancel = nullptr);

// The same for files on disk (full paths, exact bytes); cancel (FCancel, may be null) is
// tested before each line and after each file. Tests and benchmarks use it.
bool RunPreview(const QList<QByteArray> &paths, const QString &term, bool ignoreCase, int surroundingLines,
                const TEncodingContext &encodings, TPreviewSink &sink, const bool *cancel = nullptr,
                std::shared_ptr<const TRegex> regex = nullptr, bool autoEncoding = false, bool documents = false,
                TStreamEncoding encoding = EncodingAnsi);

// The found lines of one file, kept: what a scan handed on, with their own copies of the
// bytes. A run that shows found lines collects them in the pass that tests the file.
class TCollectedLines : public TFoundLineSink {
public:
    void FoundLine(const TFoundLine &line) override;
    // Whether a line was found for the text itself (not only as context).
    bool HasFoundLine() const { return m_found; }
    // Hands the lines on as the preview loop hands on a file's lines: FileStarted, every
    // line, FileDone. False when the sink stopped (FileStarted or FoundLine).
    bool ReplayTo(const QByteArray &path, TPreviewSink &sink) const;
    // Hands the lines alone on to another scan's sink, as if read again.
    void ReplayLines(const QByteArray &path, TFoundLineSink &sink) const;
    bool readable = true;

private:
    // The lines' texts and occurrences are kept one after the other in two stores, so that
    // a file of many found lines costs a few allocations, not two per line.
    struct TLine {
        qint64 number;
        size_t textBegin, textEnd;
        size_t rangesBegin, rangesEnd;
        bool context;
        bool shortened;
        qint64 length;
        int page;
    };
    std::vector<TLine> m_lines;
    std::string m_text;
    std::vector<TTextRange> m_ranges;
    bool m_found = false;
};

// The content test of a run that shows found lines (-C, --json lines): the file's lines are
// collected in the one pass that reads it, and the file is a hit exactly when a line was found.
// Each call leaves the file's lines in *lines (a fresh object per file). Only regular files are
// read; one that cannot be opened or read is written to the log and is no hit. stopped is asked
// between blocks and ends the file's scan. With query.documents a document is read by its text
// and an archive on disk is no hit of its own (its members are, MakeFoundLinesMemberTest).
std::function<bool(TDirListing &entry, const QByteArray &folder)>
MakeFoundLinesContentTest(const TPreviewQuery &query, std::shared_ptr<TCollectedLines> *lines,
                          std::function<bool()> stopped);

// The same for the members of archives, as the walk visits them: a member's lines are
// collected while its bytes stream past (a document member by its text), so an archive is
// read once for its hits and their lines together.
std::function<bool(const TMemberEntry &member)>
MakeFoundLinesMemberTest(const TPreviewQuery &query, std::shared_ptr<TCollectedLines> *lines,
                         std::function<bool()> stopped);
