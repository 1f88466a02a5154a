/*
 * Builds the labelled lines of readings and keeps each reading at exactly the size it asks for. A
 * new value, or a layout request from a child label, ends in holdSize, which changes the fixed
 * size only when the size hint differs from it. A line keeps its items in a layout and a list, and
 * joins its title and their texts into one accessible name.
 */
#include "views/InfoLayout.h"

#include "ui/MIcon.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QEvent>
#include <QHBoxLayout>

InfoItem::InfoItem(std::optional<QString> name, const QString& value, std::optional<ColorPair> color, QWidget* parent)
    : QWidget(parent), m_value(new TextLabel(value, UIType::note(), color.value_or(Theme::ink()))),
      m_color(color.value_or(Theme::ink()))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (name) {
        m_name = new TextLabel(*name, UIType::note(), Theme::sub());
        row->addWidget(m_name, 0, Qt::AlignVCenter);
    }
    row->addWidget(m_value, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    holdSize();
}

void InfoItem::setValue(const QString& value, const ColorPair& color)
{
    m_color = color;
    m_value->setText(value);
    m_value->setColor(color);
    // Also while hidden: a hidden item is laid out on showing, without a request.
    holdSize();
}

// A child's new size hint (another font, say) reaches the item as a request for its own layout.
bool InfoItem::event(QEvent* event)
{
    const bool done = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        holdSize();
    return done;
}

// Only a new size asks the line and the window for a layout.
void InfoItem::holdSize()
{
    // The hint comes from the row layout: the labels' widths plus 4 pixels between them, so a name
    // of 30 and a value of 50 give 84.
    const QSize hint = sizeHint();
    if (minimumSize() != hint || maximumSize() != hint)
        setFixedSize(hint);
}

QString InfoItem::value() const
{
    return m_value->text();
}

QString InfoItem::text() const
{
    return m_name ? m_name->text() + QLatin1Char(' ') + value() : value();
}

QWidget* makeInfoLabel(const QString& icon, const QString& title, MIcon** iconOut, TextLabel** titleOut)
{
    auto* label = new QWidget;
    auto* iconView = new MIcon(icon, 16, false);
    iconView->setColor(Theme::sub());
    auto* titleView = new TextLabel(title, UIType::note(), Theme::sub());
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(iconView, 0, Qt::AlignVCenter);
    row->addWidget(titleView, 0, Qt::AlignVCenter);
    row->addStretch();
    label->setMinimumHeight(InfoLayout::lineHeight);
    if (iconOut)
        *iconOut = iconView;
    if (titleOut)
        *titleOut = titleView;
    return label;
}

// makeInfoLabel fills m_icon and m_title while m_label is being initialised. They are declared
// before m_label, so an initialiser added to them would run first and not wipe the pointers.
InfoLine::InfoLine(const QString& icon, const QString& title, QWidget* parent)
    : QWidget(parent), m_label(makeInfoLabel(icon, title, &m_icon, &m_title)), m_content(new QHBoxLayout)
{
    m_label->setFixedWidth(InfoLayout::labelWidth);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(16);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addLayout(m_content);
    row->addStretch();
    setMinimumHeight(InfoLayout::lineHeight);
    updateAccessibleName();
}

void InfoLine::addItem(InfoItem* item)
{
    // The layout makes the item a child of this line. m_items only points to it, so an item must
    // not be deleted while the line is in use.
    m_items << item;
    m_content->addWidget(item, 0, Qt::AlignVCenter);
    updateAccessibleName();
}

void InfoLine::setIcon(const QString& icon)
{
    m_icon->setName(icon);
}

void InfoLine::updateAccessibleName()
{
    QStringList parts{m_title->text()};
    for (const InfoItem* item : m_items) {
        // isHidden looks at the item's own state, so items still count while the window is not yet
        // open, where isVisible would leave them out. InfoItem::setValue does not come here, so a
        // caller that changes a value or hides an item has to call this method afterwards.
        if (!item->isHidden())
            parts << item->text();
    }
    setAccessibleName(parts.join(QLatin1Char(' ')));
}
