/*
 * Makes a QLabel act as a link that can be used with the mouse and the keyboard; its text colour
 * lives in the palette's WindowText role and is switched on hover, press, release and active
 * state. FOldColor, the resting colour, is taken once in the constructor; leaving, releasing and
 * clearing the active state return to it, and the active colour wins over hover and release while
 * FActiveLbl is set. Clicked fires on a left press and release inside the label, or on Space,
 * Return or Enter.
 */
#include "settings/ui/UrlLabel.h"
#include "support/ui/ThemeColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

TUrlLbl::TUrlLbl(QWidget *parent) : TUrlLbl(QString(), parent) {}

TUrlLbl::TUrlLbl(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus); // reachable by keyboard like any link
    // Plain text keeps the label from interpreting its text as rich text.
    setTextFormat(Qt::PlainText);
    // The link colours come from the theme, each readable on the window's background: the
    // classic pure blue and red are unreadable on a dark theme.
    const TThemeInks inks = ThemeInks(palette());
    FFontColorActiveLbl = inks.linkActive;
    FFontColorMouseMove = inks.linkHover;
    FFontColorMouseDown = ReadableOn(palette().color(QPalette::Highlight), palette().color(QPalette::Window));
    SetFontColor(inks.link);
    // The resting colour is the one given at creation; a later font of the form keeps it.
    FOldColor = FontColor();
}

QColor TUrlLbl::FontColor() const { return palette().color(QPalette::WindowText); }

// FontColor reads the same palette role back, so it returns whatever was set here last.
void TUrlLbl::SetFontColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    update();
}

void TUrlLbl::SetActiveLbl(bool value)
{
    FActiveLbl = value;
    // Clearing the active state returns to the resting colour even while the mouse is over the
    // label; the hover colour comes back only at the next enter or release.
    SetFontColor(value ? FFontColorActiveLbl : FOldColor);
}

void TUrlLbl::SetFontColorActiveLbl(const QColor &value)
{
    if (value != FFontColorActiveLbl) {
        FFontColorActiveLbl = value;
        // A new active colour is applied at once only while the label is active.
        if (FActiveLbl)
            SetFontColor(value);
        update();
    }
}

void TUrlLbl::SetFontColorMouseDown(const QColor &value)
{
    if (value != FFontColorMouseDown) {
        FFontColorMouseDown = value;
        update();
    }
}

void TUrlLbl::SetFontColorMouseMove(const QColor &value)
{
    if (value != FFontColorMouseMove) {
        FFontColorMouseMove = value;
        update();
    }
}

void TUrlLbl::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    FMouseEnter = true;
    SetFontColor(FActiveLbl ? FFontColorActiveLbl : FFontColorMouseMove);
}

void TUrlLbl::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    FMouseEnter = false;
    SetFontColor(FActiveLbl ? FFontColorActiveLbl : FOldColor);
}

void TUrlLbl::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        FPressed = true;
    // Any button shows the press colour, but only a left press arms a click.
    SetFontColor(FFontColorMouseDown);
}

void TUrlLbl::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // The click belongs to a press and release of the left button on the label.
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        FPressed = false;
    // The mouse still inside gives the hover colour, otherwise the resting one; the active colour
    // then overrides both.
    SetFontColor(FMouseEnter ? FFontColorMouseMove : FOldColor);
    if (FActiveLbl)
        SetFontColor(FFontColorActiveLbl);
    if (click)
        emit Clicked();
}

void TUrlLbl::keyPressEvent(QKeyEvent *event)
{
    // These keys click without being passed on; any other key goes to QLabel.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit Clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TUrlLbl::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // The frame appears only with focus; the focus handlers call update so it is drawn or removed
    // at once.
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void TUrlLbl::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    update();
}

void TUrlLbl::focusOutEvent(QFocusEvent *event)
{
    QLabel::focusOutEvent(event);
    update();
}
