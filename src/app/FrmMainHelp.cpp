// The main window's update check (by hand and weekly), the help, the manual and the links to
// the maker's web site. What to open is decided in support/ui/Help and update/ui/UpdateCheckUi;
// every address leaves the program through the launcher.
#include "app/FrmMain.h"

#include "app/SearchPanel.h"
#include "app/StatusBar.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Launcher.h"
#include "search/ui/SkippedList.h"
#include "support/Constants.h"
#include "support/HelpLocation.h"
#include "support/ui/Help.h"
#include "update/UpdateCheck.h"
#include "update/ui/UpdateCheckUi.h"

#include <QMetaObject>

void TFrmMain::ConnectHelpHandlers()
{
    connect(StatusBar, &TStatusBar::HomepageClicked, this,
            [this] { LblHomepageLinkClick(MakerAddresses::HomepageUrl()); });
    connect(StatusBar, &TStatusBar::SkippedClicked, this, [this] {
        auto *list = new TSkippedListDialog(FSkipped, this);
        list->setAttribute(Qt::WA_DeleteOnClose);
        // The list belongs to the run it shows: a new run closes it before it changes.
        connect(StatusBar, &TStatusBar::SkippedCleared, list, &QDialog::close);
        list->open();
    });
    // F1 here is ActShowHelp's key; the number is what the window's dialogs fall back on.
    SetHelpTopic(this, htMainWindow);
}

void TFrmMain::OpenUrl(const QUrl &url)
{
    // The desktop starts the program for the address on its own and does not say whether
    // that worked; it only fails here when it has no program to ask at all.
    if (!Launcher().OpenUrl(url))
        Dialogs().ShowError(this, QStringLiteral("Für \"%1\" wurde kein Programm gefunden, das es öffnen kann.")
                                      .arg(url.isLocalFile() ? url.toLocalFile() : url.toDisplayString()));
}

std::function<void(const QUrl &)> TFrmMain::UrlOpener()
{
    return [this](const QUrl &url) { OpenUrl(url); };
}

void TFrmMain::ShowHelp(QWidget *parent, int topic) { ShowHelpTopic(parent, topic, UrlOpener()); }

// The folder choosers are the search panel's.
void TFrmMain::ActSelectFolderExecute() { PnlMain->ActSelectFolderExecute(); }
void TFrmMain::ActSelectFoldersExecute() { PnlMain->ActSelectFoldersExecute(UrlOpener()); }

void TFrmMain::ActCheckUpdateExecute() { RunUpdateCheck(this, true, UrlOpener()); }

void TFrmMain::PostUpdateCheckIfDue()
{
    const QDateTime now = QDateTime::currentDateTime();
    if (!AutoUpdateCheckDue(FAutoStart, FOptions.autoCheckUpdates, now, FDatLastUpdateCheck))
        return;
    // Stored before the check runs: a check that fails counts as done for a week, too.
    FDatLastUpdateCheck = now;
    // Posted, so the window is on the screen before the request holds it up; silent unless
    // a newer version is there.
    QMetaObject::invokeMethod(this, [this] { RunUpdateCheck(this, false, UrlOpener()); }, Qt::QueuedConnection);
}

void TFrmMain::ActShowHelpExecute() { ShowHelp(this, htMainWindow); }

void TFrmMain::ActShowPDFExecute() { ShowManual(UrlOpener()); }

void TFrmMain::ActShowHomepageExecute() { ShowHomepage(UrlOpener()); }

void TFrmMain::LblHomepageLinkClick(const QString &link) { ShowLinkTarget(link, UrlOpener()); }
