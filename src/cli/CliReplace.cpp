/*
 * Carries out --replace and --undo. RunCliReplace builds a replace query from the criteria and
 * runs the search into TReplaceSink, which plans each file hit as it arrives: it prints a diff or
 * a JSON record and, with --write, keeps the plan. After the search WriteReplace applies the kept
 * plans, each file's outcome may be reported as JSON, and a summary goes to err. RunCliUndo
 * restores the run stored in the folder LastReplaceFolder names. Both return the TCliExitCode
 * values.
 */
#include "cli/CliReplace.h"

#include "cli/CliJson.h"
#include "replace/ReplaceWriter.h"
#include "replace/UnifiedDiff.h"
#include "search/RunSearch.h"
#include "support/Errors.h"

namespace {

void PrintLine(std::FILE *err, const QString &text)
{
    std::fprintf(err, "zolvfind-cli: %s\n", text.toUtf8().constData());
}

// The path bytes decoded as UTF-8, for messages only.
QString Shown(const QByteArray &path) { return QString::fromUtf8(path); }

// Plans each hit as it comes, in list order: shown at once as a diff, or kept (only its
// changes) for the writing at the end.
class TReplaceSink : public TSearchSink {
public:
    TReplaceSink(const TCliOptions &options, const TReplaceQuery &query, TCliOutput &out, std::FILE *err)
        : m_options(options), m_query(query), m_matches(query),
          m_replacement(query, *options.replace, options.keepCase), m_out(out), m_err(err)
    {
    }

    bool WantsSizeAndTime() const override { return false; }

    // Folder hits are passed over, and archive members get a skipped plan without being read.
    bool Hit(const TSearchHit &hit) override
    {
        if (hit.isFolder)
            return true;
        QByteArray content;
        TFilePlan plan = hit.member ? SkippedMemberPlan(hit.Path())
                                    : PlanFile(hit.Path(), m_query, m_matches, m_replacement, &content);
        m_planned.Repeat(plan);
        // A skipped file counts toward the error exit only when its plan is marked failed.
        if (!plan.skipped.isEmpty()) {
            failed = failed || plan.failed;
            if (m_options.json)
                m_out.Write(ReplaceJsonRecord(plan.path, qsizetype(plan.edits.size()), false, plan.skipped));
            else
                PrintLine(m_err, QStringLiteral("%1: nicht ersetzt, %2").arg(Shown(plan.path), plan.skipped));
            return true;
        }
        if (plan.edits.empty())
            return true;
        matched = true;
        if (!m_options.json)
            m_out.Write(UnifiedDiff(plan.path, content, plan));
        // Clearing the texts keeps memory small while plans pile up until the writing at the end.
        if (m_options.write) {
            // The texts are for a preview; the writing needs the bytes only.
            for (TReplaceEdit &e : plan.edits)
                e.oldText = e.newText = e.lineText = QString();
            plans.push_back(std::move(plan));
        } else if (m_options.json) {
            m_out.Write(ReplaceJsonRecord(plan.path, qsizetype(plan.edits.size()), false, QString()));
        }
        return true;
    }

    std::vector<TFilePlan> plans;
    bool matched = false;
    bool failed = false;

private:
    const TCliOptions &m_options;
    const TReplaceQuery &m_query;
    TFileMatches m_matches;
    TReplacement m_replacement;
    TCliOutput &m_out;
    std::FILE *m_err;
    TPlannedFiles m_planned;
};

} // namespace

// One line per file, such as {"type":"replace","path":...,"count":3,"written":false}; "skipped"
// appears only with a reason.
QByteArray ReplaceJsonRecord(const QByteArray &path, qsizetype count, bool written, const QString &skipped)
{
    QByteArray line("{\"type\":\"replace\",");
    AppendJsonBytesField(line, "path", path);
    line.append(",\"count\":").append(QByteArray::number(count));
    line.append(",\"written\":").append(written ? "true" : "false");
    if (!skipped.isEmpty()) {
        line.append(",\"skipped\":");
        AppendJsonString(line, skipped.toUtf8());
    }
    line.append("}\n");
    return line;
}

int RunCliReplace(const TCliOptions &options, const TSearchCriteria &criteria, const TEncodingContext &encodings,
                  TCliOutput &out, std::FILE *err)
{
    // Refused before any file is searched.
    if (criteria.term.isEmpty())
        throw EZolvError(QStringLiteral("Die Option --replace braucht einen Suchtext (-t)."));
    const TReplaceQuery query = TReplaceQuery::FromCriteria(criteria, encodings);
    TReplaceSink sink(options, query, out, err);
    // The hits come in list order whatever the number of threads; planning reads each hit
    // on this thread as it comes.
    const int threads = options.threads > 0 ? options.threads : DefaultSearchThreads();
    // No cancel flag is passed, so the run goes to its end.
    RunSearch(criteria, encodings, sink, threads, nullptr, options.readDepth);
    if (!options.write)
        return sink.failed ? kCliExitError : sink.matched ? kCliExitSuccess : kCliExitNothingFound;

    TReplaceWriteOptions write;
    write.keepMTime = options.keepDate;
    const TReplaceRun run = WriteReplace(sink.plans, write);
    // Failures from planning, from the write run as a whole and from each file all lead to the
    // error exit.
    bool failed = sink.failed || !run.error.isEmpty();
    for (const TFileOutcome &f : run.files) {
        failed = failed || f.failed;
        if (options.json)
            out.Write(ReplaceJsonRecord(f.path, f.count, f.written, f.written ? QString() : f.reason));
    }
    // Standard output is flushed first so the records come before the summary when both streams
    // share a terminal.
    out.Flush();
    std::fprintf(err, "%s\n", ReplaceSummaryText(run).toUtf8().constData());
    // Success needs at least one written file; plans that wrote nothing give exit code 1.
    return failed ? kCliExitError : run.Written() > 0 ? kCliExitSuccess : kCliExitNothingFound;
}

int RunCliUndo(std::FILE *err)
{
    const QByteArray folder = LastReplaceFolder();
    // With no run to undo the exit code is 1, not an error.
    if (folder.isEmpty()) {
        PrintLine(err, QStringLiteral("Es gibt kein Ersetzen, das sich rückgängig machen lässt."));
        return kCliExitNothingFound;
    }
    const TUndoRun undo = UndoReplace(folder);
    std::fprintf(err, "%s\n", UndoSummaryText(undo).toUtf8().constData());
    // Any refused file or run error makes the undo an error.
    return undo.refused.empty() && undo.error.isEmpty() ? kCliExitSuccess : kCliExitError;
}
