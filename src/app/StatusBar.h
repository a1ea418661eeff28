#pragma once
// The status bar: panel 0 the message text (search state, count and time), panel 1 the
// folder being searched or the analysis state, the progress bar of a run and the link to
// the maker's web site. It shows no temporary messages: hints are tooltips, so the panels'
// texts stay readable at all times. Its controls are its own; the window tells it what to
// show.
#include <QStatusBar>

class QProgressBar;
class TStatusPanel;
class TUrlLbl;

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent);

    // Panel 0: the state of the run, the live count and the final count with its time.
    void SetCount(const QString &text);
    // Panel 1: the folder the run is in; empty clears the panel.
    void SetFolder(const QString &folder);
    // Panel 1 during and after the analysis of the selected hits.
    void ShowAnalysing();
    void SetOccurrences(qint64 total);
    // Panel 1: a note on what an action did, until the next analysis or run.
    void ShowNote(const QString &note);
    QString Note() const;
    // The progress bar: shown at the start of a run, at Position of Total folders while it
    // runs, hidden at its end (a run ended by an error leaves it as it was).
    void ShowProgress();
    void SetProgress(qsizetype position, qsizetype total);
    void HideProgress();
    // "Nicht durchsucht (N)" after panel 1 while the last run passed over something; hidden
    // at 0.
    void SetSkipped(qsizetype count);

signals:
    // The link to the maker's web site was clicked.
    void HomepageClicked();
    // "Nicht durchsucht (N)" was clicked: the list is asked for.
    void SkippedClicked();
    // The count went back to 0 (a new run begins).
    void SkippedCleared();

protected:
    bool event(QEvent *event) override;

private:
    TStatusPanel *m_panel0, *m_panel1;
    QProgressBar *m_progress;
    TUrlLbl *m_skipped;
    TUrlLbl *m_homepage;
};
