#include "platform/ui/Dialogs.h"

#include "platform/ui/Installed.h"
#include "support/BoxText.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {
TInstalled<TDialogs, TSystemDialogs> g_dialogs;
}

QString ApplicationTitle() { return QStringLiteral("Tarnel Zolvane"); }

TDialogs &Dialogs() { return g_dialogs.Get(); }

void SetDialogs(TDialogs *dialogs) { g_dialogs.Install(dialogs); }

TMessageButton TSystemDialogs::MessageBox(QWidget *parent, TMessageKind kind, const QString &heading,
                                          const QString &text, TMessageButtons buttons,
                                          TMessageButton defaultButton)
{
    QMessageBox box(parent);
    box.setWindowTitle(ApplicationTitle());
    switch (kind) {
    case mkWarning: box.setIcon(QMessageBox::Warning); break;
    case mkError: box.setIcon(QMessageBox::Critical); break;
    case mkInformation: box.setIcon(QMessageBox::Information); break;
    case mkConfirmation: box.setIcon(QMessageBox::Question); break;
    }
    // Server answers, file names and system messages reach these boxes: shown as markup,
    // a name could bring headings, links, images or tables nested deep enough to overflow
    // the layout's stack. Every label of the box takes its text literally.
    box.setTextFormat(Qt::PlainText);
    if (heading.isEmpty()) {
        box.setText(BoxText(text));
    } else {
        box.setText(BoxText(heading));
        box.setInformativeText(BoxText(text));
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
    }
    for (QLabel *label : box.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    // German captions whatever translations are installed; the order is the usual one.
    struct Choice {
        TMessageButton button;
        const char *caption;
        QMessageBox::ButtonRole role;
    };
    static const Choice choices[] = {
        {mbYes, "&Ja", QMessageBox::YesRole},
        {mbNo, "&Nein", QMessageBox::NoRole},
        {mbOK, "OK", QMessageBox::AcceptRole},
        {mbCancel, "Abbrechen", QMessageBox::RejectRole},
    };
    QList<QPair<QAbstractButton *, TMessageButton>> made;
    TMessageButton escapeAnswer = mbNone;
    for (const Choice &c : choices) {
        if (!buttons.testFlag(c.button))
            continue;
        QPushButton *b = box.addButton(QString::fromUtf8(c.caption), c.role);
        made.append({b, c.button});
        if (made.size() == 1 || c.button == defaultButton)
            box.setDefaultButton(b);
        escapeAnswer = c.button;
        box.setEscapeButton(b);
    }
    box.exec();
    for (const auto &[b, answer] : made)
        if (box.clickedButton() == b)
            return answer;
    return escapeAnswer;
}
