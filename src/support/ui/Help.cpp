/*
 * Ties widgets to help topics through a dynamic property and opens help pages, the manual, the
 * home page or a link through an opener the caller supplies. The F1 shortcut looks up the focused
 * widget's topic through its parent chain and shows that page, or the main window's page when no
 * widget in the chain has a topic.
 */
#include "support/ui/Help.h"

#include "platform/ui/Dialogs.h"
#include "support/HelpLocation.h"
#include "support/Constants.h"

#include <QApplication>
#include <QFileInfo>
#include <QShortcut>
#include <QWidget>

namespace {
const char kHelpTopicProperty[] = "helpTopic";
}

int HelpTopicOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // A missing property reads as 0, so the walk goes on to the parent.
        const int topic = w->property(kHelpTopicProperty).toInt();
        if (topic > 0)
            return topic;
    }
    return 0;
}

void SetHelpTopic(QWidget *widget, int topic) { widget->setProperty(kHelpTopicProperty, topic); }

void ShowHelpTopic(QWidget *parent, int topic, const TOpenUrl &open)
{
    const QUrl page = HelpTopicUrl(topic);
    if (page.isEmpty()) {
        Dialogs().ShowError(parent, QStringLiteral("Die Hilfe wurde nicht gefunden (erwartet in \"%1\").")
                                        .arg(HelpDirectory()));
        return;
    }
    open(page);
}

void ShowManual(const TOpenUrl &open)
{
    const QString manual = ManualPath();
    if (QFileInfo(manual).isFile())
        open(QUrl::fromLocalFile(manual));
}

void ShowHomepage(const TOpenUrl &open) { open(QUrl(QLatin1String(MakerAddresses::kHomepageUrl))); }

void ShowLinkTarget(const QString &link, const TOpenUrl &open)
{
    const QUrl url = QUrl::fromUserInput(link);
    if (url.isValid())
        open(url);
}

void InstallHelpKey(QWidget *window, const TOpenUrl &open)
{
    // Parented to the window, which owns and deletes it; the window context keeps F1 from firing
    // in other windows.
    auto *key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setContext(Qt::WindowShortcut);
    // open is captured by value, because the caller's function object may be gone by the time the
    // key is pressed.
    QObject::connect(key, &QShortcut::activated, window, [window, open] {
        const QWidget *focus = window->focusWidget() ? window->focusWidget() : window;
        const int topic = HelpTopicOf(focus);
        ShowHelpTopic(window, topic > 0 ? topic : int(htMainWindow), open);
    });
}
