#pragma once
// The ribbon: one page "Start" without a tab header, with the groups "Profil", "Suchen" and
// "Hilfe/Information". Each group is as wide as its buttons and its caption need, so no
// caption is shortened at any window width the window allows.
#include <QTabWidget>

class QMenu;
struct TMainActions;

class TRibbon : public QTabWidget {
    Q_OBJECT
public:
    TRibbon(const TMainActions &actions, int smallIcon, int largeIcon, QWidget *parent);

    // The drop-down menu of "Öffnen" with the recently used profiles.
    QMenu *MnuRecentProfiles;
};
