/*
 * Formats log lines and routes them. When a thread's diversion is set, it takes the raw level and
 * message first. Otherwise error-level lines are counted, and the formatted line goes to the sink
 * or, when there is none, to standard error. Skipped entries take the same path and then reach the
 * thread's skip listener.
 */
#include "support/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {
TLogSink &Sink()
{
    // A function-local static, so the sink exists by the first log call, even one made during
    // static initialisation.
    static TLogSink sink;
    return sink;
}

const char *Tag(TLogLevel level)
{
    switch (level) {
    case llVerbose: return "[VERBOSE]";
    case llInformation: return "[INFORMATION]";
    case llWarning: return "[WARNING]";
    case llError: return "[ERROR]";
    case llCriticalError: return "[CRITICAL ERROR]";
    }
    // Reached only for a value outside the enum.
    return "[ERROR]";
}
} // namespace

QString LogLine(TLogLevel level, const QString &message)
{
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromLocal8Bit(program_invocation_short_name), QLatin1String(Tag(level)), message);
}

namespace {
thread_local const TLogDivert *threadDivert = nullptr;
thread_local const TSkipListener *threadSkipListener = nullptr;
// Shared by all threads, hence atomic, while the divert and listener pointers above are per
// thread, so each worker sets its own.
std::atomic<qint64> errorLines{0};
} // namespace

qint64 ErrorLinesWritten() { return errorLines.load(); }

void SetThreadLogDivert(const TLogDivert *divert) { threadDivert = divert; }

void SetThreadSkipListener(const TSkipListener *listener) { threadSkipListener = listener; }

void WriteSkipped(TLogLevel level, const QString &message, const TSkippedEntry &entry)
{
    if (threadDivert) {
        (*threadDivert)(level, message, &entry);
        return;
    }
    if (!message.isEmpty())
        WriteLog(level, message);
    if (threadSkipListener)
        (*threadSkipListener)(entry);
}

void WriteLog(TLogLevel level, const QString &message)
{
    if (threadDivert) {
        (*threadDivert)(level, message, nullptr);
        return;
    }
    if (level >= llError)
        errorLines.fetch_add(1);
    const QString line = LogLine(level, message);
    if (Sink()) {
        Sink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void SetLogSink(TLogSink sink) { Sink() = std::move(sink); }
