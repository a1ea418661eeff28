#pragma once
// A label that looks and behaves like a hyperlink: underlined and in the theme's link colour
// at rest, red under the mouse, in the theme's highlight colour while the button is held,
// purple while it is the active link; each colour made readable on the window's background.
#include <QColor>
#include <QLabel>

class TUrlLbl : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool ActiveLbl READ ActiveLbl WRITE SetActiveLbl)
    Q_PROPERTY(QColor FontColorActiveLbl READ FontColorActiveLbl WRITE SetFontColorActiveLbl)
    Q_PROPERTY(QColor FontColorMouseDown READ FontColorMouseDown WRITE SetFontColorMouseDown)
    Q_PROPERTY(QColor FontColorMouseMove READ FontColorMouseMove WRITE SetFontColorMouseMove)
public:
    explicit TUrlLbl(QWidget *parent = nullptr);
    explicit TUrlLbl(const QString &text, QWidget *parent = nullptr);

    bool ActiveLbl() const { return FActiveLbl; }
    void SetActiveLbl(bool value);
    QColor FontColorActiveLbl() const { return FFontColorActiveLbl; }
    void SetFontColorActiveLbl(const QColor &value);
    QColor FontColorMouseDown() const { return FFontColorMouseDown; }
    void SetFontColorMouseDown(const QColor &value);
    QColor FontColorMouseMove() const { return FFontColorMouseMove; }
    void SetFontColorMouseMove(const QColor &value);

    // The colour the text is drawn in now, and the resting one taken at creation.
    QColor FontColor() const;
    QColor OldColor() const { return FOldColor; }

signals:
    // A press and release of the left button on the label (or Space/Enter with focus).
    void Clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A label shows no focus of its own: the link draws the focus frame around its text.
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void SetFontColor(const QColor &color);

    bool FActiveLbl = false;
    QColor FFontColorActiveLbl;
    QColor FFontColorMouseDown;
    QColor FFontColorMouseMove;
    QColor FOldColor;
    bool FMouseEnter = false;
    bool FPressed = false;
};
