#pragma once
// The status bar: panel 0 the message text (search state, count and time), panel 1 the
// folder being searched or the analysis state, the progress bar of a run and the link to
// the maker's web site. It shows no temporary messages: hints are tooltips, so the panels'
// texts stay readable at all times.
#include <QStatusBar>

class QLabel;
class QProgressBar;
class TStatusPanel;
class TUrlLbl;

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent);

    TStatusPanel *StatusPanel0, *StatusPanel1;
    QProgressBar *Progress;
    // The maker's web site as a link; its Clicked() goes to LblHomepageLinkClick.
    TUrlLbl *LblHomepage;

protected:
    bool event(QEvent *event) override;
};
