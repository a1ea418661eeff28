#include "app/Widgets.h"

#include "support/DateText.h"
#include "support/Globals.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

TDateEdit::TDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QString());
    QAction *drop = addAction(QIcon(QStringLiteral(":/icons/calendar.svg")), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("Kalender"));
    drop->setText(QStringLiteral("Kalender"));
    connect(drop, &QAction::triggered, this, &TDateEdit::ShowCalendar);
    for (QToolButton *b : findChildren<QToolButton *>())
        b->setAccessibleName(QStringLiteral("Kalender"));
    connect(this, &QLineEdit::editingFinished, this, &TDateEdit::Normalise);
    connect(this, &QLineEdit::textChanged, this, &TDateEdit::ShowValidity);
    // Wide enough for the widest date the locale writes, beside the calendar button, in any
    // font: the widest digit stands for every digit.
    const QFontMetrics fm = fontMetrics();
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = qMax(digit, fm.horizontalAdvance(QLatin1Char(c)));
    const QString sample = QLocale().toString(QDate(2000, 12, 30), ShortDateFormat());
    int textWidth = 0;
    for (const QChar c : sample)
        textWidth += c.isDigit() ? digit : fm.horizontalAdvance(c);
    // Frame and inner margins of the line edit, the button with its margins, and room for
    // the caret.
    setMinimumWidth(textWidth + fm.averageCharWidth() + 2 * 6 + 16 + 2 * 6);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setGridVisible(true);
    m_calendar->setAccessibleName(QStringLiteral("Kalender"));
    layout->addWidget(m_calendar);
    auto choose = [this](const QDate &d) {
        m_popup->hide();
        setDate(d);
        setFocus();
    };
    connect(m_calendar, &QCalendarWidget::clicked, this, choose);
    connect(m_calendar, &QCalendarWidget::activated, this, choose);
}

bool TDateEdit::HasValidText() const { return text().trimmed().isEmpty() || ParseDateText(text()).isValid(); }

QDate TDateEdit::date() const { return ParseDateText(text()); }

void TDateEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? QLocale().toString(date, ShortDateFormat()) : QString());
}

void TDateEdit::Normalise()
{
    // A date typed in any accepted form is shown in the one form the list uses; text that
    // names no date stays, so the user sees what was not understood and can mend it.
    const QDate d = date();
    if (d.isValid()) {
        const QString wanted = QLocale().toString(d, ShortDateFormat());
        if (wanted != text())
            setText(wanted);
    } else if (text() != text().trimmed() && text().trimmed().isEmpty()) {
        clear();
    }
}

void TDateEdit::ShowValidity()
{
    const bool valid = HasValidText();
    if (valid == !m_invalidShown)
        return;
    m_invalidShown = !valid;
    if (valid) {
        setStyleSheet(QString());
        setToolTip(QString());
        setAccessibleDescription(QString());
    } else {
        setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #d00000; }"));
        setToolTip(QStringLiteral("Ungültiges Datum"));
        setAccessibleDescription(QStringLiteral("Ungültiges Datum"));
    }
}

void TDateEdit::ShowCalendar()
{
    const QDate d = date();
    m_calendar->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus();
}

void TDateEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier) || event->key() == Qt::Key_F4) {
        ShowCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TKeepTextLineEdit::focusInEvent(QFocusEvent *event)
{
    // The line edit selects its whole text when the focus comes by Tab or a shortcut; the
    // same focus with another reason keeps the caret and the selection as they were.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
        QFocusEvent other(event->type(), Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&other);
        return;
    }
    QLineEdit::focusInEvent(event);
}

namespace {
// What assistive technology reads of a status panel: its text as name and value, its role
// (the accessible name given to the widget) as description.
class TStatusPanelAccessible : public QAccessibleWidget {
public:
    explicit TStatusPanelAccessible(TStatusPanel *panel) : QAccessibleWidget(panel, QAccessible::StatusBar) {}
    QString text(QAccessible::Text t) const override
    {
        const auto *panel = static_cast<const TStatusPanel *>(widget());
        switch (t) {
        case QAccessible::Name:
            return panel->text().isEmpty() ? panel->accessibleName() : panel->text();
        case QAccessible::Value:
            return panel->text();
        case QAccessible::Description:
            return panel->accessibleName();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface *StatusPanelAccessibleFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String("TStatusPanel"))
        if (auto *panel = qobject_cast<TStatusPanel *>(object))
            return new TStatusPanelAccessible(panel);
    return nullptr;
}

// The menus open at the moment, in the order of the top-level widgets.
QList<QWidget *> OpenMenus()
{
    QList<QWidget *> menus;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu *>(w) && w->isVisible())
            menus << w;
    return menus;
}

// The application as Qt presents it, with the open menus after its windows.
class TApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(OpenMenus().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QWidget *> menus = OpenMenus();
        const int menu = index - windows;
        return menu < menus.size() ? QAccessible::queryAccessibleInterface(menus[menu]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || !child)
            return index;
        const qsizetype menu = OpenMenus().indexOf(qobject_cast<QWidget *>(child->object()));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + int(menu);
    }
};

QAccessibleInterface *ApplicationAccessibleFactory(const QString &, QObject *object)
{
    return object && object == qApp ? new TApplicationAccessible : nullptr;
}
} // namespace

void ListOpenMenusAsApplicationChildren() { QAccessible::installFactory(ApplicationAccessibleFactory); }

namespace {
// The room left and right of a status panel's text.
constexpr int kPanelMargin = 3;
} // namespace

TStatusPanel::TStatusPanel(Qt::TextElideMode elide, QWidget *parent) : QWidget(parent), m_elide(elide)
{
    static const bool factoryInstalled = (QAccessible::installFactory(StatusPanelAccessibleFactory), true);
    (void)factoryInstalled;
    // The size hint does not follow the text, so a new text never relayouts the bar. (With
    // the hint ignored, the status bar's layout gave the panel no room and laid the next one
    // over it.)
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAutoFillBackground(true);
}

void TStatusPanel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
    // Only read when a screen reader listens: the event is dropped at once otherwise.
    if (QAccessible::isActive()) {
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
    }
}

int TStatusPanel::TextWidth() const { return fontMetrics().horizontalAdvance(m_text) + 2 * kPanelMargin + 1; }

QSize TStatusPanel::sizeHint() const { return QSize(100, fontMetrics().height() + 4); }

void TStatusPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect().adjusted(kPanelMargin, 0, -kPanelMargin, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_text, m_elide, r.width()));
}

QValidator::State TDigitsValidator::validate(QString &input, int &pos) const
{
    QString digits;
    digits.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
        else if (i < pos)
            --newPos;
    }
    input = digits;
    pos = newPos;
    return Acceptable;
}

namespace {
class TAltLetterGuard : public QObject {
public:
    TAltLetterGuard(QWidget *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
            static_cast<QWidget *>(watched)->window() != m_window)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Alt is AltGr on some keyboards, which types characters of its own.
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        const QString text = key->text();
        return !text.isEmpty() && text.at(0).isPrint();
    }

private:
    QWidget *m_window;
};
} // namespace

void SwallowUnboundAltLetters(QWidget *window) { qApp->installEventFilter(new TAltLetterGuard(window)); }
