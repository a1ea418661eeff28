#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

enum TLogLevel { llVerbose, llInformation, llWarning, llError, llCriticalError };

// Writes "<program> <tag> <message>" as one line to standard error (this platform's
// stand-in for the debug output).
void WriteLog(TLogLevel level, const QString &message);

// The formatted line WriteLog would write, without a line end.
QString LogLine(TLogLevel level, const QString &message);

// Lets tests observe log lines; an empty sink restores standard error.
using TLogSink = std::function<void(const QString &line)>;
void SetLogSink(TLogSink sink);

// A file, archive member or folder that a search could not read, or chose not to, with the
// reason in the user's words: the run's list "Nicht durchsucht".
struct TSkippedEntry {
    QByteArray path; // exact bytes (a member in the shown notation archive//member)
    QString reason;
};

// Reports a skipped entry: message (when not empty) is written as WriteLog writes it, and
// the entry goes to the calling thread's skip listener, if one listens. An empty message lists
// the entry without a log line (what is skipped by choice, such as a binary file).
void WriteSkipped(TLogLevel level, const QString &message, const TSkippedEntry &entry);

// The calling thread's skip listener, or none with nullptr; a search run listens for the run's
// sink. The function must outlive the listening.
using TSkipListener = std::function<void(const TSkippedEntry &entry)>;
void SetThreadSkipListener(const TSkipListener *listener);

// Diverts the log lines of the calling thread (level and message, before formatting, and the
// skipped entry a line reports, else null) to a function, or ends that with nullptr: a worker
// of a parallel search hands its lines to the thread that writes results in walk order. The
// function must outlive the diversion.
using TLogDivert = std::function<void(TLogLevel level, const QString &message, const TSkippedEntry *skipped)>;
void SetThreadLogDivert(const TLogDivert *divert);

// How many lines at level llError or above were written since the program started (a diverted
// line counts when it is passed on): the headless front end ends with its error code when an
// error was reported during its run, also when something was found.
qint64 ErrorLinesWritten();
