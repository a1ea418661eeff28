#pragma once
// The placement of a window in the settings file, computed without a window: section named
// after the form, keys "Left", "Top", "Width", "Height" (normal-state bounds, physical
// pixels as the window system reports them) and "WindowState" (0 normal, 1 minimised,
// 2 maximised).
#include <QList>
#include <QRect>
#include <QString>

class TtnlIniFile;

// The client size the main window was designed with, its size on a first start.
constexpr int kDesignedClientWidth = 746;
constexpr int kDesignedClientHeight = 543;

enum TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

struct TScreenGeometry {
    QRect full;      // the whole monitor
    QRect available; // without panels and docks
};

struct TFormPlacement {
    QRect bounds;               // normal-state bounds
    int windowState = wsNormal; // the state to give the window
};

// Reads the placement: the position defaults to 0,0, the size (only for a resizable
// window) to Current's; the bounds are pulled within the limits the monitors span (the
// work areas of the monitors reaching furthest in each direction, each limit starting at
// 0), the designed size coming back where the right or bottom edge had to move. A stored
// state of 1 (minimised) or an unknown one gives CurrentState instead.
TFormPlacement ReadFormPlacement(const TtnlIniFile &ini, const QString &section, const QList<TScreenGeometry> &screens,
                                 const QRect &current, int currentState, bool resizable = true);

// Writes the state and, only in the normal state, the bounds: a window closed maximised
// keeps the normal bounds of an earlier run and opens maximised over them.
void WriteFormPlacement(TtnlIniFile &ini, const QString &section, const QRect &normalBounds, int state);

// The four limits of ReadFormPlacement, as a rectangle.
QRect PlacementLimits(const QList<TScreenGeometry> &screens);
