#include "platform/ui/Dialogs.h"

#include "platform/ui/Installed.h"
#include "support/BoxText.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {
TInstalled<TDialogs, TSystemDialogs> g_dialogs;

// A line of about this many average characters (a path of ordinary length) fits the box
// without breaking; longer lines wrap.
constexpr int kBoxLineAverageChars = 80;

// Qt makes a box as wide as its heading needs and lets the text below wrap to that: a path
// then breaks after its first slash, and beside a short heading the window manager shortens
// the title. The text's label gets the width of its longest line (up to the line above) and
// the box that of its title in the title bar, within the widest box Qt lays out on the
// screen, so long texts still wrap and nothing is cut.
void WidenForText(QMessageBox &box, QLabel &textLabel)
{
    const QFontMetrics fm = textLabel.fontMetrics();
    int longest = 0;
    for (const QString &line : textLabel.text().split(QLatin1Char('\n')))
        longest = qMax(longest, fm.horizontalAdvance(line));
    // A character more for the rounding of the text layout.
    longest = qMin(longest, kBoxLineAverageChars * fm.averageCharWidth()) + fm.averageCharWidth();

    // Beside the text: the margins, the icon and the gaps and indent between icon and text
    // (generously: a box too wide for the screen would be cut).
    const QLayout *layout = box.layout();
    const QMargins margins = layout ? layout->contentsMargins() : QMargins();
    const auto *icon = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
    int gap = 0;
    if (const auto *grid = qobject_cast<const QGridLayout *>(layout))
        gap = grid->horizontalSpacing();
    if (gap < 0)
        gap = box.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &box);
    const int beside = margins.left() + margins.right() + (icon ? icon->sizeHint().width() : 0) + 2 * qMax(0, gap) +
                       2 * fm.averageCharWidth();

    // A title bar shows its text in a bold and often larger face, beside the window's icon
    // and up to three buttons of about two lines' height each (boxes of 200 pixels showed
    // "Tarne… vane").
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) * 3 / 2 + 8 * fm.height();

    // Qt never lays a box out wider than this (it cuts the text instead).
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().width() : 1024;
    const int widest = available <= 1024 ? available : qMin(available - 480, 1000);

    const int textWidth = qMax(longest, titleWidth - beside);
    textLabel.setMinimumWidth(qMax(0, qMin(textWidth, widest - beside)));
}
} // namespace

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
    if (auto *label = box.findChild<QLabel *>(heading.isEmpty() ? QStringLiteral("qt_msgbox_label")
                                                                : QStringLiteral("qt_msgbox_informativelabel")))
        WidenForText(box, *label);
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
