/*
 * A button that paints its own label and opens a menu of dimming delays. Choosing an item writes
 * the number through the binding and then calls refresh(), which rebuilds the label from the bound
 * value. The size follows from the label, so refresh() also tells the layout.
 */
#include "ui/DimMinutesMenu.h"

#include "model/L.h"
#include "model/Settings.h"
#include "ui/MenuTitle.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

constexpr int menuHeight = 30;

} // namespace

DimMinutesMenu::DimMinutesMenu(Binding<int> minutes, QWidget* parent)
    : QAbstractButton(parent), m_minutes(std::move(minutes)), m_menu(new QMenu(this))
{
    setFont(UIType::body());
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ToolTip::set(this,
                 L(QStringLiteral("操作がないまま、この時間がたったらディスプレイを暗くします（触ると元に戻ります）")));
    for (const int choice : Settings::dimChoices) {
        QAction* item = m_menu->addAction(menuTitle(L(QStringLiteral("%@分"), QString::number(choice))));
        item->setData(choice);
        // choice is captured by value, since the loop variable is gone by the time the item is
        // chosen.
        connect(item, &QAction::triggered, this, [this, choice] {
            m_minutes.set(choice);
            refresh();
        });
    }
    connect(this, &QAbstractButton::clicked, this, &DimMinutesMenu::open);
    refresh();
}

void DimMinutesMenu::refresh()
{
    setText(L(QStringLiteral("%@分 ▾"), QString::number(m_minutes.get())));
    setAccessibleName(text());
    updateGeometry();
    update();
}

void DimMinutesMenu::open()
{
    // The button's lower left corner in screen coordinates, so the menu opens directly beneath it.
    // popup() returns at once; the choice arrives later through triggered.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

QSize DimMinutesMenu::sizeHint() const
{
    const qreal width = QFontMetricsF(font()).horizontalAdvance(text());
    return {static_cast<int>(std::ceil(width)), menuHeight};
}

void DimMinutesMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(Theme::ink().now(isDown() ? 0.75 : 1));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::accent().now(), 2));
        // A pen 2 wide reaches 1 to either side of its path, so the inset of 1 keeps the whole
        // ring inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Theme::radius - 1, Theme::radius - 1);
    }
}
