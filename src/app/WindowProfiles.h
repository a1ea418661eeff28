#pragma once
// The main window's side of its search profiles: the profile actions read and write the
// criteria through the window, empty its results, name the profile in its caption, enable
// "Speichern" while the criteria differ from the profile and fill the ribbon's recent-profile
// menu. The window program's command line is applied here too, as it names the profile to
// start with and the fields to fill.
#include "settings/CommandLine.h"
#include "settings/ui/ProfileActions.h"

class TFrmMain;
class TRibbon;
struct TRunState;

class TWindowProfiles final : public TProfileHost {
public:
    // Run tells whether a search holds the window ("Speichern" stays off meanwhile).
    TWindowProfiles(TFrmMain &window, TRibbon &ribbon, const TRunState &run);

    TProfileActions &Actions() { return m_actions; }
    const TProfileActions &Actions() const { return m_actions; }
    // Arguments: the command line after the program's name, as its bytes. Returns what the
    // window keeps for its showing (the auto start, the focus field).
    TCommandLineResult ApplyCommandLine(const QList<QByteArray> &arguments);

    TSearchCriteria ReadCriteria() const override;
    void WriteCriteria(const TSearchCriteria &criteria) override;
    void ClearResults() override;
    void SetCaption(const QString &caption) override;
    void ModifiedChanged(bool modified) override;
    void RecentProfilesChanged() override;

private:
    TFrmMain &m_window;
    TRibbon &m_ribbon;
    const TRunState &m_run;
    TProfileActions m_actions;
};
