#pragma once
// The window's command table: every command is one of these actions; buttons, menu entries
// and keys only trigger them. The parts of the window take the actions they show from here.
#include <QString>

class QAction;
class QWidget;

struct TMainActions {
    QAction *ActStartSearch = nullptr, *ActCancelSearch = nullptr, *ActNewProfile = nullptr,
            *ActOpenProfile = nullptr, *ActSaveProfile = nullptr, *ActSaveProfileAs = nullptr,
            *ActOptions = nullptr, *ActEraseHistory = nullptr, *ActShowHelp = nullptr, *ActShowPDF = nullptr,
            *ActShowHomepage = nullptr, *ActCheckUpdate = nullptr, *ActSelectFolder = nullptr,
            *ActSelectFolders = nullptr, *ActOpenFileStd = nullptr, *ActOpenFileAlternative = nullptr,
            *ActOpenFolder = nullptr, *ActCopyPath = nullptr, *ActSaveSearchResult = nullptr,
            *ActPrintSearchResult = nullptr, *ActCopySearchResult = nullptr,
            *ActCopySearchResultIncludingPath = nullptr, *ActCopyFiles = nullptr, *ActSelectAllFiles = nullptr,
            *ActDeleteFiles = nullptr, *ActReplace = nullptr, *ActUndoReplace = nullptr,
            *ActShowPreview = nullptr, *ActSavePreview = nullptr, *ActPrintPreview = nullptr,
            *ActCopyPreview = nullptr, *ActSearchPreview = nullptr, *ActOpenInEditor = nullptr;

    // Creates the actions as children of the window and adds them to it, so their keys work
    // wherever the focus is in the window.
    void CreateActions(QWidget *window);
};

// The caption of an action without its access-key marks, for accessible names.
QString PlainCaption(const QString &caption);
