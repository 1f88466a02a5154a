#include "shell/AppStyle.h"

#include "shell/MaskIcon.h"

#include <QApplication>
#include <QWidget>

QIcon AppStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    const bool overflow = which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton;
    if (!overflow)
        return QProxyStyle::standardIcon(which, option, widget);
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    const QString name = which == SP_ToolBarHorizontalExtensionButton ? QStringLiteral("keyboard_double_arrow_right")
                                                                      : QStringLiteral("keyboard_double_arrow_down");
    const std::optional<QIcon> icon = MaskIcon::glyph(name, palette.color(QPalette::ButtonText));
    return icon ? *icon : QProxyStyle::standardIcon(which, option, widget);
}
