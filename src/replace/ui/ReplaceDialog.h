#pragma once
// The preview of a replace, "Ersetzen": every file with its occurrences, each line before and
// after with the replaced part marked, a check box per file and per occurrence, and the count
// of what the checked ones replace. "Ersetzen" writes the checked ones with a progress bar;
// "Abbrechen" closes the preview, or stops a run that goes on (the files not reached stay old).
#include "replace/ReplaceWriter.h"

#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

class TReplaceDialog : public QDialog {
    Q_OBJECT
public:
    // planner makes the plans of the hits, with or without keeping the case of each match;
    // it is asked again when "Groß-/Kleinschreibung beibehalten" is switched. done receives
    // the run once "Ersetzen" has written.
    TReplaceDialog(std::function<std::vector<TFilePlan>(bool keepCase)> planner,
                   std::function<void(const TReplaceRun &run)> done, QWidget *parent);

    const std::vector<TFilePlan> &Plans() const { return m_plans; }
    // The write options the run will take (the backup folder a test may set).
    TReplaceWriteOptions writeOptions;

private:
    void Plan();
    void Fill();
    void ItemChanged(QTreeWidgetItem *item);
    void UpdateCount();
    void ShowChanges(QTreeWidgetItem *item);
    void Apply();

    std::function<std::vector<TFilePlan>(bool)> m_planner;
    std::function<void(const TReplaceRun &)> m_done;
    std::vector<TFilePlan> m_plans;
    QTreeWidget *TvReplaceFiles;
    QTextEdit *EdtReplaceChanges;
    QLabel *LblReplaceCount;
    QCheckBox *ChkKeepCase, *ChkKeepDate;
    QProgressBar *PbReplace;
    QPushButton *BtnReplace, *BtnCancel;
    bool m_filling = false;
    bool m_running = false;
    bool m_cancel = false;
};
