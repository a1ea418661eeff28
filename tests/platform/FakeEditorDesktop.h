#pragma once
// A stand-in for the desktop as "Im Editor öffnen" asks it: the default application a test
// names, programs found as the test says, and every start recorded instead of run.
#include "platform/ui/EditorDesktop.h"

#include <QList>
#include <QSet>

class TFakeEditorDesktop : public TEditorDesktop {
public:
    TFakeEditorDesktop() { SetEditorDesktop(this); }
    ~TFakeEditorDesktop() override { SetEditorDesktop(nullptr); }

    TDefaultApp defaultApp;       // answered for every file
    QSet<QByteArray> programs;    // bare names found as /usr/bin/NAME; a name with "/" is found as it is
    QList<QByteArray> asked;      // files the default application was asked for
    QList<TEditorCommand> starts; // what would have been started
    int startError = 0;

    TDefaultApp DefaultAppFor(const QByteArray &path) override
    {
        asked.append(path);
        return defaultApp;
    }
    QByteArray FindProgram(const QByteArray &program) override
    {
        if (program.contains('/'))
            return program;
        return programs.contains(program) ? "/usr/bin/" + program : QByteArray();
    }
    int Start(const TEditorCommand &command) override
    {
        starts.append(command);
        return startError;
    }
};
