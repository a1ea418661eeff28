#pragma once
// The preview of a list of hits: one loop that reads each file for its found lines and hands
// them to a sink. The preview pane and the headless front end's -C printer are two sinks of
// it; neither walks the files itself.
#include "preview/FoundLines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDirListing;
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
    // The file is done; readable false when it could not be opened or read (the reason went
    // to the log, and the header stands with the lines found before the error).
    virtual void FileDone(const QByteArray &path, bool readable) { (void)path, (void)readable; }
    // After each file, where a window lets pending messages be processed. False stops.
    virtual bool ProcessMessages() { return true; }
};

// Reads the files (full paths, exact bytes) in the order given and hands their found lines
// to the sink: every line holding term (FLastTerm, converted to the text page of encodings
// as the preview reads every file as 8-bit text, whatever encoding the search used; with a
// legacy page its form there is found too), ignoring case when ignoreCase, with surroundingLines (0 to 10) lines before and after. cancel (FCancel,
// may be null) is tested before each line and after each file. With an empty term the
// preview stays empty: no file is read and the sink hears nothing. Returns false when the
// loop was stopped (cancel or the sink) before its end.
//
// With regex (the run's compiled pattern, CompiledPattern) the lines are those that hold a
// match of it, and the matches are their occurrences; term is then only what the preview
// shows as the search. encoding is the run's: the files are read in it (TFoundLinesScan::encoding);
// autoEncoding ("Automatisch") reads each file as its first bytes tell.
// documents (the run searched in documents and archives): a document's lines are those of its
// text (a PDF's lines name their page) and a file inside an archive (member notation) is read
// from its archive; the text is matched as Unicode by the run's case rule.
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

// What the lines of a run are found by, for the preview of its hits: the scan of RunPreview.
struct TFoundLinesQuery {
    QString term;
    bool ignoreCase = false;
    int surroundingLines = 0;
    TEncodingContext encodings;
    std::shared_ptr<const TRegex> regex;
    bool autoEncoding = false;
    TStreamEncoding encoding = EncodingAnsi;
};

// The content test of a run that shows found lines (-C, --json lines): the file's lines are
// collected in the one pass that reads it, and the file is a hit exactly when a line was found.
// Each call leaves the file's lines in *lines (a fresh object per file). Only regular files are
// read; one that cannot be opened or read is written to the log and is no hit. stopped is asked
// between blocks and ends the file's scan.
std::function<bool(TDirListing &entry, const QByteArray &folder)>
MakeFoundLinesContentTest(const TFoundLinesQuery &query, std::shared_ptr<TCollectedLines> *lines,
                          std::function<bool()> stopped);
