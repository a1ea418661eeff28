// zolvfind-cli: the search run of the window without a window, for scripts and benchmarks.
#include "cli/CliOptions.h"
#include "platform/DirListing.h"
#include "platform/Programs.h"
#include "preview/FoundLines.h"
#include "preview/RunPreview.h"
#include "search/ResultList.h"
#include "search/RunSearch.h"
#include "search/SearchRun.h"
#include "platform/CodePages.h"
#include "settings/IniFile.h"
#include "settings/Profile.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsPath.h"
#include "support/Errors.h"
#include "support/Globals.h"
#include "support/PathText.h"

#include <QStringList>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

// Output goes through one large stdio buffer: hits are written as they are found. Paths are
// written as their exact bytes.
class TOutput {
public:
    TOutput() { std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16); }
    void Write(const char *data, qsizetype size) { std::fwrite(data, 1, size_t(size), stdout); }
    void Write(const QByteArray &bytes) { Write(bytes.constData(), bytes.size()); }
    void Put(char c) { std::fputc(c, stdout); }
    ~TOutput() { std::fflush(stdout); }
};

// Appends text as UTF-8 to a reused buffer; the column texts are mostly ASCII, which is
// copied without a converted copy in between.
void AppendUtf8(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *p = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            out.truncate(start);
            out.append(text.toUtf8());
            return;
        }
        p[i] = char(c);
    }
}

// The hits as paths or list rows: streamed as they are found, or kept when they are sorted
// or previewed at the end. Streamed rows are written and dropped, so memory stays flat in
// the size of the tree.
class TCliSink : public TSearchSink {
public:
    TCliSink(const TCliOptions &o, TOutput &output) : m_options(o), m_out(output)
    {
        m_keepRows = o.sortColumn.has_value() || o.context.has_value();
        m_streamRows = o.list && !m_keepRows;
    }

    TResultList list;

    bool WantsSizeAndTime() const override { return m_keepRows || m_streamRows; }

    bool Hit(const TSearchHit &hit) override
    {
        if (m_streamRows) {
            WriteRow(m_texts.Make(hit.entry.Name().toByteArray(), hit.folder, hit.isFolder, hit.entry.MTimeMs(),
                                  hit.isFolder ? 0 : hit.entry.Size()));
            return true;
        }
        if (!m_keepRows) {
            WritePath(hit.folder, hit.entry.Name());
            return true;
        }
        list.AddResultEntry(hit.entry.Name().toByteArray(), hit.folder, hit.isFolder, hit.entry.MTimeMs(),
                            hit.isFolder ? 0 : hit.entry.Size());
        return true;
    }

    void WriteRow(const ResultEntry &e)
    {
        if (!m_options.list) {
            WritePath(e.nativeFolder, e.nativeName);
            return;
        }
        m_line.clear();
        for (int c = 0; c < TResultList::colCount; ++c) {
            if (c)
                m_line.append('\t');
            if (c == TResultList::colName)
                m_line.append(e.nativeName);
            else if (c == TResultList::colFolder)
                m_line.append(e.nativeFolder);
            else
                AppendUtf8(m_line, TResultList::ColumnTextRef(e, c));
        }
        m_line.append(m_options.nulTerminated ? '\0' : '\n');
        m_out.Write(m_line);
    }

private:
    void WritePath(const QByteArray &folder, QByteArrayView name)
    {
        m_out.Write(folder);
        m_out.Write(name.data(), name.size());
        m_out.Put(m_options.nulTerminated ? '\0' : '\n');
    }

    const TCliOptions &m_options;
    TOutput &m_out;
    bool m_keepRows = false;
    bool m_streamRows = false;
    TRowTexts m_texts;
    QByteArray m_line; // one list row, reused
};

// The found lines of the hits as the preview pane shows them: the header "path:" of each file
// (the path's exact bytes), then its lines as UTF-8 text; with --count the occurrences are
// counted as the pane counts them.
class TPreviewPrinter : public TPreviewSink {
public:
    TPreviewPrinter(TOutput &out, const QString &term, bool count) : m_out(out), m_term(term), m_count(count) {}

    qint64 occurrences = 0;

