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
