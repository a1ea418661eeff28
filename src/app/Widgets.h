#pragma once
// Small controls of the main window that the toolkit lacks as such.
#include <QDate>
#include <QLineEdit>
#include <QValidator>
#include <QWidget>

class QCalendarWidget;
class QFrame;

// A date field that may be empty: the text is a date as people type it (ParseDateText),
// shown in the locale's short format with a four-digit year once the field is left. A
// calendar drops down from its button. Text that names no date stays as typed, framed in
// red with the tooltip "Ungültiges Datum", until the user corrects it.
class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget *parent = nullptr);

    // The date shown; a null date when the field is empty or its text names no date.
    QDate date() const;
    void setDate(const QDate &date);
    // False when the field holds text that names no date.
    bool HasValidText() const;

    // Opens the calendar below the field (the drop-down button does the same).
    void ShowCalendar();
    QCalendarWidget *Calendar() const { return m_calendar; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Normalise();
    void ShowValidity();

    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    bool m_invalidShown = false;
};

// The editor of a combo box that keeps its text unselected when the focus comes by Tab,
// so the next key extends the text instead of replacing it.
class TKeepTextLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
};

// One panel of the status bar: a text painted in one line, shortened with "..." at the
// end or in the middle. Setting the text only schedules a repaint, so a run can report
// every folder and every hit without relayouting the status bar. The panel paints its own
// background, so a new text never shows over the old one, and it tells assistive
// technology its text (the accessible name is what the panel shows, its description the
// panel's role).
class TStatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit TStatusPanel(Qt::TextElideMode elide, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    // The width that shows the whole text, with the panel's margins.
    int TextWidth() const;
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

// Alt with a letter that is no access key reaches the focused field as a typed letter on
// X11 and Wayland; in this window it types nothing. Access keys and shortcuts are matched
// before the key press is delivered, so they are not affected. Lives as long as Window.
void SwallowUnboundAltLetters(QWidget *window);

// Qt names the application as the parent of a popup menu (the list's context menu among
// them) but leaves open menus out of the application's children, so assistive technology
// walking the tree from the application never reaches an open menu. Once installed, the
// application's accessible children are its windows and then the menus open at the moment.
// Install before anything asks for the application's accessible interface.
void ListOpenMenusAsApplicationChildren();
