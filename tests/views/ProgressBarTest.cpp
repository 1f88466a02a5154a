#include "views/ProgressBar.h"
#include "ui/Theme.h"
#include "ui/WidgetShots.h"

#include <QPaintEvent>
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
