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
// 0), the designed size coming back where the right or bottom edge had to move, and never
// larger than those limits. A file that holds no bounds at all (the first start) gives
// FirstStartBounds on the first monitor instead. A stored state of 1 (minimised) or an
// unknown one gives CurrentState instead. All bounds are the client area's.
TFormPlacement ReadFormPlacement(const TtnlIniFile &ini, const QString &section, const QList<TScreenGeometry> &screens,
                                 const QRect &current, int currentState, bool resizable = true);

// The bounds of a first start: the results are what the window is for, so it takes a good
// part of the monitor's work area (three quarters of its width, four fifths of its height but
// at least 700 pixels), never less than Designed and never more than the work area leaves
// once room for a title bar is kept; centred in the work area.
QRect FirstStartBounds(const QRect &available, QSize designed);

// The largest client area a window on that work area can have with its title bar on the
// screen.
QSize LargestClientSize(const QRect &available);

// The result list's share of the height it shares with the preview, in thousandths: two
// thirds when nothing is stored, kept between a tenth and nine tenths.
constexpr int kDefaultListShare = 667;
int ReadListShare(const TtnlIniFile &ini, const QString &section);
bool ListShareStored(const TtnlIniFile &ini, const QString &section);

// The heights, in pixels, the two panes of the splitter need to show what they are for
// (the list some rows, the preview some lines).
struct TPaneNeeds {
    int first = 0;
    int second = 0;
};
// The list's share of Shared pixels when nothing is stored: two thirds, as long as the
// preview then still gets what it needs; else the preview gets that, as far as the list
// keeps three fifths. The list never gets less than it needs itself. Where the height holds
// less than both need, the list gets what it needs and the preview the rest. In
// thousandths, within the bounds of ReadListShare.
int FirstStartListShare(int shared, TPaneNeeds needs);
void WriteListShare(TtnlIniFile &ini, const QString &section, int share);

// Writes the state and, only in the normal state, the bounds: a window closed maximised
// keeps the normal bounds of an earlier run and opens maximised over them.
void WriteFormPlacement(TtnlIniFile &ini, const QString &section, const QRect &normalBounds, int state);

// The four limits of ReadFormPlacement, as a rectangle.
QRect PlacementLimits(const QList<TScreenGeometry> &screens);
