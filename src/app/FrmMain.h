#pragma once
// The main window: it builds its parts (the ribbon, the search panel, the result panel, the
// preview panel and the status bar), holds the run state and the handlers of the window's
// commands. Every command is an action of this window.
#include "app/MainActions.h"
#include "platform/EncodingContext.h"
#include "platform/ui/FolderDialogs.h"
#include "search/ResultList.h"
#include "search/SearchCriteria.h"
#include "search/SearchRun.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QModelIndex;
class QSplitter;
class TFrmInfo;
class THitActions;
class TPreviewPanel;
class TRecentProfiles;
class TResultPanel;
class TRibbon;
class TSearchPanel;
class TStatusBar;
class TStreamSearch;

class TFrmMain : public QMainWindow, public TMainActions {
    Q_OBJECT
public:
    // Arguments: the command line after the program's name, as its bytes.
    explicit TFrmMain(QWidget *parent = nullptr, const QList<QByteArray> &arguments = {});
    ~TFrmMain() override;

    // Enabled state of actions and controls (ControlStates): idle is false while a search,
    // an analysis or a deletion runs.
    void UpdateControlStates(bool idle);
    void UpdateCaption();
    void ApplyDisplayOptions();
    void ApplyDpi(int dpi);
    void UpdateDriveEntry();

    // The criteria as the controls show them, and the controls set from criteria.
    TSearchCriteria CriteriaFromControls() const;
    void CriteriaToControls(const TSearchCriteria &criteria);

    // The search run.
    void ActStartSearchExecute();
    void ActCancelSearchExecute();
    void ClearResults();
    void AddResultEntry(const QByteArray &name, const QByteArray &folder, bool isFolder, qint64 mtimeMs,
                        qint64 size);

    // Sorting the result list.
    void LVFilesColumnClick(int column);

    void SetModified(bool modified);
    // The shared change handler of the criteria controls and of ActShowPreview.
    void ChkIncludeSubdirsPropertiesChange(QObject *sender);

    // The found-lines preview.
    // A row of the result list became selected (or deselected).
    void LVFilesSelectItem(bool selected);
    void EdtCountSurroundingLinesPropertiesChange();
    // Rebuilds the preview from the selected rows: one preview loop over their files.
    void AnalyzeSelectedFiles();
    void ActSearchPreviewExecute();

    void ActEraseHistoryExecute();

    // Settings, options and window placement (FrmMainSettings.cpp).
    void LoadSettings();
    void SaveSettings();
    void LoadAppOptions();
    void ActOptionsExecute();

    // Profiles and the recent-profile menu (FrmMainProfiles.cpp). Sender ActOpenProfile
    // shows the open dialog, any other opens ProfileName (the start-up);
    // ActSaveProfileAs asks for a name, any other saves into ProfileName.
    void ActNewProfileExecute();
    void ActOpenProfileExecute(QObject *sender);
    void ActSaveProfileExecute(QObject *sender);
    void MnuMRUClick(const QString &entry);
    QStringList RecentProfiles() const;

    // The actions on hits (FrmMainHits): opening, clipboard, save, print, select all and
    // deleting, from the list's toolbar, its keys, its double click and its context menu.
    void ActOpenFileStdExecute();
    void ActOpenFileAlternativeExecute();
    void ActOpenFolderExecute();
    void LVFilesDblClick(const QModelIndex &index);
    void ActCopyPathExecute();
    void ActSaveSearchResultExecute();
    void ActPrintSearchResultExecute();
    void ActCopySearchResultExecute();
    void ActCopySearchResultIncludingPathExecute();
    void ActSelectAllFilesExecute();
    void ActDeleteFilesExecute();
    void ActSavePreviewExecute();
    void ActPrintPreviewExecute();
    void ActCopyPreviewExecute();
    // Folder selection, the update check, help, manual and the maker's web site.
    void ActSelectFolderExecute();
    void ActSelectFoldersExecute();
    void ActCheckUpdateExecute();
    void ActShowHelpExecute();
    void ActShowPDFExecute();
    void ActShowHomepageExecute();
    void LblHomepageLinkClick(const QString &link);
    // The time of the last weekly update check, and whether the window was started for an
    // immediate search (which skips the weekly check); both count when the window is shown.
    const QDateTime &LastUpdateCheck() const { return FDatLastUpdateCheck; }
    void SetLastUpdateCheck(const QDateTime &when) { FDatLastUpdateCheck = when; }
    void SetAutoStart(bool autoStart) { FAutoStart = autoStart; }

