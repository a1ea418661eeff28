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
                         QSize designedClientSize)
{
    const TtnlIniFile ini(settingsFilePath);
    // The position is the frame's (what move() takes), the size the client area's.
    const QRect current(window->pos(), designedClientSize);
    const int currentState = WindowStateOf(window);
    const TFormPlacement p =
        ReadFormPlacement(ini, window->objectName(), CurrentScreens(), current, currentState, true);
    window->move(p.bounds.topLeft());
    window->resize(p.bounds.size());
    if (p.windowState == wsMaximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    else if (p.windowState == wsNormal)
        window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    if (splitter && splitter->count() >= 2) {
        // The panes take their share of the new size first.
        if (window->layout())
            window->layout()->activate();
        const QList<int> sizes = splitter->sizes();
        const int shared = sizes[0] + sizes[1];
        QList<int> half = sizes;
        half[0] = shared / 2;
        half[1] = shared - shared / 2;
        splitter->setSizes(half);
    }
}

void SaveWindowPlacement(const QWidget *window, const QString &settingsFilePath)
{
    TtnlIniFile ini(settingsFilePath);
    // Bounds count only in the normal state, where position and size are the window's own.
    WriteFormPlacement(ini, window->objectName(), QRect(window->pos(), window->size()), WindowStateOf(window));
    ini.UpdateFile();
}
