#pragma once
// The main window's search run from the user's side: the date fields checked, the list and
// the preview emptied, the window held busy, the rows, folders and progress shown as the run
// reports them, and the count and time at the end. The walk itself runs on threads of its own
// (WindowRun) while the window stays responsive.
#include "search/SearchCriteria.h"

#include <functional>
#include <memory>

class QAction;
class TRegex;
class QWidget;
class TResultList;
class TResultPanel;
class TSearchPanel;
class TStatusBar;
struct TAppOptions;
struct TRunState;

class TSearchRunner {
public:
    // What a run reads and reports to.
    struct TParts {
        QWidget &window; // the owner of the focus field and the parent of the error message
        TSearchPanel &criteria;
        TResultList &results;
        TResultPanel &list;
        TStatusBar &status;
        QAction &cancelAction;
    };
    // ReadCriteria: the criteria as the window shows them; Clear: the list and the preview
    // emptied; SetIdle: the window's UpdateControlStates.
    TSearchRunner(const TParts &parts, TRunState &run, const TAppOptions &options,
                  std::function<TSearchCriteria()> readCriteria, std::function<void()> clear,
                  std::function<void(bool idle)> setIdle);

    // "Suche starten": nothing while a run holds the window.
    void Start();

private:
    // The walk itself, with the criteria of the run; the rest of the run is set-up and
    // report around it.
    void Walk(const TSearchCriteria &criteria, std::shared_ptr<const TRegex> regex, bool live);

    TParts m_parts;
    TRunState &m_run;
    const TAppOptions &m_options;
    std::function<TSearchCriteria()> m_readCriteria;
    std::function<void()> m_clear;
    std::function<void(bool)> m_setIdle;
};
