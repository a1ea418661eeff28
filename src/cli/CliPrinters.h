#pragma once
// What zolvfind-cli prints: the hits as paths or list rows, and the found lines of -C. Both
// printers are sinks of the engine's runs (RunSearch, RunPreview); main only wires them up.
#include "cli/CliOptions.h"
#include "preview/RunPreview.h"
#include "search/ResultList.h"
#include "search/RunSearch.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdio>
#include <memory>

// Whether a name holds something a terminal would act on rather than show: a control
// character (C0, DEL, C1) or a byte that is not UTF-8.
bool NeedsTerminalQuoting(QByteArrayView name);
// The name as ls shows it on a terminal by default (its quoting style "shell-escape"): runs
// of plain characters in single quotes, the others as $'\033' escapes, so the text can be
// pasted into a shell and names that very file. Only for names NeedsTerminalQuoting accepts.
void AppendTerminalQuoted(QByteArray &out, QByteArrayView name);

// Output through one stdio stream, as exact bytes: hits are written as they are found. With
// quoteNames (standard output is a terminal) a name that holds control characters is written
// as ls writes it there; otherwise names keep their exact bytes.
class TCliOutput {
public:
    explicit TCliOutput(std::FILE *file, bool quoteNames = false) : m_file(file), m_quoteNames(quoteNames) {}
    ~TCliOutput() { Flush(); }
    TCliOutput(const TCliOutput &) = delete;
    TCliOutput &operator=(const TCliOutput &) = delete;

    void Write(const char *data, qsizetype size) { std::fwrite(data, 1, size_t(size), m_file); }
    void Write(const QByteArray &bytes) { Write(bytes.constData(), bytes.size()); }
    void Put(char c) { std::fputc(c, m_file); }
    void Flush() { std::fflush(m_file); }
    bool QuotesNames() const { return m_quoteNames; }
    // A path or name: its bytes, or quoted on a terminal when it needs it.
    void WriteName(QByteArrayView name);
    // The same as a part of a line being built.
    void AppendName(QByteArray &line, QByteArrayView name) const;

private:
    std::FILE *m_file;
    bool m_quoteNames;
    QByteArray m_quoted;
};

// Appends text as UTF-8 to a reused buffer; the column texts are mostly ASCII, which is
// copied without a converted copy in between.
void AppendUtf8(QByteArray &out, QStringView text);

// The found lines a run collected with its hits (TSearchSink::FoundLinesContext), kept for
// the hits that are written after the run (sorted, or --json), by path.
class TKeptFoundLines {
public:
    // The lines of a hit (none: the hit's lines were not collected in the run).
    void Keep(const QByteArray &path, std::shared_ptr<const TCollectedLines> lines);
    // Whether the run collected the lines of every kept hit: then no file is read again.
    bool Complete() const { return m_complete; }
    // The found lines of the paths, in their order, as the preview loop hands them on. False
    // when the sink stopped.
    bool ReplayTo(const QList<QByteArray> &paths, TPreviewSink &sink) const;

private:
    QHash<QByteArray, std::shared_ptr<const TCollectedLines>> m_lines;
    bool m_complete = true;
};

// The hits as full paths (one per line, or ended by NUL with -0) or, with -l, as the five
// column texts of the list separated by tabs, name and folder as their exact bytes. Streamed
// as they are found, or kept in `list` when they are sorted (-s) or previewed (-C) at the end;
// streamed rows are written and dropped, so memory stays flat in the size of the tree.
class TCliSink : public TSearchSink {
public:
    TCliSink(const TCliOptions &options, TCliOutput &output);

    TResultList list; // the kept hits
    TKeptFoundLines keptLines; // their found lines, when the run collected them

    // -C: the run collects the found lines of each hit (context lines before and after);
    // unsorted hits go to printer as they come, sorted ones are kept with their lines.
    void PrintFoundLines(int context, TPreviewSink *printer);
    int FoundLinesContext() const override { return m_linesContext; }

    bool WantsSizeAndTime() const override { return m_keepRows || m_streamRows; }
    bool Hit(const TSearchHit &hit) override;
    // What the run did not search, in walk order, for --skipped.
    std::vector<TSkippedEntry> skipped;
    void Skipped(const TSkippedEntry &entry) override { skipped.push_back(entry); }

    // After the run: sorts the kept hits as -s and -r say and writes them, unless they only
    // name the files whose found lines -C prints.
    void WriteKeptRows();
    // One row as a path or as list columns.
    void WriteRow(const ResultEntry &entry);

private:
    void WritePath(const QByteArray &folder, QByteArrayView name);

    const TCliOptions &m_options;
    TCliOutput &m_out;
    bool m_keepRows = false;
    bool m_streamRows = false;
    int m_linesContext = -1;
    TPreviewSink *m_linePrinter = nullptr;
    TRowTexts m_texts;
    QByteArray m_line; // one list row, reused
};

// --skipped: one line per entry, its path (as WriteName writes it), a tab and its reason; with
// -0 each line ends with NUL.
void WriteSkippedList(TCliOutput &out, const std::vector<TSkippedEntry> &skipped, bool nulTerminated);

// The found lines of the hits as the preview pane shows them: the header "path:" of each file
// (the path's exact bytes), then its lines numbered "%6d: " with their text as UTF-8; with
// counting on, the occurrences the pane marks are counted.
class TPreviewPrinter : public TPreviewSink {
public:
    TPreviewPrinter(TCliOutput &out, bool count, const TEncodingContext &encodings)
        : m_out(out), m_count(count), m_encodings(encodings)
    {
    }

    qint64 occurrences = 0;

    bool FileStarted(const QByteArray &path) override;
    bool FoundLine(const TFoundLine &line) override;

private:
    TCliOutput &m_out;
    bool m_count;
    TEncodingContext m_encodings;
};
