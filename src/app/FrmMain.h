#pragma once
// The main window: it builds its parts (the ribbon, the search panel, the result panel, the
// preview panel and the status bar), owns the program options and the run state, and keeps
// the handlers of the window's commands. Every command is an action of this window; where a
// part owns the work, its handler here forwards to it.
#include "app/ControlStates.h"
#include "app/MainActions.h"
#include "app/RunState.h"
#include "search/SearchCriteria.h"
#include "settings/FormPlacement.h"
#include "settings/ProgramSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>

class QModelIndex;
struct TEditorPlace;
class QSplitter;
class TFrmInfo;
class TPreviewPanel;
class TResultList;
class TResultPanel;
class TRibbon;
class TSearchPanel;
class TSearchRunner;
class TStatusBar;
class TWindowProfiles;

class TFrmMain : public QMainWindow, public TMainActions, private TRunState {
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
    // Chooses the icon sizes for the DPI (0: the window's screen's) and the touch mode.
    void ApplyDpi(int dpi);
    void UpdateDriveEntry();

    // The criteria as the controls show them, and the controls set from criteria.
    TSearchCriteria CriteriaFromControls() const;
    void CriteriaToControls(const TSearchCriteria &criteria);

    // The search run, which the search runner carries out, and the result list.
    void ActStartSearchExecute();
    void ActCancelSearchExecute();
    void ClearResults();
    void LVFilesColumnClick(int column);

    void SetModified(bool modified);
    // The shared change handler of the criteria controls and of ActShowPreview.
    void ChkIncludeSubdirsPropertiesChange(QObject *sender);

    // The found-lines preview: a row of the result list became selected (or deselected),
    // the number of context lines changed; the analysis is the preview panel's.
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
    // The program options as the window uses them; the options dialog edits a copy.
    const TAppOptions &Options() const { return FOptions; }

    // Profiles and the recent-profile menu (the window's profile part). Sender ActOpenProfile
    // shows the open dialog, any other opens ProfileName (the start-up);
    // ActSaveProfileAs asks for a name, any other saves into ProfileName.
    void ActNewProfileExecute();
    void ActOpenProfileExecute(QObject *sender);
    void ActSaveProfileExecute(QObject *sender);
    void MnuMRUClick(const QString &entry);
    QStringList RecentProfiles() const;
    const QString &ProfileName() const;
    // Names the current profile file and shows it in the caption.
    void SetProfileName(const QString &fileName);

    // The actions on hits; the result panel owns their work.
    void ActOpenFileStdExecute();
    void ActOpenFileAlternativeExecute();
    void ActOpenFolderExecute();
    void LVFilesDblClick(const QModelIndex &index);
    void ActCopyPathExecute();
    void ActCopyFilesExecute();
    void ActSaveSearchResultExecute();
    void ActPrintSearchResultExecute();
    void ActCopySearchResultExecute();
    void ActCopySearchResultIncludingPathExecute();
    void ActSelectAllFilesExecute();
    void ActDeleteFilesExecute();
    // Replacing in the hits of the last run, with a preview, and undoing the last replace
    // (WindowReplace.cpp).
    void ActReplaceExecute();
    void ActUndoReplaceExecute();
    void ActSavePreviewExecute();
    void ActPrintPreviewExecute();
    void ActCopyPreviewExecute();
    // "Im Editor öffnen" (FrmMainEditor.cpp): the preview line under the caret when the
    // preview has the focus, else the current row at its first found line; a row's or a
    // preview line's context menu names its own.
    void ActOpenInEditorExecute();
    void OpenRowInEditor(int row);
    void OpenPlaceInEditor(const TEditorPlace &place);
    // Folder selection (the search panel's), the update check, help, manual and the maker's
    // web site (FrmMainHelp.cpp).
    void ActSelectFolderExecute();
    void ActSelectFoldersExecute();
    void ActCheckUpdateExecute();
    void ActShowHelpExecute();
    void ActShowPDFExecute();
    void ActShowHomepageExecute();
    void LblHomepageLinkClick(const QString &link);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The smallest window; in touch mode it grows so that the list stays usable.
    static constexpr int kMinimumWidth = 700;
    static constexpr int kMinimumHeight = 200;
    // What the list and the preview should show where the window has room: a first start
    // shares the height between them so that both do, and touch mode's smallest window
    // keeps that room.
    static constexpr int kListRowsInView = 5;
    static constexpr int kPreviewLinesInView = 6;
    static constexpr int kTouchPreviewLinesInView = 1;
    TPaneNeeds PaneNeeds() const;
    void UpdateMinimumSize();
    void CreateParts();
    void FormCreate();
    void FormShow();
    void ConnectHandlers();
    bool FormCloseQuery();
    void FormClose();
    void ConnectHelpHandlers();
    // Posts the weekly update check when it is due (once, when the window is first shown).
    void PostUpdateCheckIfDue();
    // Hands an address to the desktop; says so when no program could take it.
    void OpenUrl(const QUrl &url);
    // OpenUrl, as the help and the update check take it.
    std::function<void(const QUrl &)> UrlOpener();
    // Opens a help topic's page; the options dialog's "Hilfe" and F1 come here as well.
    void ShowHelp(QWidget *parent, int topic);

    // The parts; tests and the user's tools find their controls by object name.
    TRibbon *Ribbon;
    TSearchPanel *PnlMain;
    TResultPanel *PnlFileList;
    QSplitter *Splitter;
    TPreviewPanel *PnlPreview;
    TStatusBar *StatusBar;
    // The options dialog, made once so it opens on the tab it was closed with.
    TFrmInfo *FrmInfo = nullptr;

    TResultList *FResults;
    TAppOptions FOptions;
    // The actions and controls whose enabled state follows the window's state.
    TControlTargets FControlTargets;
    bool FShownOnce = false;
    int FSmallIcon = 16;
    int FLargeIcon = 32;

    // The command line asked to start the search once shown (no update check then), and
    // filled a field (the focus goes to CbxFileName).
    bool FAutoStart = false;
    bool FPathFromParameter = false;
    // A replace run can be undone from its backups (this run of the program or an earlier one).
    bool FUndoReplace = false;
    // The settings file was too large to read at the start, and the user was told so.
    bool FSettingsTooLarge = false;
    // The time of the last weekly update check.
    QDateTime FDatLastUpdateCheck;
    // The profile in use, the work folder, whether the criteria changed since and the recent
    // list live in the profile actions.
    std::unique_ptr<TWindowProfiles> FProfiles;
    std::unique_ptr<TSearchRunner> FSearchRunner;
    QList<QByteArray> FArguments;
};
