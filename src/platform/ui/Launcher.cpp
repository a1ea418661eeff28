#include "platform/ui/Launcher.h"

#include "platform/Programs.h"
#include "platform/ui/AppChooser.h"
#include "platform/ui/Installed.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDesktopServices>
#include <QStringList>

namespace {
TInstalled<TLauncher, TSystemLauncher> g_launcher;

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");

bool FileManagerOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusConnectionInterface *iface = bus.interface();
    if (iface->isServiceRegistered(kFileManagerService).value())
        return true;
    // A file manager that the bus starts on demand counts as well.
    const QDBusReply<QStringList> activatable = iface->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kFileManagerService);
}
} // namespace

QUrl FileUrlFromPath(const QByteArray &path)
{
    QByteArray encoded = "file://";
    encoded += path.toPercentEncoding("/");
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

TLauncher &Launcher() { return g_launcher.Get(); }

void SetLauncher(TLauncher *launcher) { g_launcher.Install(launcher); }

bool TSystemLauncher::OpenDocument(const QByteArray &path)
{
    // GIO decides the type from the exact bytes of the name; xdg-open's lookup fails on a
    // name that is not UTF-8 and falls back to a terminal viewer. The URL way stays for a
    // desktop whose registry knows no application for the type.
    if (LaunchDefaultApp(path))
        return true;
    return QDesktopServices::openUrl(FileUrlFromPath(path));
}

int TSystemLauncher::StartProgram(const QByteArray &program, const QByteArray &path)
{
    return StartDetachedProgram(program, {path});
}

void TSystemLauncher::ShowInFolder(const QByteArray &itemPath, const QByteArray &folder)
{
    if (!FileManagerOnBus()) {
        QDesktopServices::openUrl(FileUrlFromPath(folder));
        return;
    }
    // The call is not waited for: starting a file manager may take a moment, and the window
    // stays responsive. Should the file manager refuse, the folder opens the plain way.
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       kFileManagerService, QStringLiteral("ShowItems"));
    call << QStringList{QString::fromLatin1(FileUrlFromPath(itemPath).toEncoded())} << QString();
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    const QUrl fallback = FileUrlFromPath(folder);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [fallback](QDBusPendingCallWatcher *w) {
        if (w->isError())
            QDesktopServices::openUrl(fallback);
        w->deleteLater();
    });
}

bool TSystemLauncher::OpenUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }
