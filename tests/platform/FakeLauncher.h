#pragma once
// A stand-in for launches: records every document, program, folder and address that would
// have been opened.
#include "platform/ui/Launcher.h"

#include <QList>

class TFakeLauncher : public TLauncher {
public:
    enum TKind { lkDocument, lkProgram, lkFolder, lkUrl };
    struct Launch {
        TKind kind;
        QByteArray target;   // document, program, item shown in its folder
        QByteArray argument; // the program's one argument; the folder of ShowInFolder
        QUrl url;
    };

    TFakeLauncher() { SetLauncher(this); }
    ~TFakeLauncher() override { SetLauncher(nullptr); }

    QList<Launch> launches;
    int startError = 0; // what StartProgram answers
    bool urlOpens = true; // what OpenUrl answers (false: the desktop has no program for it)

    bool OpenDocument(const QByteArray &path) override
    {
        launches.append({lkDocument, path, {}, {}});
        return true;
    }
    int StartProgram(const QByteArray &program, const QByteArray &path) override
    {
        launches.append({lkProgram, program, path, {}});
        return startError;
    }
    void ShowInFolder(const QByteArray &itemPath, const QByteArray &folder) override
    {
        launches.append({lkFolder, itemPath, folder, {}});
    }
    bool OpenUrl(const QUrl &url) override
    {
        launches.append({lkUrl, {}, {}, url});
        return urlOpens;
    }
};
