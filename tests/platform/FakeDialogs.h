#pragma once
// A stand-in for the dialogs: records every message box and answers it from a queue, so a
// window test runs without a person and can check what the user would have been asked.
#include "platform/ui/Dialogs.h"

#include <QList>
#include <QString>

class TFakeDialogs : public TDialogs {
public:
    struct Shown {
        TMessageKind kind;
        QString heading;
        QString text;
        TMessageButtons buttons;
        TMessageButton defaultButton; // mbNone: the first button offered
    };

    TFakeDialogs() { SetDialogs(this); }
    ~TFakeDialogs() override { SetDialogs(nullptr); }

    // Answers for the next boxes, in order; with the queue empty a box is answered with
    // the first button it offers.
    QList<TMessageButton> answers;
    QList<Shown> shown;

    TMessageButton MessageBox(QWidget *, TMessageKind kind, const QString &heading, const QString &text,
                              TMessageButtons buttons, TMessageButton defaultButton = mbNone) override
    {
        shown.append({kind, heading, text, buttons, defaultButton});
        if (!answers.isEmpty())
            return answers.takeFirst();
        for (TMessageButton b : {mbYes, mbNo, mbOK, mbCancel})
            if (buttons.testFlag(b))
                return b;
        return mbNone;
    }
};
