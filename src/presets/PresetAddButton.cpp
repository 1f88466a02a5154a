#include "presets/PresetAddButton.h"

#include "model/L.h"
#include "presets/DashedOutline.h"
#include "ui/ActionKind.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal spacing = 8;
constexpr int glyphSize = 20;
constexpr qreal detailOpacity = 0.8;
constexpr int narrowest = 10;

} // namespace

PresetAddButton::PresetAddButton(QWidget* parent)
    : QAbstractButton(parent), m_title(L(QStringLiteral("プリセットを作る"))),
      m_detail(L(QStringLiteral("よく使う組み合わせを、クリックするだけで始められます")))
{
    setFont(UIType::body());
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_title);
    ToolTip::set(this, L(QStringLiteral("設定のウインドウのプリセットのタブを開きます")));
}

QList<LabelPart> PresetAddButton::parts() const
{
    return {LabelPart::iconPart(QStringLiteral("add_circle"), glyphSize), LabelPart::textPart(m_title),
            LabelPart::textPart(m_detail, UIType::note(), std::nullopt, detailOpacity)};
}

QRectF PresetAddButton::labelRect() const
{
    const QList<LabelPart> row = parts();
    const qreal w = LabelRow::width(row, spacing, font());
    const qreal h = LabelRow::height(row, font());
    return {std::max<qreal>(0, (width() - w) / 2), (height() - h) / 2, w, h};
}

QSize PresetAddButton::sizeHint() const
{
    const QList<LabelPart> row = parts();
    return {static_cast<int>(std::ceil(LabelRow::width(row, spacing, font()))),
            std::max(minimumHeight, static_cast<int>(std::ceil(LabelRow::height(row, font()))))};
}

QSize PresetAddButton::minimumSizeHint() const
{
    return {narrowest, sizeHint().height()};
}

void PresetAddButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(actionOpacity(isEnabled(), isDown()));
    painter.save();
    painter.setClipRect(rect());
    LabelRow::paint(painter, labelRect(), parts(), spacing, font(), Theme::sub().now());
    painter.restore();
    DashedOutline::paint(painter, QRectF(rect()));
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent().now(), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Theme::radius - 1, Theme::radius - 1);
    }
}
