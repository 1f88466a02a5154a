#pragma once

#include "platform/AppBundle.h"
#include "ui/AppearanceState.h"
#include "ui/MaterialSymbols.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

// Renders widgets off screen. With TAVREL_SHOTS_DIR set, every grab is also kept there as a PNG,
// so that a person can look at what the tests saw.
namespace WidgetShots {

inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Shows the widget at its size hint (or the given width), lays it out and grabs it.
inline QImage grab(QWidget* widget, const QString& name, int width = 0)
{
    widget->ensurePolished();
    if (width > 0) {
        const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
        widget->resize(width, std::max(height, 1));
    } else if (widget->size() != widget->sizeHint() && !widget->testAttribute(Qt::WA_Resized)) {
        widget->adjustSize();
    }
    widget->show();
    settle();
    const QImage image = widget->grab().toImage();
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return image;
}

} // namespace WidgetShots

// Tests of views: the build's icon font registered and a known appearance.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MaterialSymbols::registerFont();
        AppearanceState::shared().setAppearance(Appearance::light);
    }
};
