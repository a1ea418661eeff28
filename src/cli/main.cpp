// zolvfind-cli: the search run of the window without a window, for scripts and benchmarks.
#include "cli/CliJson.h"
#include "cli/CliOptions.h"
#include "cli/CliPrinters.h"
#include "cli/CliReplace.h"
#include "platform/CodePages.h"
#include "platform/Programs.h"
#include "content/ContentTest.h"
#include "index/IndexBuild.h"
#include "preview/RunPreview.h"
#include "search/RunSearch.h"
#include "search/SearchRun.h"
#include "settings/IniFile.h"
#include "settings/Profile.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsPath.h"
#include "support/Errors.h"
#include "support/Globals.h"
#include "support/Log.h"
#include "support/PathText.h"

#include <QDateTime>
#include <QStringList>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// A message on standard error; a path or mask quoted in it keeps its bytes.
void PrintError(const QString &message)
{
    std::fprintf(stderr, "zolvfind-cli: %s\n", TextToPath(message).constData());
}

void PrintStatus(TCliOutput &out, const QString &text)
{
    out.Flush();
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// The pages of "ANSI" as the window's settings file chooses them, so both front ends read
// the same files alike. The file is only read; a missing one leaves the locale's pages, one
// too large to read is an error.
TEncodingContext WindowEncodings()
{
    const QString settings = WindowSettingsFilePath(PathToText(RunningProgramFile()));
    const TtnlIniFile ini(settings);
    // Read as empty, it would search with another page than the window without a word.
    if (ini.TooLarge())
        throw EZolvError(IniFileTooLargeText(settings));
    return TEncodingContext::FromAnsiCodePageSetting(LoadAppOptions(ini, TAppOptions()).ansiCodePage);
}

// The exit code of a run: an error reported on the way (a folder that cannot be read, a file
// that cannot be opened, a line a pattern gave up on) counts over what was found, as grep and
// rg have it.
int ExitCode(qint64 hits)
{
    if (ErrorLinesWritten() > 0)
        return kCliExitError;
    return hits > 0 ? kCliExitSuccess : kCliExitNothingFound;
}

// The listed hits, in list order, for their found lines.
QList<TEntryLocation> ListedEntries(const TResultList &list)
{
    QList<TEntryLocation> entries;
    entries.reserve(list.Count());
    for (const ResultEntry &e : list.Entries())
        entries.append(e.Location());
    return entries;
}

// Whether the run prints found lines: -C or --json with a content text. They are found in the
// pass that tests each file, document and archive member; like the pane, the preview stays
// empty without a content text.
bool LinesInPass(const TCliOptions &options, const TSearchCriteria &criteria)
{
    return options.PrintsFoundLines() && !criteria.term.isEmpty();
}

// The user's index when --index asks for it (none when there is none yet: the run walks).
std::shared_ptr<const TNameIndex> RunIndex(const TCliOptions &options)
{
    return options.useIndex ? OpenIndexIn(IndexFolder()) : nullptr;
}

// What --count adds when the index answered: how many folders it listed and how old it is.
QString IndexNote(const TNameIndex *index, const TSearchSummary &summary)
{
    if (!index || summary.foldersFromIndex == 0)
        return QString();
    return QStringLiteral(", %1 Ordner aus dem Index (Stand %2)")
        .arg(GroupDigits(summary.foldersFromIndex), IndexAgeText(index->CreatedMs(), QDateTime::currentMSecsSinceEpoch()));
}

// --update-index: at low priority, as a timer starts it beside the user's work.
int UpdateIndex(const TCliOptions &options)
{
    LowerThreadPriority();
    TIndexUpdate update;
    for (const QString &folder : options.indexFolders)
        update.add.push_back(TextToPath(folder));
    const TIndexBuildStats stats = UpdateIndexIn(IndexFolder(), update);
    std::fprintf(stderr, "%s\n",
                 QStringLiteral("Index aktualisiert: %1 Ordner, %2 Einträge (%3 Ordner neu gelesen, %4 unverändert)")
                     .arg(GroupDigits(stats.folders), GroupDigits(stats.entries), GroupDigits(stats.listed),
                          GroupDigits(stats.reused))
                     .toUtf8()
                     .constData());
    return ErrorLinesWritten() > 0 ? kCliExitError : kCliExitSuccess;
}

int Run(const TCliOptions &options, const TSearchCriteria &criteria, const TEncodingContext &encodings)
{
    // Hits are written as they are found, through one large buffer.
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    // On a terminal a name must not move the cursor or retitle the window; -0 asks for bytes.
    TCliOutput out(stdout, !options.nulTerminated && ::isatty(STDOUT_FILENO));
    TCliSink sink(options, out);
    TPreviewPrinter printer(out, options.count, encodings);
    const bool inPass = LinesInPass(options, criteria);
    if (inPass)
        sink.PrintFoundLines(criteria.countSurroundingLines, &printer);
    const int threads = options.threads > 0 ? options.threads : DefaultSearchThreads();
    // Compiled once: the run and anything after it use the same pattern.
    const std::shared_ptr<const TRegex> regex = CompiledPattern(criteria);
    const std::shared_ptr<const TNameIndex> index = RunIndex(options);
    const TSearchSummary summary =
        RunSearch(criteria, regex, encodings, sink, threads, nullptr, options.readDepth, index);
    sink.WriteKeptRows();
    if (options.count)
        PrintStatus(out, FinalStatusText(summary.hits, summary.seconds) + IndexNote(index.get(), summary));
    // The found lines of every hit in list order: printed during the run, or kept with the hits
    // when they are sorted.
    if (inPass) {
        if (sink.list.Count() > 0)
            sink.keptLines.ReplayTo(ListedEntries(sink.list), printer);
        if (options.count)
            PrintStatus(out, GroupDigits(printer.occurrences) + QStringLiteral(" Vorkommen gefunden"));
    }
    if (options.skipped)
        WriteSkippedList(out, sink.skipped, options.nulTerminated);
    return ExitCode(summary.hits);
}

// Set by Ctrl+C (or a TERM signal) during a --json run: the run stops where it is, and the
// summary still comes and says so. A second signal ends the program as usual.
std::atomic<bool> g_cancelled{false};

void StopOnSignals()
{
    struct sigaction action {};
    action.sa_handler = [](int) { g_cancelled.store(true); };
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int RunJson(const TCliOptions &options, const TSearchCriteria &criteria, const TEncodingContext &encodings)
{
    // A bad pattern is an error before the first record is written.
    const std::shared_ptr<const TRegex> regex = CompiledPattern(criteria);
    StopOnSignals();
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    TCliOutput out(stdout);
    TJsonSink sink(options, out);
    const bool inPass = LinesInPass(options, criteria);
    if (inPass)
        sink.linesContext = criteria.countSurroundingLines;
    std::vector<QByteArray> starts;
    BuildStartDirectories(criteria.path, starts);
    sink.Begin(starts);
    const int threads = options.threads > 0 ? options.threads : DefaultSearchThreads();
    const TSearchSummary run =
        RunSearch(criteria, regex, encodings, sink, threads, &g_cancelled, options.readDepth, RunIndex(options));
    sink.WriteKeptRows();
    TJsonSummary summary{.hits = run.hits, .seconds = run.seconds};
    if (inPass && !g_cancelled.load()) {
        TJsonLinePrinter printer(out, encodings, &g_cancelled);
        sink.keptLines.ReplayTo(ListedEntries(sink.list), printer);
        summary.lines = printer.lines;
        summary.occurrences = printer.occurrences;
    }
    summary.cancelled = run.stopped || g_cancelled.load();
    summary.errors = ErrorLinesWritten();
    summary.skipped = qint64(sink.skipped.size());
    if (options.skipped)
        WriteJsonSkipped(out, sink.skipped);
    WriteJsonSummary(out, summary);
    if (options.count)
        PrintStatus(out, FinalStatusText(run.hits, run.seconds));
    return ExitCode(run.hits);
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
        return kCliExitError;
    }
    if (options.help || options.version) {
        std::fputs((options.help ? CliHelpText() : CliVersionText()).toUtf8().constData(), stdout);
        return kCliExitSuccess;
    }
    if (options.undo)
        return RunCliUndo(stderr);
    try {
        if (options.indexStatus) {
            std::fputs(IndexStatusText(IndexFolder(), QDateTime::currentMSecsSinceEpoch()).toUtf8().constData(), stdout);
            return kCliExitSuccess;
        }
        if (options.updateIndex)
            return UpdateIndex(options);
    } catch (const EZolvError &e) {
        PrintError(e.Message());
        return kCliExitError;
    }
    const std::optional<TSearchCriteria> criteria = CliRunCriteria(options, error);
    if (!criteria) {
        PrintError(error);
        return kCliExitError;
    }
    try {
        const TEncodingContext encodings = WindowEncodings();
        if (!options.saveProfile.isEmpty()) {
            SaveProfile(options.saveProfile, *criteria);
            return kCliExitSuccess;
        }
        // A folder text that names no folder would search nothing and say nothing.
        std::vector<QByteArray> starts;
        BuildStartDirectories(criteria->path, starts);
        if (starts.empty()) {
            PrintError(QStringLiteral("Kein Verzeichnis angegeben."));
            return kCliExitError;
        }
        if (options.replace) {
            std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
            TCliOutput out(stdout);
            return RunCliReplace(options, *criteria, encodings, out, stderr);
        }
        return options.json ? RunJson(options, *criteria, encodings) : Run(options, *criteria, encodings);
    } catch (const EZolvError &e) {
        PrintError(e.Message());
        return kCliExitError;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zolvfind-cli: %s\n", e.what());
        return kCliExitError;
    }
}
