#pragma once
// The ribbon: one page "Start" without a tab header, with the groups "Profil", "Suchen" and
// "Hilfe/Information". Each group is as wide as its buttons and its caption need, so no
// caption is shortened at any window width the window allows.
#include <QList>
#include <QTabWidget>

#include <functional>

class QGridLayout;
class QMenu;
class QToolButton;
struct TMainActions;

class TRibbon : public QTabWidget {
    Q_OBJECT
public:
    TRibbon(const TMainActions &actions, int smallIcon, int largeIcon, QWidget *parent);

    // Fills the drop-down menu of "Öffnen" with the recently used profiles (full paths, the
    // newest first); choosing one calls Open with its path.
    void ShowRecentProfiles(const QStringList &paths, const std::function<void(const QString &)> &open);

    // Touch mode: the small buttons of a group stand in columns of at most two (their taller
    // hit areas would otherwise stretch the ribbon); off, each group has its designed single
    // column again.
    void SetTouchLayout(bool touch);

private:
    static constexpr int kTouchSmallRows = 2;
    // The small buttons of one group, in their order, and the grid that holds them.
    struct TSmallButtons {
        QGridLayout *grid;
        QList<QToolButton *> buttons;
    };

    QMenu *MnuRecentProfiles;
    QList<TSmallButtons> m_smallButtons;
};
