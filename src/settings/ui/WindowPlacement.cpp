#include "settings/ui/WindowPlacement.h"

#include "settings/IniFile.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

QList<TScreenGeometry> CurrentScreens()
{
    QList<TScreenGeometry> screens;
    for (const QScreen *s : QGuiApplication::screens())
        screens.append({s->geometry(), s->availableGeometry()});
    return screens;
}

int WindowStateOf(const QWidget *window)
{
    if (window->isMinimized())
        return wsMinimized;
    if (window->isMaximized())
        return wsMaximized;
    return wsNormal;
}

void LoadWindowPlacement(QWidget *window, const QString &settingsFilePath, QSplitter *splitter,
                         QSize designedClientSize, TPaneNeeds needs)
{
    const TtnlIniFile ini(settingsFilePath);
    // Position and size are both the client area's, as stored: with a window manager the
    // frame's corner lies above and left of it, and restoring the frame's corner as the
    // client's would move the window up by its title bar at every start.
    const QRect current(window->geometry().topLeft(), designedClientSize);
    const int currentState = WindowStateOf(window);
    const TFormPlacement p =
        ReadFormPlacement(ini, window->objectName(), CurrentScreens(), current, currentState, true);
    window->setGeometry(p.bounds);
    if (p.windowState == wsMaximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    else if (p.windowState == wsNormal)
        window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    if (splitter && splitter->count() >= 2) {
        // The panes take their share of the new size first.
        if (window->layout())
            window->layout()->activate();
        // The splitter spreads the shares over the height the panes have.
        QList<int> shares = splitter->sizes();
        const int shared = shares[0] + shares[1];
        const int list = ListShareStored(ini, window->objectName()) ? ReadListShare(ini, window->objectName())
                                                                    : FirstStartListShare(shared, needs);
        shares[0] = list;
        shares[1] = 1000 - list;
        splitter->setSizes(shares);
    }
}

void SaveWindowPlacement(const QWidget *window, const QString &settingsFilePath, const QSplitter *splitter)
{
    TtnlIniFile ini(settingsFilePath);
    // Bounds count only in the normal state, where position and size are the window's own:
    // the client area's, as LoadWindowPlacement restores them.
    WriteFormPlacement(ini, window->objectName(), window->geometry(), WindowStateOf(window));
    if (splitter && splitter->count() >= 2) {
        const QList<int> sizes = splitter->sizes();
        if (const qint64 shared = qint64(sizes[0]) + sizes[1]; shared > 0)
            WriteListShare(ini, window->objectName(), int(sizes[0] * 1000 / shared));
    }
    ini.UpdateFile();
}
