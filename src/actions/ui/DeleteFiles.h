#pragma once
// The deletion of the selected hits as the window runs it: the question, the busy state,
// the run through the trash in use and the report, all through the replaceable dialogs.
#include "actions/Deletion.h"

#include <functional>
#include <optional>
#include <vector>

class QItemSelectionModel;
class QWidget;
class TResultList;

struct TDeleteHooks {
    // Called with false before the first entry and with true after the last (also when the
    // run ends by an error): the window's UpdateControlStates.
    std::function<void(bool enabled)> updateControlStates;
    // Before each entry, after pending paint events were processed: the number done and the
    // total; false stops the run. May be empty.
    std::function<bool(qsizetype done, qsizetype total)> progress;
};

// The selected rows of a list view's selection, as model rows in the list's order.
std::vector<int> SelectedRows(const QItemSelectionModel *selection);

// Deletes the given rows' paths after asking; the list itself is not changed. Returns the
// run's result, or nothing when no row was given or the answer was not "&Ja".
std::optional<TDeletionResult> DeleteFiles(QWidget *parent, const TResultList &list, const std::vector<int> &rows,
                                           const TDeleteHooks &hooks = {});
