#pragma once
// The ribbon: one page "Start" without a tab header, with the groups "Profil", "Suchen" and
// "Hilfe/Information". Each group is as wide as its buttons and its caption need, so no
// caption is shortened at any window width the window allows.
#include <QTabWidget>

#include <functional>

class QMenu;
struct TMainActions;

class TRibbon : public QTabWidget {
    Q_OBJECT
public:
    TRibbon(const TMainActions &actions, int smallIcon, int largeIcon, QWidget *parent);

    // Fills the drop-down menu of "Öffnen" with the recently used profiles (full paths, the
    // newest first); choosing one calls Open with its path.
    void ShowRecentProfiles(const QStringList &paths, const std::function<void(const QString &)> &open);

private:
    QMenu *MnuRecentProfiles;
};
