// zolvfind-cli: the search run of the window without a window, for scripts and benchmarks.
#include "app/core/CliOptions.h"
#include "content/ContentTest.h"
#include "platform/DirListing.h"
#include "preview/FoundLines.h"
#include "search/EntryTest.h"
#include "search/ResultList.h"
#include "search/SearchRun.h"
#include "support/Errors.h"
#include "support/Globals.h"
#include "support/Globals.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

// Output goes through one large stdio buffer: hits are written as they are found.
class TOutput {
public:
    // Full buffering with a 65536-byte buffer batches the path writes of large result sets.
    TOutput() { std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16); }
    void Write(const char *data, qsizetype size) { std::fwrite(data, 1, size_t(size), stdout); }
    void Write(const QByteArray &bytes) { Write(bytes.constData(), bytes.size()); }
    void Put(char c) { std::fputc(c, stdout); }
    // Flushes whatever is still buffered when Run returns.
    ~TOutput() { std::fflush(stdout); }
};

struct TCliRun : TSearchHooks {
    const TCliOptions &options;
    TOutput &out;
    TResultList list;
    qint64 hits = 0;
    bool keepRows = false; // rows are needed for the column texts or the sort
    bool streamRows = false;

    // With --list alone rows are kept and streamed; with a sort they are written after sorting;
    // with -C and no sort no row lines are written, only the preview.
    TCliRun(const TCliOptions &o, TOutput &output) : options(o), out(output)
    {
        // With -C the rows are kept and their found lines printed once the walk is done.
        keepRows = o.list || o.sortColumn.has_value() || o.context.has_value();
        streamRows = !o.sortColumn.has_value() && !o.context.has_value();
    }

    void WritePath(const QByteArray &folder, QByteArrayView name)
    {
        out.Write(folder);
        out.Write(name.data(), name.size());
        // NUL termination lets scripts handle paths containing newlines.
        out.Put(options.nulTerminated ? '\0' : '\n');
    }

    void WriteRow(const ResultEntry &e)
    {
        if (!options.list) {
            WritePath(e.nativeFolder, e.nativeName);
            return;
        }
        QByteArray line;
        // Columns are joined with tabs in list-column order.
        for (int c = 0; c < TResultList::colCount; ++c) {
            if (c)
                line.append('\t');
            // The name and folder columns keep the exact bytes of the path.
            if (c == TResultList::colName)
                line.append(e.nativeName);
            else if (c == TResultList::colFolder)
                line.append(e.nativeFolder);
            else
                line.append(TResultList::ColumnText(e, c).toUtf8());
        }
        line.append(options.nulTerminated ? '\0' : '\n');
        out.Write(line);
    }

    void Hit(TDirListing &entry, const QByteArray &folder, bool isFolder) override
    {
        ++hits;
        // Plain output skips the list entirely and writes each path as it is found.
        if (!keepRows) {
            WritePath(folder, entry.Name());
            return;
        }
        list.AddResultEntry(entry.Name().toByteArray(), folder, isFolder, entry.MTimeMs(),
                            isFolder ? 0 : entry.Size());
        if (streamRows)
            WriteRow(list.Entry(list.Count() - 1));
    }
};

// The found lines of the hits as the preview pane shows them, as UTF-8 text: the header
// "path:" of each file, then its output lines; with --count the marked occurrences are
// counted as the pane counts them.
class TPreviewPrinter : public TFoundLineSink {
public:
    TPreviewPrinter(TOutput &out, const QString &term, bool count) : m_out(out), m_term(term), m_count(count) {}

    void File(const ResultEntry &e, const TFoundLinesScan &scan)
    {
        m_out.Write(e.FullPath().toUtf8());
        m_out.Write(":\n", 2);
        CollectFoundLines(e.NativePath(), scan, *this);
    }

    void FoundLine(QByteArrayView line) override
    {
        // Lines already shown as-is in UTF-8 are copied byte for byte; counting needs the decoded
        // text, so it always takes the other branch.
        if (!m_count && ShownAsIsInUtf8(line)) {
            m_out.Write(line.data(), line.size());
        } else {
            const QString text = FoundLineText(line);
            if (m_count)
                occurrences += CountOccurrences(text, m_term);
            m_out.Write(text.toUtf8());
        }
        m_out.Put('\n');
    }

