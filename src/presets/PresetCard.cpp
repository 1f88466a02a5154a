/*
 * Paints one preset as a card and passes clicks and menu choices to the model. The card works on
 * its own copy of the preset, so a changed preset needs a new card. Widths flow one way: the badge
 * takes its room first, textWidth() gets what is left, and the name and summary are shortened to
 * that. The paint code and the public accessors go through the same helpers, so what they report
 * is what is drawn.
 */
#include "presets/PresetCard.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "presets/PresetShortcut.h"
#include "ui/MIcon.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal padding = 12;
constexpr qreal spacing = 10;
constexpr qreal glyphSize = 22;
constexpr qreal lineGap = 1;
constexpr int badgePixels = 11;
// Smaller than any real card: long texts are shortened instead of forcing a minimum width on the
// layout.
constexpr int narrowest = 10;

QFont badgeFont()
{
    return UIType::system(badgePixels);
}

} // namespace

PresetCard::PresetCard(AppModel& model, const UserPreset& preset, int index, QWidget* parent)
    : QAbstractButton(parent), m_model(model), m_preset(preset), m_index(index)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // setText would read "&" as a mnemonic; the accessible name carries the name instead.
    setAccessibleName(preset.displayName());
    // The index counts from 0 and the key shown from 1, so the card at index 0 names ⌥1.
    ToolTip::set(
        this,
        L(QStringLiteral("%@\nクリックするとすぐ始まります（⌥%@。キーはメニューバーの「プリセット」メニューが受ける）"),
          preset.spec.summary(), QString::number(index + 1)));
    connect(this, &QAbstractButton::clicked, this, &PresetCard::start);
}

std::optional<QString> PresetCard::badge() const
{
    // Cards without a shortcut label give no value; badgeWidth(), textWidth() and paintEvent()
    // then leave the badge out.
    return PresetShortcut::label(m_index);
}

QColor PresetCard::currentFill() const
{
    return m_hovering && isEnabled() ? Theme::hover().now() : Theme::surface().now();
}

qreal PresetCard::badgeWidth() const
{
    const std::optional<QString> text = badge();
    // Rounded up so that the badge's text fits the rectangle it is drawn in.
    return text ? std::ceil(QFontMetricsF(badgeFont()).horizontalAdvance(*text)) : 0;
}

qreal PresetCard::textLeft() const
{
    return padding + glyphSize + spacing;
}

qreal PresetCard::textWidth() const
{
    // The gap before the badge counts only when there is a badge, so a card without one gives that
    // room to the text.
    const qreal badgeRoom = badge() ? spacing + badgeWidth() : 0;
    // At width 300 with a badge 20 wide this is 300 - 44 - 30 - 12 = 214. On a card narrower than
    // its fixed parts the result would be negative, so it stops at 0.
    return std::max<qreal>(0, width() - textLeft() - badgeRoom - padding);
}

QString PresetCard::shownName() const
{
    return QFontMetricsF(UIType::bodyBold()).elidedText(m_preset.displayName(), Qt::ElideRight, textWidth());
}

QString PresetCard::shownSummary() const
{
    return QFontMetricsF(UIType::note()).elidedText(m_preset.spec.summary(), Qt::ElideRight, textWidth());
}

QMenu* PresetCard::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The card is the receiver of both connections, so Qt drops them when the card is destroyed
    // and a menu that outlives it does nothing.
    connect(menu->addAction(L(QStringLiteral("この内容で始める"))), &QAction::triggered, this, &PresetCard::start);
    connect(menu->addAction(L(QStringLiteral("編集…"))), &QAction::triggered, this, &PresetCard::edit);
    return menu;
}

void PresetCard::start()
{
    m_model.start(m_preset.spec);
}

void PresetCard::edit()
{
    m_model.openPresetEditor(m_preset.id);
}

QSize PresetCard::sizeHint() const
{
    // The width is a token value; the Expanding policy lets the layout widen the card, while the
    // height is fixed.
    return {narrowest, minimumHeight};
}

QSize PresetCard::minimumSizeHint() const
{
    return {narrowest, minimumHeight};
}

void PresetCard::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PresetCard::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// The card may go while its menu is open (a start rebuilds the screen), so the menu is the
// window's child and the card is only reached through its guarded connections.
void PresetCard::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu(window());
    // popup() returns at once, so the menu has to delete itself when it closes, or one would pile
    // up in the window for each right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void PresetCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the first drawing, so a disabled card fades as a whole.
    painter.setOpacity(isEnabled() ? 1 : 0.45);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
    painter.fillPath(shape, currentFill());

    const QRectF square(padding, (height() - glyphSize) / 2, glyphSize, glyphSize);
    MIcon::paint(painter, square, m_preset.icon, glyphSize, false, Theme::accent().now());

    const QFontMetricsF nameMetrics(UIType::bodyBold());
    const QFontMetricsF summaryMetrics(UIType::note());
    // Centres both lines as one block: with heights 17 and 14 on a card of 50, the top is (50 - 17
    // - 1 - 14) / 2 = 9.
    const qreal top = (height() - nameMetrics.height() - lineGap - summaryMetrics.height()) / 2;
    painter.setFont(UIType::bodyBold());
    painter.setPen(Theme::ink().now());
    painter.drawText(QRectF(textLeft(), top, textWidth(), nameMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName());
    painter.setFont(UIType::note());
    painter.setPen(Theme::sub().now());
    painter.drawText(QRectF(textLeft(), top + nameMetrics.height() + lineGap, textWidth(), summaryMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownSummary());

    if (const std::optional<QString> text = badge()) {
        painter.setFont(badgeFont());
        // The pen is still the summary's, so the badge has the same subdued colour. Its rectangle
        // ends at the right padding and spans the full height, which centres it on the card.
        painter.drawText(QRectF(width() - padding - badgeWidth(), 0, badgeWidth(), height()),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, *text);
    }

    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent().now(), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Theme::radius - 1, Theme::radius - 1);
    }
}
