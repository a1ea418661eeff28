#pragma once
// The main window: the ribbon, the search panel with the criteria controls, the result
// list, the preview and the status bar; every command is an action of this window.
#include "search/ResultList.h"
#include "search/SearchRun.h"

#include <QDateTime>
#include <QMainWindow>
#include <memory>

class QAction;
class QToolBar;
class QVBoxLayout;
class QItemSelection;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QTableView;
class TDateEdit;
class TStatusPanel;
struct TEntryCriteria;
class TStreamSearch;

class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // Enabled state of actions and controls: Idle is false while a search, an analysis or
    // a deletion runs.
    void UpdateControlStates(bool idle);
    void UpdateCaption();
    void ApplyDisplayOptions();
    void ApplyDpi(int dpi);
    void UpdateDriveEntry();

    // The search run.
    void ActStartSearchExecute();
    void ActCancelSearchExecute();
    void ClearResults();
    void AddResultEntry(const QByteArray &name, const QByteArray &folder, bool isFolder, qint64 mtimeMs,
                        qint64 size);
    void BuildStartDirectories(TDirectoryQueue &queue) const;

    // Sorting the result list.
    void LVFilesColumnClick(int column);
    void ShowSortArrow(int oldColumn, int newColumn, TSortDirection direction);

    void SetModified(bool modified);

    // The criteria fields.
    // Key presses in EdtSizeFrom and EdtSizeTo; true when the key is swallowed.
    bool EdtSizeFromKeyPress(QLineEdit *sender, QKeyEvent *event);
    // The shared change handler of the criteria controls and of ActShowPreview.
    void ChkIncludeSubdirsPropertiesChange(QObject *sender);
    // Enter in CbxPath, CbxFileName and CbxTerm; true when it started the search.
    bool CbxPathKeyDown(QKeyEvent *event);
    // The keyboard focus left CbxPath, CbxFileName or CbxTerm.
    void CbxPathExit(QComboBox *sender);
    void CbxSearchPreviewExit();

    // The found-lines preview.
    // A row of the result list became selected (or deselected).
    void LVFilesSelectItem(QObject *sender, int row, bool selected);
    void EdtCountSurroundingLinesPropertiesChange(QObject *sender);
    void AnalyzeSelectedFiles();
    // Appends one file's found lines to the preview; returns the occurrences marked.
    int ShowFileOccurrences(const ResultEntry &entry);
    // One step of the text search in the preview.
    void ActSearchPreviewExecute();
    // Enter in CbxSearchPreview; true when the key was taken.
    bool CbxSearchPreviewKeyDown(QKeyEvent *event);

    // History lists.
    void AddToHistory(QComboBox *field);
    void ActEraseHistoryExecute();

    // Run state, for the parts of the program that read it.
    bool InProgress() const { return FInProgress; }
    bool CancelRequested() const { return FCancel; }
    bool Modified() const { return FModified; }
    const QString &LastTerm() const { return FLastTerm; }
    bool LastIgnoreCase() const { return FLastIgnoreCase; }
    int SortColumn() const { return FSortColumn; }
    TSortDirection SortDirection() const { return FSortDirection; }
    const QString &ProfileName() const { return FProfileName; }
    // Names the current profile file and shows it in the caption.
    void SetProfileName(const QString &fileName);
    TResultList *Results() const { return m_results; }

    // The program option "Suchergebnisse in Echtzeit anzeigen".
    bool LiveUpdate() const;
    // The drive types of the folder field's top entry, as ticked in the options.
    QSet<int> DriveTypes() const;

    // Actions, in the order of the window's command table.
    QAction *ActStartSearch, *ActCancelSearch, *ActNewProfile, *ActOpenProfile, *ActSaveProfile,
        *ActSaveProfileAs, *ActOptions, *ActEraseHistory, *ActShowHelp, *ActShowPDF, *ActShowHomepage,
        *ActCheckUpdate, *ActSelectFolder, *ActSelectFolders, *ActOpenFileStd, *ActOpenFileAlternative,
        *ActOpenFolder, *ActCopyPath, *ActSaveSearchResult, *ActPrintSearchResult, *ActCopySearchResult,
        *ActCopySearchResultIncludingPath, *ActSelectAllFiles, *ActDeleteFiles, *ActShowPreview,
        *ActSavePreview, *ActPrintPreview, *ActCopyPreview, *ActSearchPreview;

    // Controls.
    QTabWidget *Ribbon;
    QMenu *MnuRecentProfiles;
    QWidget *PnlMain;
    QComboBox *CbxPath, *CbxFileName, *CbxTerm, *CbxEncoding;
    QToolButton *BtnSelectFolder, *BtnSelectFolders;
    QCheckBox *ChkIncludeSubdirs, *ChkSearchFolders, *ChkCaseSensitiv, *ChkDateFrom, *ChkDateTo, *ChkSizeFrom,
        *ChkSizeTo;
    TDateEdit *CbxDateFrom, *CbxDateTo;
    QLineEdit *EdtSizeFrom, *EdtSizeTo;
    QWidget *PnlFileList;
    QTableView *LVFiles;
    QSplitter *Splitter;
    QWidget *PnlPreview;
    QCheckBox *ChkPreview;
    QSpinBox *EdtCountSurroundingLines;
    QLabel *LblCountSurroundingLines;
    QComboBox *CbxSearchPreview;
    QTextEdit *RichEdit;
    TStatusPanel *StatusPanel0, *StatusPanel1;
    QProgressBar *Progress;
    QLabel *LblHomepage;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class TWindowHooks;
    friend class TWindowHooks;

    void CreateActions();
    void CreateRibbon();
    void CreateSearchPanel();
    void SetUpPanel(QWidget *panel, const QString &name, const QString &barName, QVBoxLayout *&layout,
                    QToolBar *&bar);
    void CreateResultPanel();
    void CreatePreviewPanel();
    void CreateStatusBar();
    void ConnectCriteriaHandlers();
    void ConnectPreviewHandlers();
    void FormCreate();
    void FormShow();
    TEntryCriteria CriteriaFromControls() const;
    void LVFilesSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    bool HasSelection() const;
    bool HasPreview() const;

    TResultList *m_results;
    // The content search engine, kept for the whole program run: it holds the file of the
    // latest content test open until the next test.
    std::shared_ptr<TStreamSearch> SearchComp;
    bool m_shownOnce = false;
    int m_smallIcon = 16;
    int m_largeIcon = 32;

    // Run state.
    bool FAutoStart = false;
    bool FPathFromParameter = false;
    bool FInProgress = false;
    bool FInSelecting = false;
    bool FCancel = false;
    QString FLastTerm;
    bool FLastIgnoreCase = true;
    QString FLastSearchPreview;
    QString FProfileName;
    bool FModified = false;
    int FSortColumn = 0;
    TSortDirection FSortDirection = sdAscending;
    QDateTime FDatLastUpdateCheck;
    QString FWorkDir;
};
