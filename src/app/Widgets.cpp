#include "app/Widgets.h"

#include "support/Globals.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QIcon>
#include <QVBoxLayout>

TDateEdit::TDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QString());
    QAction *drop = addAction(QIcon(QStringLiteral(":/icons/calendar.svg")), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("Kalender"));
    connect(drop, &QAction::triggered, this, &TDateEdit::ShowCalendar);
    connect(this, &QLineEdit::editingFinished, this, &TDateEdit::Normalise);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        bool ok = false;
        const QDate d = Parse(text, &ok);
        if (ok)
            m_lastValid = d;
    });

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setGridVisible(true);
    layout->addWidget(m_calendar);
    auto choose = [this](const QDate &d) {
        m_popup->hide();
        setDate(d);
        setFocus();
    };
    connect(m_calendar, &QCalendarWidget::clicked, this, choose);
    connect(m_calendar, &QCalendarWidget::activated, this, choose);
}

QDate TDateEdit::Parse(const QString &text, bool *ok) const
{
    const QString t = text.trimmed();
    *ok = true;
    if (t.isEmpty())
        return QDate();
    const QLocale locale;
    QDate d = locale.toDate(t, ShortDateFormat());
    if (!d.isValid()) {
        // Typed without leading zeros ("1.2.2021").
        QString loose = ShortDateFormat();
        loose.replace(QLatin1String("dd"), QLatin1String("d")).replace(QLatin1String("MM"), QLatin1String("M"));
        d = locale.toDate(t, loose);
    }
    *ok = d.isValid();
    return d;
}

QDate TDateEdit::date() const
{
    bool ok = false;
    const QDate d = Parse(text(), &ok);
    return ok ? d : m_lastValid;
}

void TDateEdit::setDate(const QDate &date)
{
    m_lastValid = date.isValid() ? date : QDate();
    setText(date.isValid() ? QLocale().toString(date, ShortDateFormat()) : QString());
}

void TDateEdit::Normalise()
{
    bool ok = false;
    const QDate d = Parse(text(), &ok);
    const QDate shown = ok ? d : m_lastValid;
    const QString wanted = shown.isValid() ? QLocale().toString(shown, ShortDateFormat()) : QString();
    if (wanted != text())
        setText(wanted);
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

TStatusPanel::TStatusPanel(Qt::TextElideMode elide, QWidget *parent) : QWidget(parent), m_elide(elide)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TStatusPanel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QSize TStatusPanel::sizeHint() const { return QSize(100, fontMetrics().height() + 4); }

void TStatusPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect().adjusted(3, 0, -3, 0);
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
