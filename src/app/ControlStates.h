#pragma once
// Which actions and controls are enabled in which state of the window, as data: a pure
// function from the state to the enabled set, so the whole table can be checked row by row
// without a window.
#include <QList>
#include <QStringList>

#include <bitset>

class QObject;
class QWidget;

// The targets in the order they are set; each is named by its object name in the window.
enum TControlTarget {
    ctStartSearch, ctCancelSearch, ctShowPreview, ctSelectAllFiles, ctOpenFileStd, ctOpenFileAlternative,
    ctOpenFolder, ctCopyPath, ctPrintSearchResult, ctSaveSearchResult, ctCopySearchResultIncludingPath,
    ctCopySearchResult, ctCopyFiles, ctDeleteFiles, ctReplace, ctUndoReplace, ctCountSurroundingLines, ctCountSurroundingLinesLabel,
    ctPrintPreview, ctSavePreview, ctCopyPreview, ctSearchPreviewField, ctSearchPreview, ctSearchPanel, ctPath,
    ctFileName,
    ctExclude, ctTerm, ctReplacement, ctEncoding, ctSelectFolder, ctSelectFolders, ctIncludeSubdirs, ctSearchFolders,
    ctCaseSensitiv, ctRegex, ctSearchDocuments, ctDateFromCheck, ctDateFrom, ctDateToCheck, ctDateTo,
    ctSizeFromCheck, ctSizeFrom, ctSizeToCheck, ctSizeTo,
    ctNewProfile, ctOpenProfile, ctSaveProfile, ctSaveProfileAs, ctOptions, ctEraseHistory, ctRecentProfiles,
    ctOpenInEditor,
    ctCount
};

struct TControlState {
    bool idle = true;      // no search, analysis or deletion runs
    bool selection = false; // at least one row of the result list is selected
    bool fileSelection = false; // a selected row is on disk, not a member of an archive
    bool rows = false;      // the result list has rows
    bool preview = false;   // the preview holds at least one line
    bool modified = false;  // the criteria differ from the saved profile
    bool lastTerm = false;  // the last run searched for a content text
    bool replacement = false; // "Ersetzen durch" holds a text
    bool undoReplace = false; // a replace run can be undone from its backups
};

using TEnabledSet = std::bitset<ctCount>;

TEnabledSet EnabledTargets(const TControlState &state);
// The object name of a target ("ActStartSearch", "PnlMain", ...).
const char *ControlTargetName(TControlTarget target);
// The object names of the enabled targets, sorted; for tests and diagnostics.
QStringList EnabledTargetNames(const TControlState &state);

// The window's targets, found once by their object names: its own actions first, then any
// widget below it. Apply enables each as the state asks.
class TControlTargets {
public:
    void Resolve(QWidget &window);
    void Apply(const TControlState &state) const;

private:
    QList<QObject *> m_targets; // by TControlTarget; a QAction or a QWidget each
};
