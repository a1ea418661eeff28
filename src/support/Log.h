#pragma once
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

// Diverts the log lines of the calling thread (level and message, before formatting) to a
// function, or ends that with nullptr: a worker of a parallel search hands its lines to the
// thread that writes results in walk order. The function must outlive the diversion.
using TLogDivert = std::function<void(TLogLevel level, const QString &message)>;
void SetThreadLogDivert(const TLogDivert *divert);

// How many lines at level llError or above were written since the program started (a diverted
// line counts when it is passed on): the headless front end ends with its error code when an
// error was reported during its run, also when something was found.
qint64 ErrorLinesWritten();
