// The scroll bars as painted under the application's style, in both appearances: the thumb stands
// out from its track and from the window around it, also in a window with a ground of its own.
#include "menus/StandardReleaseNotesView.h"
#include "shell/AppStyle.h"
#include "ui/AppearanceState.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

struct Case {
    const char* name;
    Appearance appearance;
    // The scroll area painted, with more content than it shows.
    std::function<std::unique_ptr<QScrollArea>()> make;
};

// GoogleTest finds this overload by its name and prints the case's name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

std::unique_ptr<QScrollArea> releaseNotes()
{
    // A heading and 40 items are far more than the 300 pixels of height given later, so the bar
    // has something to scroll.
    QList<StandardMenus::NoteLine> lines{StandardMenus::NoteLine::heading(QStringLiteral("1.22"))};
    for (int i = 0; i < 40; ++i)
        lines << StandardMenus::NoteLine::item(QStringLiteral("変わったこと %1").arg(i));
    return std::make_unique<StandardReleaseNotesView>(StandardMenus::Palette{}, lines);
}

std::unique_ptr<QScrollArea> plainArea()
{
    auto area = std::make_unique<QScrollArea>();
    // The area takes ownership of the label. Its 2000 pixels guarantee an overflow whatever the
    // font.
    auto* tall = new QLabel(QStringLiteral("長い中身"));
    tall->setMinimumHeight(2000);
    area->setWidget(tall);
    return area;
}

// The table holds functions, not finished areas, because it is initialised before a QApplication
// exists and widgets cannot be made without one.
const Case cases[] = {
    {"releaseNotesLight", Appearance::light, releaseNotes},
    {"releaseNotesDark", Appearance::dark, releaseNotes},
    {"plainLight", Appearance::light, plainArea},
    {"plainDark", Appearance::dark, plainArea},
};

// The largest difference in one channel, 0 to 255.
int distance(QColor a, QColor b)
{
    // For example (200, 200, 200) against (200, 150, 190) differs by 0, 50 and 10, which gives 50.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class ScrollBarLookTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        // The application takes ownership of the style. Style and appearance are both set before
        // the test makes its area.
        QApplication::setStyle(new AppStyle);
        AppearanceState::shared().setAppearance(GetParam().appearance);
    }
    // The appearance is shared by the whole process and would otherwise carry over into later
    // tests.
    void TearDown() override { AppearanceState::shared().setAppearance(Appearance::light); }
};

} // namespace

TEST_P(ScrollBarLookTest, TheThumbStandsOutFromItsTrackAndTheWindow)
{
    const std::unique_ptr<QScrollArea> area = GetParam().make();
    area->resize(400, 300);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The area is never shown, so it is polished by hand before being painted into the image.
    area->ensurePolished();
    QImage shot(area->size(), QImage::Format_RGB32);
    area->render(&shot);
    const QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), bar->minimum());
    const QPoint origin = bar->mapTo(area.get(), QPoint());
    // QScrollBar's own initStyleOption() is protected, so the option is filled here. It must match
    // the bar's real state, or the rectangles computed below would miss what was painted.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    option.subControls = QStyle::SC_All;
    // The style answers in the bar's coordinates; adding the origin turns them into those of the
    // image.
    const QRect thumb =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).translated(origin);
    const QRect groove =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar).translated(origin);
    ASSERT_FALSE(thumb.isEmpty());
    // The track is sampled 4 pixels above the groove's end. A gap of more than 10 below the thumb
    // keeps that sample off the thumb.
    ASSERT_GT(groove.bottom(), thumb.bottom() + 10) << "the track shows below the thumb";

    const QColor thumbColour = shot.pixelColor(thumb.center());
    const QColor trackColour = shot.pixelColor(QPoint(groove.center().x(), groove.bottom() - 4));
    // Close to the left edge at half height, away from the bar.
    const QColor windowColour = shot.pixelColor(QPoint(4, area->height() / 2));
    EXPECT_GE(distance(thumbColour, trackColour), 48)
        << thumbColour.name().toStdString() << " on " << trackColour.name().toStdString();
    EXPECT_GE(distance(thumbColour, windowColour), 48)
        << thumbColour.name().toStdString() << " in " << windowColour.name().toStdString();
    // The thumb is the darker in the light appearance and the lighter in the dark one, as text is.
    const bool light = GetParam().appearance == Appearance::light;
    EXPECT_EQ(thumbColour.lightness() < trackColour.lightness(), light);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(Areas, ScrollBarLookTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });
