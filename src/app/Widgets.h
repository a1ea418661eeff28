#pragma once
// Small controls of the main window that the toolkit lacks as such.
#include <QDate>
#include <QLineEdit>
#include <QValidator>
#include <QWidget>

class QCalendarWidget;
class QFrame;

// A date field that may be empty: the text is a date in the locale's short format (four-
// digit year) or nothing. A calendar drops down from its button. Text that is not a date
// is put back to the last valid state when the field is left.
class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget *parent = nullptr);

    // The date shown; a null date when the field is empty.
    QDate date() const;
    void setDate(const QDate &date);

    // Opens the calendar below the field (the drop-down button does the same).
    void ShowCalendar();
    QCalendarWidget *Calendar() const { return m_calendar; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QDate Parse(const QString &text, bool *ok) const;
    void Normalise();

    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QDate m_lastValid;
};

// One panel of the status bar: a text painted in one line, shortened with "..." at the
// end or in the middle. Setting the text only schedules a repaint, so a run can report
// every folder and every hit without relayouting the status bar.
class TStatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit TStatusPanel(Qt::TextElideMode elide, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Qt::TextElideMode m_elide;
};

// Keeps a field to digits: whatever reaches it (a paste, a drop, a program step) is
// cleaned of every other character.
class TDigitsValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};
