#pragma once
// What opening a hit in the user's editor asks of the desktop: which program the desktop's
// default application for the file's type runs, where a program is found, and the start of
// an argument vector. One replaceable object, so tests see the exact vectors without
// starting anything.
#include "actions/EditorLaunch.h"

#include <QByteArray>
#include <QString>

struct TDefaultApp {
    QString id;            // the desktop entry, e.g. "org.gnome.gedit.desktop"; empty: none
    QString name;          // the name to show
    QByteArray executable; // the program of its command (path or bare name, as the entry says)
};

class TEditorDesktop {
public:
    virtual ~TEditorDesktop() = default;
    // The default application for the file's type (told from its name and first bytes).
    virtual TDefaultApp DefaultAppFor(const QByteArray &path) = 0;
    // The full path of a program name as PATH finds it (a name with "/" as it is); empty when
    // there is no such program.
    virtual QByteArray FindProgram(const QByteArray &program) = 0;
    // Starts the command detached, no shell; 0, or the errno of the failed start.
    virtual int Start(const TEditorCommand &command) = 0;
};

TEditorDesktop &EditorDesktop();
// Installs a replacement (not owned); nullptr restores the system's.
void SetEditorDesktop(TEditorDesktop *desktop);

class TSystemEditorDesktop : public TEditorDesktop {
public:
    TDefaultApp DefaultAppFor(const QByteArray &path) override;
    QByteArray FindProgram(const QByteArray &program) override;
    int Start(const TEditorCommand &command) override;
};
