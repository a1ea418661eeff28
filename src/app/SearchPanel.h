#pragma once
// The search panel PnlMain: the criteria controls, reading them into a TSearchCriteria and
// filling them from one, their key and leave handlers and their history lists.
#include "platform/ui/FolderDialogs.h"
#include "search/SearchCriteria.h"

#include <QDateTime>
#include <QUrl>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QKeyEvent;
class QLineEdit;
class QToolButton;
class TDateEdit;
class TFlowLayout;
struct TMainActions;
struct TProgramSettings;

// Puts the field's text on top of its history list (AddToHistory), the first `keep` entries
// staying where they are; the text in the field and its change handler stay untouched.
void AddFieldToHistory(QComboBox *field, int keep);
// Empties the history list behind its first `keep` entries; the text in the field stays.
void EraseFieldHistory(QComboBox *field, int keep);
// The history list behind the first `keep` entries, and that list replaced; the text in
// the field stays.
QStringList HistoryItems(const QComboBox *field, int keep);
void SetHistoryItems(QComboBox *field, int keep, const QStringList &items);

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
    // Enter in CbxPath, CbxFileName, CbxExclude, CbxTerm, CbxEncoding and the switches; true
    // when it started the search.
    bool CbxPathKeyDown(QKeyEvent *event);
    // The keyboard focus left CbxPath, CbxFileName, CbxExclude or CbxTerm.
    void CbxPathExit(QComboBox *sender);
    // Empties the history lists of the panel's fields (the drive entry stays).
    void EraseHistory();
    // Puts the drive entry of the given drives on top of the folder field's list.
    void UpdateDriveEntry(const QString &drives);
    // The date fields whose box is ticked but whose text names no date or is empty.
    QList<TDateEdit *> InvalidDateFields() const;
    // The four history lists from the settings file, and back.
    void LoadSettings(const TProgramSettings &settings);
    void SaveSettings(TProgramSettings &settings) const;
    // The text of the folder field, as the folder choosers read and set it.
    QString FolderText() const;
    void SetFolderText(const QString &text);
    // The two folder choosers: they start from the folder field's text and write the choice
    // back into it. OpenUrl opens the page F1 asks for in the multi-folder dialog.
    void ActSelectFolderExecute();
    void ActSelectFoldersExecute(const std::function<void(const QUrl &)> &openUrl);
    // The keyboard focus into the name-pattern field (a folder came from the command line).
    void FocusFileName();
    // The keyboard focus into the first field, the folder (the window has just opened).
    void FocusFirstField();
    // The panel's controls in the order Tab goes through them.
    const QList<QWidget *> &TabStops() const { return m_tabStops; }
    // The keyboard focus into the content field (its pattern does not compile).
    void FocusTerm();
    // "Ersetzen durch": what a replace puts in place of the found text.
    QString ReplacementText() const;
    // The moment the date presets count from; tests pin it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

signals:
    // The text of "Ersetzen durch" changed (whether "Ersetzen…" can be chosen).
    void ReplacementChanged();
    // A criterion changed (the sender is the control); a typed date has ticked its box.
    void CriteriaChanged(QObject *sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The rows of limits and switches wrap: the panel is as high as its width needs.
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void BuildControls();
    void LayOut();
    void ConnectHandlers();
    // Fills both date fields with the preset's days and ticks their boxes.
    void FillDatePreset(int preset);

    QComboBox *CbxPath, *CbxFileName, *CbxExclude, *CbxTerm, *CbxEncoding;
    QToolButton *BtnSelectFolder, *BtnSelectFolders;
    QComboBox *CbxDatePreset;
    // A preset is filling the date fields: their changes do not end it.
    bool m_fillingPreset = false;
    QCheckBox *ChkIncludeSubdirs, *ChkSearchFolders, *ChkCaseSensitiv, *ChkRegex, *ChkSearchDocuments, *ChkSkipBinary, *ChkDateFrom,
        *ChkDateTo, *ChkSizeFrom, *ChkSizeTo;
    TDateEdit *CbxDateFrom, *CbxDateTo;
    QList<QWidget *> m_tabStops;
    QGridLayout *m_fields = nullptr;
    TFlowLayout *m_flow = nullptr;
    QLineEdit *EdtSizeFrom, *EdtSizeTo;
    QLineEdit *EdtReplace;

    const TMainActions &m_actions;
    std::function<bool()> m_inProgress;
    // The single-folder chooser keeps the folder last chosen for the whole run.
    TFolderBrowser m_folderBrowser;
private:
    // The panel as high as its field rows and its wrapped switch rows need at its width.
    void FitHeightToRows();
};
