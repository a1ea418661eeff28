#pragma once
// The desktop's applications that can open a file, for the "Öffnen mit" menu, behind one
// replaceable object so tests can list applications of their own.
#include <QByteArray>
#include <QList>
#include <QString>

struct TAppEntry {
    QString id;       // the desktop entry's id, e.g. "org.gnome.gedit.desktop"
    QString name;     // the name to show
    QString iconName; // a theme icon name, or an absolute icon file path; may be empty
};

class TAppChooser {
public:
    virtual ~TAppChooser() = default;
    // The applications registered for the file's type, the default one first.
    virtual QList<TAppEntry> AppsForFile(const QByteArray &path) = 0;
    // Starts the application with the file's exact path as its one argument.
    virtual bool Launch(const QString &appId, const QByteArray &path) = 0;
};

// The chooser in use: the system's, unless a test installed its own.
TAppChooser &AppChooser();
// Installs a replacement (not owned); nullptr restores the system chooser.
void SetAppChooser(TAppChooser *chooser);

// The file's MIME type from its name and its first bytes, as a file manager decides it;
// empty when GIO cannot tell.
QByteArray FileContentType(const QByteArray &path);

// Starts the desktop's default application for the file's type (as a file manager decides
// the type: from the name and the first bytes) with the file made from the path's exact bytes.
// False when no application is registered for the type or the start failed.
bool LaunchDefaultApp(const QByteArray &path);

// The desktop's application registry, through GIO.
class TSystemAppChooser : public TAppChooser {
public:
    QList<TAppEntry> AppsForFile(const QByteArray &path) override;
    bool Launch(const QString &appId, const QByteArray &path) override;
};
