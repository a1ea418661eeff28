#pragma once
// The search panel PnlMain: the criteria controls, reading them into a TSearchCriteria and
// filling them from one, their key and leave handlers and their history lists.
#include "search/SearchCriteria.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QToolButton;
class TDateEdit;
struct TMainActions;

// Puts the field's text on top of its history list (AddToHistory), the first `keep` entries
// staying where they are; the text in the field and its change handler stay untouched.
void AddFieldToHistory(QComboBox *field, int keep);
// Empties the history list behind its first `keep` entries; the text in the field stays.
void EraseFieldHistory(QComboBox *field, int keep);

class TSearchPanel : public QWidget {
    Q_OBJECT
public:
    // inProgress tells whether a search run holds the window; a field left because the run
    // disabled it adds nothing to its history.
    TSearchPanel(const TMainActions &actions, std::function<bool()> inProgress, QWidget *parent);

    TSearchCriteria CriteriaFromControls() const;
    void CriteriaToControls(const TSearchCriteria &criteria);

    // Key presses in EdtSizeFrom and EdtSizeTo; true when the key is swallowed.
    bool EdtSizeFromKeyPress(QLineEdit *sender, QKeyEvent *event);
    // Enter in CbxPath, CbxFileName and CbxTerm; true when it started the search.
    bool CbxPathKeyDown(QKeyEvent *event);
    // The keyboard focus left CbxPath, CbxFileName or CbxTerm.
    void CbxPathExit(QComboBox *sender);
    // Empties the history lists of the panel's fields (the drive entry stays).
    void EraseHistory();
    // Puts the drive entry of the given drives on top of the folder field's list.
    void UpdateDriveEntry(const QString &drives);
    // The date fields whose box is ticked but whose text names no date.
    QList<TDateEdit *> InvalidDateFields() const;

    QComboBox *CbxPath, *CbxFileName, *CbxTerm, *CbxEncoding;
    QToolButton *BtnSelectFolder, *BtnSelectFolders;
    QCheckBox *ChkIncludeSubdirs, *ChkSearchFolders, *ChkCaseSensitiv, *ChkSearchDocuments, *ChkDateFrom, *ChkDateTo, *ChkSizeFrom,
        *ChkSizeTo;
    TDateEdit *CbxDateFrom, *CbxDateTo;
    QLineEdit *EdtSizeFrom, *EdtSizeTo;

signals:
    // A criterion changed (the sender is the control); a typed date has ticked its box.
    void CriteriaChanged(QObject *sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void LayOut();
    void ConnectHandlers();

    const TMainActions &m_actions;
    std::function<bool()> m_inProgress;
};
