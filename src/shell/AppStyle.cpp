/*
 * Both overrides handle one case themselves and pass the others to QProxyStyle. Overflow-button
 * icons come from MaskIcon, tinted with the palette's button text. For a scroll bar the base style
 * draws the arrows first, then the track and thumb are painted in shades that mixed() derives from
 * the Window and WindowText colours.
 */
#include "shell/AppStyle.h"

#include "shell/MaskIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>
#include <QWidget>

namespace {

QColor mixed(const QColor& from, const QColor& to, qreal share)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

constexpr qreal trackShare = 0.06;
constexpr qreal thumbShare = 0.38;
constexpr qreal activeThumbShare = 0.55;
constexpr qreal thumbInset = 2;

} // namespace

QIcon AppStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    const bool overflow = which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton;
    if (!overflow)
        return QProxyStyle::standardIcon(which, option, widget);
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    const QString name = which == SP_ToolBarHorizontalExtensionButton ? QStringLiteral("keyboard_double_arrow_right")
                                                                      : QStringLiteral("keyboard_double_arrow_down");
    const std::optional<QIcon> icon = MaskIcon::glyph(name, palette.color(QPalette::ButtonText));
    // Without a glyph the button still gets the style's own arrow.
    return icon ? *icon : QProxyStyle::standardIcon(which, option, widget);
}

QColor AppStyle::trackColor(const QColor& ground, const QColor& ink)
{
    return mixed(ground, ink, trackShare);
}

QColor AppStyle::thumbColor(const QColor& ground, const QColor& ink, bool active)
{
    return mixed(ground, ink, active ? activeThumbShare : thumbShare);
}

// The style's arrows, then the track and the thumb over what it drew there.
void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The option is const, so the mask goes on a copy; unmasked, the base style would draw its own
    // track and thumb too.
    QStyleOptionSlider arrows(*bar);
    arrows.subControls = bar->subControls & (SC_ScrollBarAddLine | SC_ScrollBarSubLine);
    QProxyStyle::drawComplexControl(control, &arrows, painter, widget);

    const QColor ground = bar->palette.color(QPalette::Window);
    const QColor ink = bar->palette.color(QPalette::WindowText);
    const QRect groove = subControlRect(control, bar, SC_ScrollBarGroove, widget);
    // Keeps the antialiasing hint set below from leaking into the caller's later painting.
    painter->save();
    painter->fillRect(groove, trackColor(ground, ink));
    const QRect slider = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    if (bar->maximum > bar->minimum && !slider.isEmpty()) {
        // The slider itself must be the active part, so hovering over an arrow leaves the thumb at
        // its normal shade.
        const bool active =
            bar->activeSubControls & SC_ScrollBarSlider && bar->state & (State_MouseOver | State_Sunken);
        const QRectF thumb = QRectF(slider).adjusted(thumbInset, thumbInset, -thumbInset, -thumbInset);
        // Half the shorter side rounds the ends fully: a 12 by 40 slider is inset to 8 by 36,
        // radius 4.
        const qreal radius = std::min(thumb.width(), thumb.height()) / 2;
        QPainterPath shape;
        shape.addRoundedRect(thumb, radius, radius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(shape, thumbColor(ground, ink, active));
    }
    painter->restore();
}
