#pragma once
// Starting another program with arguments as bytes. Nothing goes through a shell: every
// argument reaches the program exactly as given, as one argument, whatever it holds
// (blanks, quotes, ";", "$", a leading "-", bytes that are not UTF-8).
#include <QByteArray>
#include <QList>

// True when path names a regular file (links followed) that this user may execute.
bool IsExecutableFile(const QByteArray &path);

// The program a configured name stands for: a name with "/" as it is, a bare name looked up
// in PATH as a shell would. Empty when it names nothing that can be executed.
QByteArray ResolveProgram(const QByteArray &program);

// The file of the running program, as the system names it (its exact bytes); empty when the
// system does not say.
QByteArray RunningProgramFile();

// Starts the program detached (its own session, not a child that must be waited for) with
// the arguments after argv[0]. Returns 0 once it runs, or the errno of the failed start.
int StartDetachedProgram(const QByteArray &program, const QList<QByteArray> &arguments);
