#pragma once
// Every message box of the program goes through one replaceable object, so tests can
// answer and observe dialogs without a person in front of the screen. File dialogs, the
// clipboard, printing and shell launches each have a small interface of their own beside
// this one (FileDialogs.h, Clipboard.h, Printer.h, Launcher.h).
#include <QFlags>
#include <QString>

class QWidget;

enum TMessageKind { mkWarning, mkError, mkInformation, mkConfirmation };

enum TMessageButton { mbNone = 0, mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8 };
Q_DECLARE_FLAGS(TMessageButtons, TMessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMessageButtons)

// The title of the few notices that show only a text and OK.
QString ApplicationTitle();

class TDialogs {
public:
    virtual ~TDialogs() = default;

    // A message box with heading, text, kind and buttons ("&Ja", "&Nein", "OK",
    // "Abbrechen"); returns the button pressed (closing the box counts as Abbrechen when it
    // offers it, else as the last button offered). The default button is the first one
    // offered unless DefaultButton names another. Heading and text are shown as plain text,
    // never as markup, and shortened to what a box can show (BoxText).
    virtual TMessageButton MessageBox(QWidget *parent, TMessageKind kind, const QString &heading,
                                      const QString &text, TMessageButtons buttons,
                                      TMessageButton defaultButton = mbNone) = 0;

    // The standard error box: the error's own message under the application title, OK.
    void ShowError(QWidget *parent, const QString &message)
    {
        MessageBox(parent, mkError, QString(), message, mbOK);
    }
};

// The dialogs in use: the system's, unless a test installed its own.
TDialogs &Dialogs();
// Installs a replacement (not owned); nullptr restores the system dialogs.
void SetDialogs(TDialogs *dialogs);

// The real dialogs on the screen.
class TSystemDialogs : public TDialogs {
public:
    TMessageButton MessageBox(QWidget *parent, TMessageKind kind, const QString &heading, const QString &text,
                              TMessageButtons buttons, TMessageButton defaultButton = mbNone) override;
};
