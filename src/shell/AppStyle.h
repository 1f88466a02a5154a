#pragma once

#include <QProxyStyle>

// The desktop's widget style, with two changes. The menu bar's overflow button draws its arrow from
// the icon font, like every other icon of the application: the style's own arrow is an image file,
// and loading it makes Qt load and try every image format plugin it has, at every start. And a
// scroll bar's thumb is drawn in a mix of the text and the ground colours on a faint track, so that
// it stands out in either appearance: the style takes the thumb from the button colour, which is
// the ground's in the light appearance, and its track then reads as the thumb.
class AppStyle : public QProxyStyle {
public:
    AppStyle() = default;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The colours of a scroll bar over `ground` with text in `ink`.
    static QColor trackColor(const QColor& ground, const QColor& ink);
    static QColor thumbColor(const QColor& ground, const QColor& ink, bool active);
};
