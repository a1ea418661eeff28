#pragma once
// The preview panel PnlPreview: the switch of the preview, the number of context lines,
// the save/print/copy buttons, the search field of the preview and the view RichEdit.
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QSpinBox;
class QTextEdit;
struct TMainActions;

class TPreviewPanel : public QWidget {
    Q_OBJECT
public:
    // inProgress tells whether a search run holds the window (see TSearchPanel).
    TPreviewPanel(const TMainActions &actions, std::function<bool()> inProgress, int smallIcon, QWidget *parent);

    // One step of the text search in the preview.
    void ActSearchPreviewExecute();
    // Enter in CbxSearchPreview; true when the key was taken.
    bool CbxSearchPreviewKeyDown(QKeyEvent *event);
    void CbxSearchPreviewExit();
    void EraseHistory();
    bool HasPreview() const;

    QCheckBox *ChkPreview;
    QSpinBox *EdtCountSurroundingLines;
    QLabel *LblCountSurroundingLines;
    QComboBox *CbxSearchPreview;
    QTextEdit *RichEdit;

signals:
    // The number of context lines was changed by the user.
    void CountSurroundingLinesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const TMainActions &m_actions;
    std::function<bool()> m_inProgress;
    // The text of the previous search step: a new text starts again from the top.
    QString m_lastSearchPreview;
};
