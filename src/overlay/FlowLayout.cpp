/*
 * Arranges layout items in left-aligned rows at their size hints, wrapping when the next item
 * would pass the right edge. measure and place are static, so the arithmetic works on plain size
 * lists; the QLayout overrides collect the items' size hints on every call and feed them in.
 * heightForWidth and sizeHint use measure, setGeometry uses place, and both share the same
 * wrapping rule. The layout owns its items until takeAt hands one back.
 */
#include "FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

FlowLayout::FlowLayout(qreal hSpacing, qreal vSpacing, QWidget *parent)
    : QLayout(parent)
    , m_hSpacing(hSpacing)
    , m_vSpacing(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Deletes the items it still holds; items removed with takeAt belong to the caller.
    qDeleteAll(m_items);
}

QSizeF FlowLayout::measure(
    std::optional<qreal> proposedWidth, const QList<QSizeF> &items, qreal hSpacing, qreal vSpacing)
{
    const qreal available = proposedWidth.value_or(unbounded);
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    for (const QSizeF &item : items) {
        // x carries the spacing after the previous item. With width 100, spacing 10 and items 40
        // wide, the second item ends at 90 and fits, the third would end at 140 and wraps. The x >
        // 0 test keeps the first item of a row in place however wide it is.
        if (x > 0 && x + item.width() > available) {
            y += rowHeight + vSpacing;
            x = 0;
            rowHeight = 0;
        }
        x += item.width() + hSpacing;
        rowHeight = std::max(rowHeight, item.height());
    }
    // The width returned is the proposed one, infinity when none was given; only the height
    // reflects the items.
    return {available, y + rowHeight};
}

QList<QPointF> FlowLayout::place(const QRectF &bounds, const QList<QSizeF> &items, qreal hSpacing, qreal vSpacing)
{
    QList<QPointF> positions;
    positions.reserve(items.size());
    qreal x = bounds.left();
    qreal y = bounds.top();
    qreal rowHeight = 0;
    qsizetype rowStart = 0;

    // Positions are written only once a row is complete, because centring each item vertically
    // needs the row's final height.
    const auto finishRow = [&](qsizetype rowEnd) {
        qreal left = bounds.left();
        for (qsizetype index = rowStart; index < rowEnd; ++index) {
            positions.append({left, y + (rowHeight - items.at(index).height()) / 2});
            left += items.at(index).width() + hSpacing;
        }
        rowStart = rowEnd;
    };

    for (qsizetype index = 0; index < items.size(); ++index) {
        const QSizeF &item = items.at(index);
        // Same rule as measure: the first item of a row never wraps, so a too-wide item sits alone
        // and overflows the right edge.
        if (x + item.width() > bounds.right() && x > bounds.left()) {
            finishRow(index);
            y += rowHeight + vSpacing;
            x = bounds.left();
            rowHeight = 0;
        }
        x += item.width() + hSpacing;
        rowHeight = std::max(rowHeight, item.height());
    }
    // Flushes the last row; with no items nothing is appended.
    finishRow(items.size());
    return positions;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// An out-of-range index returns null as QLayout expects, without invalidating.
QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // The items keep their ideal sizes, so the layout asks for no extra space in either direction.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // Rounds up so a fractional row height never cuts off a pixel.
    return static_cast<int>(std::ceil(measure(qreal(width), idealSizes(), m_hSpacing, m_vSpacing).height()));
}

QSize FlowLayout::sizeHint() const
{
    // Without a proposed width every item goes into one row.
    const QList<QSizeF> sizes = idealSizes();
    qreal width = 0;
    for (const QSizeF &size : sizes)
        width += size.width() + m_hSpacing;
    // Removes the spacing counted after the last item, so three items 40 wide with spacing 10 need
    // 140.
    if (!sizes.isEmpty())
        width -= m_hSpacing;
    // With no width bound nothing wraps, so the height is the tallest item's height.
    const QSizeF needed = measure(std::nullopt, sizes, m_hSpacing, m_vSpacing);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(needed.height()))};
}

QSize FlowLayout::minimumSize() const
{
    // Zero minimum lets the layout be squeezed to any width; heightForWidth supplies the height
    // that width then needs.
    return {0, 0};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<QSizeF> sizes = idealSizes();
    const QList<QPointF> positions = place(QRectF(rect), sizes, m_hSpacing, m_vSpacing);
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        const QPointF &position = positions.at(index);
        const QSizeF &size = sizes.at(index);
        // Each item gets its size hint, not a size derived from the rect; positions are rounded to
        // whole pixels.
        m_items.at(index)->setGeometry(QRect(QPoint(qRound(position.x()), qRound(position.y())), size.toSize()));
    }
}

QList<QSizeF> FlowLayout::idealSizes() const
{
    QList<QSizeF> sizes;
    sizes.reserve(m_items.size());
    for (QLayoutItem *item : m_items)
        sizes.append(QSizeF(item->sizeHint()));
    return sizes;
}