    // Run state, for the parts of the program that read it.
    bool InProgress() const { return FInProgress; }
    bool CancelRequested() const { return FCancel; }
    bool Modified() const { return FModified; }
    const QString &LastTerm() const { return FLastTerm; }
    bool LastIgnoreCase() const { return FLastIgnoreCase; }
    // The pages "ANSI" stands for in runs and previews, from the setting "AnsiCodePage".
    const TEncodingContext &Encodings() const { return FEncodings; }
    int SortColumn() const;
    TSortDirection SortDirection() const;
    const QString &ProfileName() const;
    // Names the current profile file and shows it in the caption.
    void SetProfileName(const QString &fileName);
    TResultList *Results() const { return FResults; }
    // The command line asked to start the search once shown (no update check then), and
    // filled a field (the focus goes to CbxFileName).
    bool AutoStart() const { return FAutoStart; }
    bool PathFromParameter() const { return FPathFromParameter; }

    // The program option "Suchergebnisse in Echtzeit anzeigen".
    bool LiveUpdate() const;
    // The drive types of the folder field's top entry, as ticked in the options.
    QSet<int> DriveTypes() const;

    // The parts; their controls are found by their object names as well.
    TRibbon *Ribbon;
    TSearchPanel *PnlMain;
    TResultPanel *PnlFileList;
    QSplitter *Splitter;
    TPreviewPanel *PnlPreview;
    TStatusBar *StatusBar;
    // The options dialog, made once; the program reads its options from its controls.
    TFrmInfo *FrmInfo = nullptr;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class TProfileLink;
    friend class TProfileLink;

    void FormCreate();
    void FormShow();
    void ConnectHandlers();
    void ResolveControlTargets();
    // The options dialog's links and the profile actions: the first steps of the set-up.
    void InitSettings();
    void ConnectSettingsHandlers();
    void ProcessCommandLine();
    bool FormCloseQuery();
    void FormClose();
    void UpdateRecentProfilesMenu();
    // The profile side (FrmMainProfiles.cpp), for the settings and the close.
    void CreateProfileLink();
    void SetRecentProfiles(const TRecentProfiles &recent);
    void SetWorkDir(const QString &folder);
    bool CloseProfileQuery(bool askOnClose);
    // The walk itself, with the criteria of the run; the rest of the run is set-up and
    // report around it.
    void RunSearch(const TSearchCriteria &criteria, bool live);
    void ConnectHitActions();
    // The alternative program of the options; empty when none is named.
    QString AlternativeProgram() const;
    // Runs one of the hit actions on that row alone, whether or not it is selected.
    void ForRow(int row, const std::function<void(THitActions &)> &action);
    // Asks, deletes the rows' paths and reports; the rows stay in the list.
    void DeleteRows(const std::vector<int> &rows);
    void ConnectHelpHandlers();
    // Posts the weekly update check when it is due (once, when the window is first shown).
    void PostUpdateCheckIfDue();
    // Hands an address to the desktop; says so when no program could take it.
    void OpenUrl(const QUrl &url);
    // Opens a help topic's page; the options dialog's "Hilfe" and F1 come here as well.
    void ShowHelp(QWidget *parent, int topic);

    TResultList *FResults;
    // The content search engine, kept for the whole program run: it holds the file of the
    // latest content test open until the next test.
    std::shared_ptr<TStreamSearch> FSearchComp;
    // The actions on the list's selection and the preview. A shared pointer, as it carries
    // its own deleter: this header and FrmMain.cpp need not know the type.
    std::shared_ptr<THitActions> FHitActions;
    // The enabled-state targets, by TControlTarget; a QAction or a QWidget each.
    QList<QObject *> FControlTargets;
    bool FShownOnce = false;
    int FSmallIcon = 16;
    int FLargeIcon = 32;

    // Run state.
    bool FAutoStart = false;
    bool FPathFromParameter = false;
    bool FInProgress = false;
    bool FInSelecting = false;
    bool FCancel = false;
    // False while a search, an analysis or a deletion holds the window (UpdateControlStates).
    bool FIdle = true;
    QString FLastTerm;
    bool FLastIgnoreCase = true;
    bool FLastSearchDocuments = false; // the last run searched in documents and archives
    TEncodingContext FEncodings = TEncodingContext::FromLocale();
    bool FModified = false;
    QDateTime FDatLastUpdateCheck;
    // The profile in use, the work folder and the recent list live in the profile actions.
    std::shared_ptr<TProfileLink> FProfileLink;
    QList<QByteArray> FArguments;
    // The single-folder chooser keeps the folder last chosen for the whole run.
    TFolderBrowser FFolderBrowser;
};
