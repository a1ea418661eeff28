#pragma once
// "Nicht durchsucht": the list of what the last run could not read or passed over, with the
// reason for each, opened from the status bar.
#include "support/Log.h"

#include <QDialog>
#include <vector>

class QTreeWidget;

class TSkippedListDialog : public QDialog {
    Q_OBJECT
public:
    TSkippedListDialog(const std::vector<TSkippedEntry> &entries, QWidget *parent);

private:
    void CopyAll();

    QTreeWidget *TvSkipped;
    const std::vector<TSkippedEntry> m_entries; // a copy: the window's list goes with the next run
};

// The status bar's text for count entries: "Nicht durchsucht (3)".
QString SkippedCountText(qsizetype count);
