#pragma once
// The update check as the window runs it: the description fetched through the HTTP client,
// the answers in the program's message boxes, the mail address handed to the launcher.
#include "update/UpdateCheck.h"

#include <QUrl>
#include <functional>

class QWidget;

TUpdateCheckEnv WindowUpdateCheckEnv(QWidget *parent, const std::function<void(const QUrl &)> &open);

// ActCheckUpdateExecute (showMessages true) and the weekly automatic check (false), against
// the maker's fixed description address.
void RunUpdateCheck(QWidget *parent, bool showMessages, const std::function<void(const QUrl &)> &open);
