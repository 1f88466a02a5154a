/*
 * Wraps items into rows and reports the height this takes. heightForWidth(), sizeHint() and
 * setGeometry() all run arrange() on the same hints and gap, so the height promised for a width
 * matches the rows placed in it. A row's indices count the shown items, not all the items held.
 */
#include "ui/FlowRow.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

FlowRow::FlowRow(QWidget* parent, int spacing) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowRow::~FlowRow()
{
    // The layout owns its items. takeAt() returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QList<FlowRow::Row> FlowRow::arrange(const QList<QSizeF>& sizes, std::optional<qreal> width, qreal spacing)
{
    QList<Row> rows;
    Row current;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF item = sizes.at(i);
        const qreal grown = current.indices.isEmpty() ? item.width() : current.width + spacing + item.width();
        // With widths 40, 50 and 30, spacing 6 and a limit of 100, the row grows to 40, then 96;
        // 132 would pass the limit, so the third item starts a new row. The check for an empty row
        // lets a too-wide first item in without leaving an empty row before it.
        if (width && grown > *width && !current.indices.isEmpty()) {
            rows << current;
            current = Row{{i}, item.width(), item.height()};
            continue;
        }
        current.indices << i;
        current.width = grown;
        current.height = std::max(current.height, item.height());
    }
    if (!current.indices.isEmpty())
        rows << current;
    return rows;
}

QSizeF FlowRow::size(const QList<Row>& rows, std::optional<qreal> width, qreal spacing)
{
    qreal widest = 0;
    qreal height = 0;
    for (const Row& row : rows) {
        widest = std::max(widest, row.width);
        height += row.height;
    }
    // Two rows of height 20 with spacing 6 give 46. Without the check, no rows would give a height
    // of -6.
    if (!rows.isEmpty())
        height += spacing * static_cast<qreal>(rows.size() - 1);
    return {width.value_or(widest), height};
}

void FlowRow::addItem(QLayoutItem* item)
{
    m_items << item;
    invalidate();
}

QLayoutItem* FlowRow::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

qreal FlowRow::gap() const
{
    // A negative spacing would make items overlap, so it counts as 0.
    return std::max(0, spacing());
}

QList<QLayoutItem*> FlowRow::shownItems() const
{
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            shown << item;
    }
    return shown;
}

QList<QSizeF> FlowRow::itemSizes() const
{
    QList<QSizeF> sizes;
    for (const QLayoutItem* item : shownItems())
        sizes << QSizeF(item->sizeHint());
    return sizes;
}

int FlowRow::heightForWidth(int width) const
{
    const QList<Row> rows = arrange(itemSizes(), width, gap());
    return static_cast<int>(std::ceil(size(rows, width, gap()).height()));
}

QSize FlowRow::sizeHint() const
{
    // Without a width nothing wraps, so the ideal size is that of one single row.
    const QSizeF ideal = size(arrange(itemSizes(), std::nullopt, gap()), std::nullopt, gap());
    return {static_cast<int>(std::ceil(ideal.width())), static_cast<int>(std::ceil(ideal.height()))};
}

QSize FlowRow::minimumSize() const
{
    // Narrower than its items is allowed: they wrap, and a too-wide one overflows.
    return {0, 0};
}

void FlowRow::setGeometry(const QRect& rect)
{
    // The base class stores the rectangle that geometry() returns later.
    QLayout::setGeometry(rect);
    const QList<QLayoutItem*> items = shownItems();
    // Both lists come from shownItems(), so one index fits both; indexing m_items instead would go
    // wrong after a hidden item.
    const QList<QSizeF> sizes = itemSizes();
    qreal y = rect.top();
    for (const Row& row : arrange(sizes, rect.width(), gap())) {
        qreal x = rect.left();
        for (const int index : row.indices) {
            const QSizeF item = sizes.at(index);
            items.at(index)->setGeometry(QRect(QPoint(qRound(x), qRound(y)), item.toSize()));
            x += item.width() + gap();
        }
        y += row.height + gap();
    }
}
