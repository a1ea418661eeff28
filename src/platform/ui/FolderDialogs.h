#pragma once
// The folder chooser goes through one replaceable object, so tests can answer it.
#include <QString>
#include <optional>

class QWidget;

class TFolderDialogs {
public:
    virtual ~TFolderDialogs() = default;
    // Lets the user choose one folder, titled "Verzeichnis wählen", hidden folders shown,
    // opening at startFolder (or where it can when that is no folder); the chosen folder's
    // path, or nullopt when the user cancelled.
    virtual std::optional<QString> ChooseFolder(QWidget *parent, const QString &startFolder) = 0;
};

// The folder dialogs in use: the system's, unless a test installed its own.
TFolderDialogs &FolderDialogs();
// Installs a replacement (not owned); nullptr restores the system dialogs.
void SetFolderDialogs(TFolderDialogs *dialogs);

// Qt's folder dialog; its side bar offers the root and the mounted volumes.
class TSystemFolderDialogs : public TFolderDialogs {
public:
    std::optional<QString> ChooseFolder(QWidget *parent, const QString &startFolder) override;
};

// The single-folder pick of the folder field: starts at the field's text, or else at the
// folder last chosen in this run; returns the new field text, nullopt when nothing changes.
class TFolderBrowser {
public:
    std::optional<QString> Execute(QWidget *parent, const QString &fieldText);
    QString LastFolder() const { return FLastFolder; }

private:
    QString FLastFolder;
};
