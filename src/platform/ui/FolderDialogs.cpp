#include "platform/ui/FolderDialogs.h"

#include "platform/ui/Installed.h"
#include "platform/Mounts.h"
#include "support/Globals.h"
#include "support/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace {
TInstalled<TFolderDialogs, TSystemFolderDialogs> g_folderDialogs;

// Field texts keep every byte of a path (PathText.h); Qt's file classes want the decoded name.
QString FileName(const QString &fieldText) { return QFile::decodeName(TextToPath(fieldText)); }

// Where the dialog opens: the folder asked for, or, for a list of several folders or a
// folder that is gone, the first listed one that exists; else the home folder.
QString OpeningFolder(const QString &startFolder)
{
    if (QFileInfo(FileName(startFolder)).isDir())
        return FileName(startFolder);
    for (int n = 1;; ++n) {
        const QString token = GetToken(startFolder, QLatin1Char(';'), n);
        if (token.isEmpty())
            break;
        if (QFileInfo(FileName(token)).isDir())
            return FileName(token);
    }
    return QDir::homePath();
}
} // namespace

TFolderDialogs &FolderDialogs() { return g_folderDialogs.Get(); }

void SetFolderDialogs(TFolderDialogs *dialogs) { g_folderDialogs.Install(dialogs); }

std::optional<QString> TSystemFolderDialogs::ChooseFolder(QWidget *parent, const QString &startFolder)
{
    QFileDialog dialog(parent, QStringLiteral("Verzeichnis wählen"), OpeningFolder(startFolder));
    dialog.setObjectName(QStringLiteral("DlgFolder"));
    // Qt's own dialog: the same look everywhere, and its side bar can list the volumes.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Verzeichnis"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Auswählen"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    // The top level: the root and every mounted volume, like the drives of the folder field.
    QList<QUrl> places{QUrl::fromLocalFile(QStringLiteral("/")), QUrl::fromLocalFile(QDir::homePath())};
    const QString volumes = DriveListOfTypes({dtFixed, dtRemovable, dtRemote, dtCdRom});
    for (int n = 1;; ++n) {
        const QString mount = GetToken(volumes, QLatin1Char(';'), n);
        if (mount.isEmpty())
            break;
        const QUrl url = QUrl::fromLocalFile(mount);
        if (!places.contains(url))
            places.append(url);
    }
    dialog.setSidebarUrls(places);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return PathToText(QFile::encodeName(dialog.selectedFiles().first()));
}

std::optional<QString> TFolderBrowser::Execute(QWidget *parent, const QString &fieldText)
{
    const QString start = fieldText.isEmpty() ? FLastFolder : fieldText;
    const std::optional<QString> chosen = FolderDialogs().ChooseFolder(parent, start);
    if (chosen)
        FLastFolder = *chosen;
    return chosen;
}