    qint64 occurrences = 0;

private:
    TOutput &m_out;
    QString m_term;
    bool m_count;
};

TEntryCriteria CriteriaFrom(const TCliOptions &o)
{
    TEntryCriteria c;
    c.fileNames = o.names;
    c.sizeFromOn = o.sizeFromOn;
    c.sizeFromText = o.sizeFrom;
    c.sizeToOn = o.sizeToOn;
    c.sizeToText = o.sizeTo;
    c.dateFromOn = o.dateFromOn;
    // An unparsable date yields an invalid QDate.
    c.dateFrom = QDate::fromString(o.dateFrom, Qt::ISODate);
    c.dateToOn = o.dateToOn;
    c.dateTo = QDate::fromString(o.dateTo, Qt::ISODate);
    return c;
}

int Run(const TCliOptions &options)
{
    TOutput out;
    TCliRun run(options, out);
    TEntryTest test(CriteriaFrom(options));
    // Without a content text only names, sizes and dates are tested.
    if (!options.text.isEmpty())
        test.contentTest = MakeContentTest(options.text, options.encodingIndex, !options.caseSensitive);

    TSearchWalk walk(test, run);
    walk.includeSubdirs = options.includeSubdirs;
    walk.searchFolders = options.searchFolders;
    walk.lastTerm = options.text;

    QElapsedTimer timer;
    timer.start();
    TDirectoryQueue queue;
    TSearchWalk::BuildStartDirectories(options.folders, queue);
    walk.Walk(queue);
    // The timing covers only the walk, not sorting or preview output.
    const double seconds = double(timer.elapsed()) / 1000.0;

    if (options.sortColumn) {
        run.list.Sort(*options.sortColumn, options.reverse ? sdDescending : sdAscending);
        if (!options.context) {
            for (const ResultEntry &e : run.list.Entries())
                run.WriteRow(e);
        }
    }
    if (options.count) {
        // Stdout is flushed before writing to stderr so the status follows the listed hits when
        // both streams share a terminal.
        std::fflush(stdout);
        const QByteArray status = FinalStatusText(run.hits, seconds).toUtf8();
        std::fprintf(stderr, "%s\n", status.constData());
    }
    // The preview of every hit in list order; like the pane it stays empty without a
    // content text.
    if (options.context && !options.text.isEmpty()) {
        TPreviewPrinter printer(out, options.text, options.count);
        const TFoundLinesScan scan = FoundLinesScanFor(options.text, !options.caseSensitive, *options.context);
        for (const ResultEntry &e : run.list.Entries())
            printer.File(e, scan);
        if (options.count) {
            std::fflush(stdout);
            // The occurrence total uses the same digit grouping as the status text.
            const QByteArray found = (GroupDigits(printer.occurrences) + QStringLiteral(" Vorkommen gefunden")).toUtf8();
            std::fprintf(stderr, "%s\n", found.constData());
        }
    }
    // Exit status is 0 with hits and 1 without; errors leave main with 2.
    return run.hits > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    UseGermanWhereLocaleIsUnset();
    QStringList args = QCoreApplication::arguments();
    // Drops the program's own name so that only options remain.
    args.removeFirst();

    TCliOptions options;
    QString error;
    if (!ParseCliOptions(args, options, error)) {
        std::fprintf(stderr, "zolvfind-cli: %s\n", error.toUtf8().constData());
        return 2;
    }
    // Help is handled after parsing, so a malformed command line still reports its error.
    if (options.help) {
        std::fputs(CliHelpText().toUtf8().constData(), stdout);
        return 0;
    }
    try {
        return Run(options);
    } catch (const EZolvError &e) {
        std::fprintf(stderr, "zolvfind-cli: %s\n", e.Message().toUtf8().constData());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zolvfind-cli: %s\n", e.what());
        return 2;
    }
}
