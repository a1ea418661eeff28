#pragma once
// The preview panel PnlPreview: the switch of the preview, the number of context lines,
// the save/print/copy buttons, the search field of the preview and the view RichEdit, and
// the analysis that fills the view with the found lines of the selected hits.
#include "actions/EditorLaunch.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QItemSelectionModel;
class QKeyEvent;
class QLabel;
class QMenu;
class QSpinBox;
class QTextEdit;
class QToolBar;
class TResultList;
class TStatusBar;
struct ResultEntry;
struct TMainActions;
struct TProgramSettings;
struct TRunState;

class TPreviewPanel : public QWidget {
    Q_OBJECT
public:
    // inProgress tells whether a search run holds the window (see TSearchPanel).
    TPreviewPanel(const TMainActions &actions, std::function<bool()> inProgress, int smallIcon, QWidget *parent);

    // What the analysis reads and reports to: the rows and their selection, the run state
    // (the last run's text, the flags that hold it back, the cancel request), the status bar
    // and the window's UpdateControlStates.
    void ConnectAnalysis(const TResultList &results, const QItemSelectionModel &selection, TRunState &run,
                         TStatusBar &status, std::function<void(bool idle)> setIdle);
    // Empties the view and shows the found lines of every selected row, as far as the
    // preview is switched on and the last run had a content text.
    void AnalyzeSelectedFiles();
    void Clear();
    int CountSurroundingLines() const;
    void SetCountSurroundingLines(int count);
    // The view the hit actions save, print and copy.
    QTextEdit &View() const { return *RichEdit; }
    // The search field's history from the settings file, and back.
    void LoadSettings(const TProgramSettings &settings);
    void SaveSettings(TProgramSettings &settings) const;

    // One step of the text search in the preview.
    void ActSearchPreviewExecute();
    // Enter in CbxSearchPreview; true when the key was taken.
    bool CbxSearchPreviewKeyDown(QKeyEvent *event);
    void CbxSearchPreviewExit();
    void EraseHistory();
    bool HasPreview() const;
    // The place of the preview line under the caret, when the view has the window's focus:
    // what Ctrl+E opens from the preview.
    std::optional<TEditorPlace> PlaceForEditor() const;
    // How the view's filled context menu is shown: modally at the mouse unless set (tests
    // trigger its entries here).
    std::function<void(QMenu &menu)> menuShower;
    // The panel's height when its view shows Lines whole lines below the tool row.
    int HeightForLines(int lines) const;

signals:
    // The number of context lines was changed by the user.
    void CountSurroundingLinesChanged();
    // "Im Editor öffnen" in the view's context menu, for the line under the mouse.
    void OpenInEditorRequested(const TEditorPlace &place);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowViewMenu(const QPoint &pos);

    QToolBar *m_bar;
    QCheckBox *ChkPreview;
    QSpinBox *EdtCountSurroundingLines;
    QLabel *LblCountSurroundingLines;
    QComboBox *CbxSearchPreview;
    QTextEdit *RichEdit;
    const TMainActions &m_actions;
    // Set by ConnectAnalysis.
    const TResultList *m_results = nullptr;
    const QItemSelectionModel *m_selection = nullptr;
    TRunState *m_run = nullptr;
    TStatusBar *m_status = nullptr;
    std::function<void(bool)> m_setIdle;
    std::function<bool()> m_inProgress;
    // Counts the analyses started: an analysis that a newer one interrupted writes nothing more.
    int m_analysis = 0;
    // The text of the previous search step: a new text starts again from the top.
    QString m_lastSearchPreview;
};
