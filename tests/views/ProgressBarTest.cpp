#include "views/ProgressBar.h"
#include "ui/Theme.h"
#include "ui/WidgetShots.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace {

class ProgressBarTest : public WidgetTest {};

// Gathers what a widget is asked to paint.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget* target) { target->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion region;
};

QImage onScreen(QWidget& widget)
{
    return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The bar drawn whole from its outlines: the ground, the track, the fill, whose end is drawn at
// steps of 1/64 pixel.
QImage drawnBar(QSize size, qreal exactFill, const QColor& color)
{
    const qreal fill = std::round(exactFill * 64) / 64;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Theme::surface().now());
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal ry = size.height() / 2.0;
    const auto bar = [&](qreal right, const QColor& in) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, right, size.height()), std::min(ry, right / 2), ry);
        painter.fillPath(path, in);
    };
    bar(size.width(), Theme::hover().now());
    if (fill > 0)
        bar(fill, color);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// A 30-minute run seen second by second down to empty: each step repaints only the few columns the
// fill crossed, and the screen then holds what painting the whole bar gives.
TEST_F(ProgressBarTest, AStepRepaintsOnlyTheCrossedColumnsAndLooksLikeAWholeRepaint)
{
    constexpr int total = 1800;
    ProgressBar bar(1, Theme::run());
    bar.setGround(Theme::surface());
    bar.resize(487, ProgressBar::barHeight);
    bar.show();
    WidgetShots::settle();
    PaintedArea painted(&bar);
    int steps = 0;
    for (int s = 1; s <= total; s += s < 1700 ? 7 : 1) {
        SCOPED_TRACE(s);
        const qreal before = bar.fillWidth();
        painted.region = QRegion();
        bar.set(double(total - s) / total, Theme::run());
        WidgetShots::settle();
        if (painted.region.isEmpty())
            continue;
        ++steps;
        if (bar.fillWidth() >= bar.height()) {
            EXPECT_LE(painted.region.boundingRect().width(), std::ceil(before - bar.fillWidth()) + bar.height());
        }
        ASSERT_EQ(onScreen(bar), bar.grab().toImage().convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_GT(steps, 300);
    EXPECT_EQ(bar.fillWidth(), 0);

    // A new colour paints the whole fill.
    painted.region = QRegion();
    bar.set(0.5, Theme::pause());
    WidgetShots::settle();
    EXPECT_EQ(painted.region.boundingRect(), bar.rect());
    EXPECT_EQ(onScreen(bar), bar.grab().toImage().convertToFormat(QImage::Format_ARGB32));
}

// The repainted columns follow the bar's size, its colour and the appearance: at each step the
// screen holds what drawing the whole bar from its outlines gives.
TEST_F(ProgressBarTest, RepaintsFollowSizeColourAndAppearance)
{
    ProgressBar bar(1, Theme::run());
    bar.setGround(Theme::surface());
    bar.resize(301, ProgressBar::barHeight);
    bar.show();
    WidgetShots::settle();
    const auto check = [&bar](const ColorPair& color) {
        SCOPED_TRACE(bar.fillWidth());
        ASSERT_EQ(onScreen(bar), drawnBar(bar.size(), bar.fillWidth(), color.now()));
    };
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        AppearanceState::shared().setAppearance(appearance);
        bar.update();
        for (const double value : {0.0, 0.004, 0.011, 0.02, 0.3, 0.30123, 0.5, 0.997, 1.0}) {
            bar.set(value, Theme::run());
            WidgetShots::settle();
            check(Theme::run());
        }
        // Every step within a pixel; a step within a quarter pixel is not repainted by itself.
        for (int step = 0; step <= 130; ++step) {
            bar.set((150 + step / 64.0) / bar.width(), Theme::run());
            bar.update();
            WidgetShots::settle();
            check(Theme::run());
        }
        bar.set(0.42, Theme::pause());
        WidgetShots::settle();
        check(Theme::pause());
        bar.resize(bar.width() + 37, bar.height());
        WidgetShots::settle();
        check(Theme::pause());
        bar.set(0.4137, Theme::run());
        WidgetShots::settle();
        check(Theme::run());
    }
    AppearanceState::shared().setAppearance(Appearance::light);
}

// Rendered by a painter onto an image, the bar gives the same pixels as the window holds, also near
// its ends.
TEST_F(ProgressBarTest, APainterOntoAnImagePaintsWhatTheWindowHolds)
{
    ProgressBar bar(1, Theme::run());
    bar.setGround(Theme::surface());
    bar.resize(301, ProgressBar::barHeight);
    bar.show();
    for (const double value : {0.0, 0.004, 0.02, 0.3, 0.30123, 0.5, 0.997, 1.0}) {
        SCOPED_TRACE(value);
        bar.set(value, Theme::run());
        bar.update();
        WidgetShots::settle();
        QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        bar.render(&painter);
        painter.end();
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32), onScreen(bar));
    }
}
