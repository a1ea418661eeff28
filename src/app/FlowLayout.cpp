/*
 * Places items side by side and wraps them into a new row when the width runs out. DoLayout is the
 * one routine behind both measuring (heightForWidth, apply false) and placing (setGeometry, apply
 * true), so a measured height matches the height that is laid out. sizeHint reports every item in
 * one row and minimumSize only the widest item. The layout owns its items and deletes them in its
 * destructor.
 */
#include "app/FlowLayout.h"

#include <QWidget>

TFlowLayout::TFlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing)
{
    // With no margins, only the caller's spacing separates this layout from its surroundings.
    setContentsMargins(0, 0, 0, 0);
}

TFlowLayout::~TFlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

int TFlowLayout::count() const { return int(m_items.size()); }

// QList::value gives null for an index out of range, as QLayout expects of itemAt.
QLayoutItem *TFlowLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem *TFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations TFlowLayout::expandingDirections() const { return {}; }

// The height a width needs is known (heightForWidth), but not announced: a scroll area takes
// a content with height-for-width at its preferred height. The search panel sets its
// minimum height from heightForWidth instead.
bool TFlowLayout::hasHeightForWidth() const { return false; }

int TFlowLayout::heightForWidth(int width) const { return DoLayout(QRect(0, 0, width, 0), false); }

void TFlowLayout::setSpacing(int spacing)
{
    m_hSpacing = spacing;
    invalidate();
}

// The group enters the list as a single item, so its controls are never split across rows.
void TFlowLayout::AddLayout(QLayout *layout)
{
    addChildLayout(layout);
    addItem(layout);
}

QSize TFlowLayout::minimumSize() const
{
    // The widest item alone in a row; the height comes from heightForWidth.
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint().boundedTo(item->maximumSize())));
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const
{
    // Every item in one row.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // An example: hints 50, 60 and 70 wide with spacing 12 give 50+12+60+12+70 = 204.
        width += hint.width() + (shown++ > 0 ? m_hSpacing : 0);
        height = qMax(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    DoLayout(rect, true);
}

int TFlowLayout::DoLayout(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Rows are gathered first, so that each is centred on its own height.
    struct TRow {
        QList<QLayoutItem *> items;
        int height = 0;
    };
    // Starts with one empty row so the first item has a row to join. A row left empty, when
    // nothing is visible, is skipped below.
    QList<TRow> rows(1);
    int x = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
        const int step = rows.last().items.isEmpty() ? hint.width() : m_hSpacing + hint.width();
        // An example in a 150-wide area with spacing 12: item 50 gives x=50, item 60 gives
        // 50+72=122 ≤ 150 and stays, item 70 gives 122+82=204 > 150 and starts a row with x=70. An
        // item wider than the area is still placed into an empty row, so it gets a row to itself.
        if (!rows.last().items.isEmpty() && x + step > area.width()) {
            rows.append(TRow());
            x = hint.width();
        } else {
            x += step;
        }
        rows.last().items.append(item);
        rows.last().height = qMax(rows.last().height, hint.height());
    }
    int y = area.y();
    int used = 0;
    for (const TRow &row : rows) {
        if (row.items.isEmpty())
            continue;
        // The vertical spacing goes only between rows, never above the first row.
        if (used > 0)
            y += m_vSpacing;
        if (apply) {
            int left = area.x();
            for (QLayoutItem *item : row.items) {
                const QSize hint = item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
                // An item wider than the whole row gets the row.
                const int width = qMin(hint.width(), area.width());
                // Centres the item in its row: a row 30 high and an item 20 high give an offset of
                // 5.
                item->setGeometry(QRect(left, y + (row.height - hint.height()) / 2, width, hint.height()));
                left += width + m_hSpacing;
            }
        }
        y += row.height;
        used = y - area.y();
    }
    const QMargins m = contentsMargins();
    // With no visible items, used stays 0 and only the margins are returned.
    return used + m.top() + m.bottom();
}