    bool FileStarted(const QByteArray &path) override
    {
        m_out.Write(path);
        m_out.Write(":\n", 2);
        return true;
    }

    bool FoundLine(QByteArrayView line) override
    {
        if (!m_count && ShownAsIsInUtf8(line)) {
            m_out.Write(line.data(), line.size());
        } else {
            const QString text = FoundLineText(line);
            if (m_count)
                occurrences += CountOccurrences(text, m_term);
            m_out.Write(text.toUtf8());
        }
        m_out.Put('\n');
        return true;
    }

private:
    TOutput &m_out;
    QString m_term;
    bool m_count;
};

// A message on standard error; a path or mask quoted in it keeps its bytes.
void PrintError(const QString &message)
{
    std::fprintf(stderr, "zolvfind-cli: %s\n", TextToPath(message).constData());
}

void PrintStatus(const QString &text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// The legacy page of "ANSI" as the window's settings file chooses it, so both front ends
// read the same files alike. The file is only read; a missing one leaves the locale's page,
// one too large to read is an error.
void ApplyWindowAnsiCodePage()
{
    // The window lies next to this program.
    const QString window = FolderOfPath(PathToText(RunningProgramFile())) + QStringLiteral("zolvfind");
    const QString settings = ResolveSettingsPath(DefaultSettingsPath(window), FolderOfPath(window));
    const TtnlIniFile ini(settings);
    // Read as empty, it would search with another page than the window without a word.
    if (ini.TooLarge())
        throw EZolvError(IniFileTooLargeText(settings));
    ApplyAnsiCodePageSetting(LoadAppOptions(ini, TAppOptions()).ansiCodePage);
}

int Run(const TCliOptions &options, const TSearchCriteria &criteria)
{
    TOutput out;
    TCliSink sink(options, out);
    const int threads = options.threads > 0 ? options.threads : DefaultSearchThreads();
    const TSearchSummary summary = RunSearch(criteria, sink, nullptr, threads);

    if (options.sortColumn) {
        sink.list.Sort(*options.sortColumn, options.reverse ? sdDescending : sdAscending);
        if (!options.context) {
            for (const ResultEntry &e : sink.list.Entries())
                sink.WriteRow(e);
        }
    }
    if (options.count)
        PrintStatus(FinalStatusText(summary.hits, summary.seconds));
    // The preview of every hit in list order; like the pane it stays empty without a
    // content text.
    if (options.context && !criteria.term.isEmpty()) {
        QList<QByteArray> paths;
        paths.reserve(sink.list.Count());
        for (const ResultEntry &e : sink.list.Entries())
            paths.append(e.NativePath());
        TPreviewPrinter printer(out, criteria.term, options.count);
        RunPreview(paths, criteria.term, !criteria.caseSensitive, criteria.countSurroundingLines, printer);
        if (options.count)
            PrintStatus(GroupDigits(printer.occurrences) + QStringLiteral(" Vorkommen gefunden"));
    }
    return summary.hits > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // No application object: nothing here needs an event loop, and setting one up is a
    // noticeable part of a short run. The locale it would have set is set here.
    std::setlocale(LC_ALL, "");
    UseGermanWhereLocaleIsUnset();
    // The arguments as their bytes: folders and masks keep bytes that are not UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(PathToText(QByteArrayView(argv[i], qsizetype(std::strlen(argv[i])))));

    TCliOptions options;
    QString error;
    if (!ParseCliOptions(args, options, error)) {
        PrintError(error);
        return 2;
    }
    if (options.help) {
        std::fputs(CliHelpText().toUtf8().constData(), stdout);
        return 0;
    }
    const std::optional<TSearchCriteria> criteria = CliRunCriteria(options, error);
    if (!criteria) {
        PrintError(error);
        return kCliProfileNotFoundExit;
    }
    try {
        ApplyWindowAnsiCodePage();
        if (!options.saveProfile.isEmpty()) {
            SaveProfile(options.saveProfile, *criteria);
            return 0;
        }
        return Run(options, *criteria);
    } catch (const EZolvError &e) {
        PrintError(e.Message());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zolvfind-cli: %s\n", e.what());
        return 2;
    }
}
