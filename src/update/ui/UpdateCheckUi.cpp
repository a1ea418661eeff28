/*
 * Builds the callbacks the update check engine runs on for a window, then starts the check against
 * the maker's description address. Fetching goes through the HTTP client, every answer becomes a
 * program message box, and the support address is passed to the caller's open callback.
 */
#include "update/ui/UpdateCheckUi.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Http.h"
#include "support/Log.h"
#include "support/Constants.h"

#include <QPointer>
#include <QWidget>

TUpdateCheckEnv WindowUpdateCheckEnv(QWidget *parent, const std::function<void(const QUrl &)> &open)
{
    // The window may close while the request waits; boxes then go without a parent.
    QPointer<QWidget> owner(parent);
    TUpdateCheckEnv env;
    // When the fetch fails, the reason goes only to the log. The engine sees just nullopt and
    // reports its own load-failure text, and only with showMessages.
    env.fetch = [](const QString &url) {
        QString why;
        std::optional<QByteArray> body = Http().Get(QUrl(url), &why);
        if (!body)
            WriteLog(llWarning, QStringLiteral("Update check: %1: %2").arg(url, why));
        return body;
    };
    env.confirm = [owner](const QString &heading, const QString &text) {
        return Dialogs().MessageBox(owner, mkConfirmation, heading, text, mbYes | mbNo) == mbYes;
    };
    env.inform = [owner](const QString &heading, const QString &text) {
        Dialogs().MessageBox(owner, mkInformation, heading, text, mbOK);
    };
    env.showError = [owner](const QString &text) { Dialogs().MessageBox(owner, mkError, QString(), text, mbOK); };
    // With an empty open callback, answering Ja to the announcement does nothing.
    env.open = [open](const QString &url) {
        if (open)
            open(QUrl(url));
    };
    return env;
}

void RunUpdateCheck(QWidget *parent, bool showMessages, const std::function<void(const QUrl &)> &open)
{
    TtnlUpdateCheck::Check(WindowUpdateCheckEnv(parent, open), MakerAddresses::PadUrl(), showMessages);
}
