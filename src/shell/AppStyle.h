#pragma once

#include <QProxyStyle>

// The desktop's widget style, with one change: the menu bar's overflow button draws its arrow from
// the icon font, like every other icon of the application. The style's own arrow is an image file,
// and loading it makes Qt load and try every image format plugin it has, at every start.
class AppStyle : public QProxyStyle {
public:
    AppStyle() = default;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
