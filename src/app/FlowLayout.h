#pragma once
// A layout that sets its items side by side and wraps them into the next row when the width
// runs out, as words wrap in a paragraph: the search panel's switches and limits take as
// many rows as the window's width needs, and the panel never asks for more width than its
// widest item.
#include <QLayout>
#include <QList>

class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 12, int verticalSpacing = 4);
    ~TFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override; // false; see the source
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    // The spacing between the items of a row (touch mode widens it); rows keep theirs.
    int spacing() const override { return m_hSpacing; }
    void setSpacing(int spacing) override;
    void AddWidget(QWidget *widget) { addWidget(widget); }
    // A group of controls that stays together in one row.
    void AddLayout(QLayout *layout);

private:
    // Places the items in rect (or only measures, when apply is false); returns the height used.
    int DoLayout(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
};
