#pragma once
// Every start of another program, document, folder or web address goes through one
// replaceable object, so tests can see what would have been opened.
#include <QByteArray>
#include <QUrl>

// A file URL that names exactly these bytes: every byte outside the unreserved characters and
// "/" is percent-encoded, so names that are not UTF-8 reach the other program unchanged.
QUrl FileUrlFromPath(const QByteArray &path);

class TLauncher {
public:
    virtual ~TLauncher() = default;
    // Opens a file or folder with the desktop's default application for it. Whether that
    // application managed is not reported back by the desktop.
    virtual bool OpenDocument(const QByteArray &path) = 0;
    // Starts the program detached with path as its one argument, never through a shell.
    // Returns 0, or the errno of the failed start.
    virtual int StartProgram(const QByteArray &program, const QByteArray &path) = 0;
    // Shows the item in the folder that holds it (selected, where the file manager can).
    virtual void ShowInFolder(const QByteArray &itemPath, const QByteArray &folder) = 0;
    // A web or mail address.
    virtual bool OpenUrl(const QUrl &url) = 0;
};

TLauncher &Launcher();
// Installs a replacement (not owned); nullptr restores the system launcher.
void SetLauncher(TLauncher *launcher);

class TSystemLauncher : public TLauncher {
public:
    bool OpenDocument(const QByteArray &path) override;
    int StartProgram(const QByteArray &program, const QByteArray &path) override;
    void ShowInFolder(const QByteArray &itemPath, const QByteArray &folder) override;
    bool OpenUrl(const QUrl &url) override;
};
