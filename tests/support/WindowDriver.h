#pragma once
// Drives a window as a user would, finding its controls and actions by their object names,
// so a test does not depend on which part of the window holds a control.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

class TWindowDriver {
public:
    explicit TWindowDriver(QWidget *window) : m_window(window) {}

    // The widget of that object name and type; the test fails at once when there is none.
    template <class T = QWidget>
    T *Find(const char *name) const
    {
        T *w = m_window->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("TWindowDriver: no %s named \"%s\"", T::staticMetaObject.className(), name);
        return w;
    }
    // The window's action of that object name.
    QAction *Action(const char *name) const
    {
        for (QAction *a : m_window->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        qFatal("TWindowDriver: no action named \"%s\"", name);
        return nullptr;
    }
    // Shows the window and waits until it is on the screen, as a user sees it before acting;
    // false when it never got there.
    bool Show() const
    {
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window);
    }
    QComboBox *Combo(const char *name) const { return Find<QComboBox>(name); }
    QLineEdit *Edit(const char *name) const { return Find<QLineEdit>(name); }
    QAbstractButton *Button(const char *name) const { return Find<QAbstractButton>(name); }
    bool Enabled(const char *name) const
    {
        for (QAction *a : m_window->actions())
            if (a->objectName() == QLatin1String(name))
                return a->isEnabled();
        return Find<QWidget>(name)->isEnabled();
    }

    // Triggers the action as its button or key would.
    void Trigger(const char *action) const { Action(action)->trigger(); }
    // A left click in the middle of the widget.
    void Click(const char *name) const { QTest::mouseClick(Find<QWidget>(name), Qt::LeftButton); }
    // Puts the focus into the field and types the text as keys.
    void Type(const char *name, const QString &text) const
    {
        QWidget *w = Find<QWidget>(name);
        w->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w, text);
    }
    // Puts the focus into the control and presses the key there, as a user does.
    void Press(const char *name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QWidget *w = Find<QWidget>(name);
        w->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w, key, modifiers);
    }
    // Sets the text of an editable combo box or a line edit directly, as a paste would.
    void SetText(const char *name, const QString &text) const
    {
        QWidget *w = Find<QWidget>(name);
        if (auto *c = qobject_cast<QComboBox *>(w))
            c->setEditText(text);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(text);
        else
            qFatal("TWindowDriver: \"%s\" takes no text", name);
    }
    void SetChecked(const char *name, bool on) const { Button(name)->setChecked(on); }
    bool Checked(const char *name) const { return Button(name)->isChecked(); }

private:
    QWidget *m_window;
};
