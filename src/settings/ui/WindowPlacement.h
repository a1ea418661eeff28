#pragma once
// The window side of the placement: the screens Qt reports, and the window's normal bounds
// and state, handed to the pure functions of FormPlacement.h.
#include "settings/FormPlacement.h"

#include <QList>
#include <QSize>
#include <QString>

class QSplitter;
class QWidget;

// Full and available geometry of every screen, in Qt's order.
QList<TScreenGeometry> CurrentScreens();

// The window's state as the settings file counts it (0 normal, 1 minimised, 2 maximised).
int WindowStateOf(const QWidget *window);

// Restores the placement of Window from the section named after it (its object name) of
// the settings file. DesignedClientSize is the size the window takes when the file holds
// none (the first start then centres a larger window, FirstStartBounds), and the size it
// falls back to when its stored bounds had to be pulled back onto the screens. Splitter,
// when given, then gives its first pane its stored share of the height it shares with the
// second (when nothing is stored, FirstStartListShare with the panes' Needs).
void LoadWindowPlacement(QWidget *window, const QString &settingsFilePath, QSplitter *splitter = nullptr,
                         QSize designedClientSize = QSize(kDesignedClientWidth, kDesignedClientHeight),
                         TPaneNeeds needs = {});

// Stores it: the state, the bounds only in the normal state, and the splitter's share when
// given. Throws EZolvError "In ... kann nicht geschrieben werden" when the file cannot be
// written.
void SaveWindowPlacement(const QWidget *window, const QString &settingsFilePath, const QSplitter *splitter = nullptr);
