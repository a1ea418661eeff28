#pragma once
// "Einstellungen" as the user chooses it: the window's options change only through its
// options dialog, which runs modally; Step acts in the dialog once it is up and closes it.
#include "settings/ui/FrmInfo.h"
#include "support/WindowDriver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

inline void UseOptions(const TWindowDriver &d, std::function<void(TFrmInfo &)> step)
{
    auto *dialog = d.Find<TFrmInfo>("FrmInfo");
    QTimer::singleShot(0, dialog, [step, dialog] { step(*dialog); });
    d.Trigger("ActOptions");
}
