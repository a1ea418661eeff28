/*
 * Applies touch mode and the icon-only ribbon to a window, and undoes them, by changing layout
 * spacing, a padding style sheet and tool button styles. The first time an object is switched, its
 * designed value is stored as a dynamic property on that object, so switching off restores that
 * value instead of a fixed default. ForEachLayout handles one layout and recurses into its nested
 * layouts, and ApplyTouchMode runs it for the root and every descendant widget.
 * DesignedButtonStyle reads the stored style, so ApplyIconSizes still sizes buttons by their
 * design while the ribbon shows icons only.
 */
#include "settings/ui/DisplayOptions.h"

#include <QGridLayout>
#include <QLayout>
#include <QSize>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

namespace {

// Dynamic property names that hold the stored values: the designed spacing as a QSize, the touch
// spacing override as a QSize, the root's designed style sheet as a string, and a button's
// designed style as an int.
const char *const kSpacingProperty = "zolvDesktopSpacing";
const char *const kTouchSpacingProperty = "zolvTouchSpacing";
const char *const kStyleProperty = "zolvDesktopStyleSheet";
const char *const kButtonStyleProperty = "zolvRibbonButtonStyle";

// Larger hit areas: padding inside the controls people tap.
// The buttons of a tool row have their larger icons already and stand close together.
const char *const kTouchStyle = "QPushButton, QToolButton, QComboBox, QLineEdit, QSpinBox, QCheckBox, QRadioButton"
                                " { padding: 5px 6px; }"
                                " QToolBar QToolButton { padding: 3px; }"
                                " QCheckBox::indicator, QRadioButton::indicator { width: 20px; height: 20px; }"
                                " QAbstractItemView::item { padding: 4px; }";

// For example, a box layout designed with spacing 6 gets max(6, 12) = 12 in touch mode and 6 again
// when it is switched off. A grid designed as 4 by 20 becomes 12 by 20.
void ForEachLayout(QLayout *layout, bool touch)
{
    if (!layout)
        return;
    // The designed spacing is noted once, on the first switch, and is what "off" returns to;
    // a grid may space its rows and its columns differently.
    auto *grid = qobject_cast<QGridLayout *>(layout);
    if (!layout->property(kSpacingProperty).isValid())
        layout->setProperty(kSpacingProperty, grid ? QSize(grid->horizontalSpacing(), grid->verticalSpacing())
                                                   : QSize(layout->spacing(), layout->spacing()));
    const QSize designed = layout->property(kSpacingProperty).toSize();
    const QVariant own = layout->property(kTouchSpacingProperty);
    QSize spacing = designed;
    if (touch)
        spacing = own.isValid() ? own.toSize() : designed.expandedTo(QSize(kTouchSpacing, kTouchSpacing));
    if (grid) {
        grid->setHorizontalSpacing(spacing.width());
        grid->setVerticalSpacing(spacing.height());
    } else {
        // A non-grid layout has only one spacing, so it takes the width, and the vertical value of
        // SetTouchSpacing has no effect on it.
        layout->setSpacing(spacing.width());
    }
    // Only layouts nested as items are reached here; ApplyTouchMode reaches the layouts that
    // widgets own through findChildren.
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *child = layout->itemAt(i)->layout())
            ForEachLayout(child, touch);
}

} // namespace

void SetTouchSpacing(QLayout *layout, int horizontal, int vertical)
{
    // A negative Vertical repeats Horizontal, so SetTouchSpacing(l, 2) stores 2 by 2. The value is
    // only stored here and takes effect at the next ApplyTouchMode with touch on.
    layout->setProperty(kTouchSpacingProperty, QSize(horizontal, vertical < 0 ? horizontal : vertical));
}

void ApplyTouchMode(QWidget *root, bool touch)
{
    ForEachLayout(root->layout(), touch);
    // findChildren searches recursively, so the own layout of every descendant widget is adjusted,
    // at any depth.
    for (QWidget *w : root->findChildren<QWidget *>())
        ForEachLayout(w->layout(), touch);
    // The root's sheet is stored once and the touch rules are appended after it, so they follow
    // the designed rules. A sheet set on the root after the first call is replaced by the stored
    // one at the next call.
    if (!root->property(kStyleProperty).isValid())
        root->setProperty(kStyleProperty, root->styleSheet());
    const QString designed = root->property(kStyleProperty).toString();
    root->setStyleSheet(touch ? designed + QLatin1Char('\n') + QLatin1String(kTouchStyle) : designed);
}

void ApplyRibbonMode(QWidget *ribbon, bool iconsOnly)
{
    for (QToolButton *b : ribbon->findChildren<QToolButton *>()) {
        if (!b->property(kButtonStyleProperty).isValid())
            b->setProperty(kButtonStyleProperty, int(b->toolButtonStyle()));
        const auto designed = Qt::ToolButtonStyle(b->property(kButtonStyleProperty).toInt());
        b->setToolButtonStyle(iconsOnly ? Qt::ToolButtonIconOnly : designed);
        // A tooltip filled in here stays when the button goes back to its designed style.
        if (iconsOnly && b->toolTip().isEmpty())
            b->setToolTip(b->text());
    }
}

Qt::ToolButtonStyle DesignedButtonStyle(const QToolButton *button)
{
    const QVariant designed = button->property(kButtonStyleProperty);
    // A button that has never been switched reports its current style.
    return designed.isValid() ? Qt::ToolButtonStyle(designed.toInt()) : button->toolButtonStyle();
}

void ApplyIconSizes(QWidget *root, int smallIcon, int largeIcon)
{
    for (QToolButton *b : root->findChildren<QToolButton *>()) {
        // With 16 and 32, a button designed with its text under the icon gets 32 by 32 even while
        // the ribbon shows icons only, and every other button gets 16 by 16.
        const int s = DesignedButtonStyle(b) == Qt::ToolButtonTextUnderIcon ? largeIcon : smallIcon;
        b->setIconSize(QSize(s, s));
    }
    for (QToolBar *t : root->findChildren<QToolBar *>())
        t->setIconSize(QSize(smallIcon, smallIcon));
}
