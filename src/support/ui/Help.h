#pragma once
// Opening the help, the manual and the maker's web pages. Opening an address is the
// launcher's work; these functions only decide what to open and hand it over.
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

using TOpenUrl = std::function<void(const QUrl &url)>;

// The help topic of a window or control: its dynamic property "helpTopic" (an int > 0), or
// that of its nearest parent carrying one; 0 when none does.
int HelpTopicOf(const QWidget *widget);
void SetHelpTopic(QWidget *widget, int topic);

// Opens a topic's page; when the help is not installed, says so in an error box.
void ShowHelpTopic(QWidget *parent, int topic, const TOpenUrl &open);
// Opens the PDF manual; nothing is reported when it is missing.
void ShowManual(const TOpenUrl &open);
// Opens the maker's home page, or the target of a clicked link.
void ShowHomepage(const TOpenUrl &open);
void ShowLinkTarget(const QString &link, const TOpenUrl &open);

// F1 anywhere in the window opens the topic of the focused control (or of the window when
// nothing has the focus); topic 1 when no control up the chain carries a number.
void InstallHelpKey(QWidget *window, const TOpenUrl &open);
