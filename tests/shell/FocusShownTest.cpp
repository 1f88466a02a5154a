/*
 * Walks Tab through the program's windows and compares pictures of each stop taken with and
 * without the focus. unseenStops makes the walk and returns the faults as text, so an empty string
 * is a pass; focusShows judges each pair of pictures. The windows have to be shown and become
 * active, because there is no focus widget otherwise. Each test runs once in the light and once in
 * the dark look.
 */
#include "WindowHarness.h"

#include "menus/StandardMenus.h"
#include "selftest/SelfTestState.h"
#include "selftest/SelfTestWindow.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"
#include "ui/AppearanceState.h"
#include "ui/Theme.h"
#include "ui/WidgetShots.h"
#include "update/UpdateChecker.h"
#include "updatewindow/UpdateModel.h"
#include "updatewindow/UpdateWindow.h"
#include "updatewindow/UpdateWindowFrame.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>

namespace {

// Walking Tab over a window: every control it stops at must look different while it has the focus.
class FocusShownTest : public WindowHarness, public ::testing::WithParamInterface<Appearance> {
protected:
    void SetUp() override
    {
        WindowHarness::SetUp();
        // The look is shared by the process and set before a test builds its windows; focusShows
        // later compares against the ground colour of the same look.
        AppearanceState::shared().setAppearance(GetParam());
    }
    void TearDown() override
    {
        m_host.reset();
        m_window.reset();
        WindowHarness::TearDown();
    }

    MainWindow& makeWindow()
    {
        MainWindow::Options options(screens(m_notifier));
        // Answered here, so the window does not depend on the desktop having a tray, and a quit
        // does nothing.
        options.hooks.trayAvailable = [] { return true; };
        options.hooks.quit = [] {};
        m_window = std::make_unique<MainWindow>(model(), options);
        m_window->showWindow();
        return *m_window;
    }
    SettingsWindow& showSettings(SettingsTab tab)
    {
        // An existing host is kept, so a second call reuses it; a test that wants a fresh window
        // resets m_host first.
        if (!m_host) {
            SettingsWindow::Options options{{m_login, m_push, m_notifier, m_checker, m_apps}, false};
            m_host = std::make_unique<SettingsWindowHost>(model(), options);
        }
        model().setSettingsTab(tab);
        m_host->showSettings();
        return *m_host->window();
    }
    void addPresets()
    {
        UserPreset preset;
        preset.name = QStringLiteral("会議");
        preset.icon = QStringLiteral("coffee");
        preset.spec.durationKey = QStringLiteral("1");
        model().setPresets({preset}, nullptr, QString());
    }

    // Names a stop for the failure message by its class, then its accessible name and its text in
    // quotes, leaving out the empty ones.
    static QString describe(const QWidget* widget)
    {
        QString text = QString::fromLatin1(widget->metaObject()->className());
        if (!widget->accessibleName().isEmpty())
            text += QStringLiteral(" \"") + widget->accessibleName() + QLatin1Char('"');
        // A widget without a "text" property gives an invalid QVariant, which does not convert and
        // is skipped.
        const QVariant label = widget->property("text");
        if (label.canConvert<QString>() && !label.toString().isEmpty())
            text += QStringLiteral(" \"") + label.toString() + QLatin1Char('"');
        return text;
    }

    // The part of the window around the control, with a ring's room.
    static QRect areaAround(QWidget& window, QWidget* control)
    {
        // A 20 by 20 control at (10, 10) gives a 30 by 30 area from (5, 5). At the window's corner
        // (0, 0) the part outside is cut off, leaving 25 by 25 from (0, 0).
        const QRect area = QRect(control->mapTo(&window, QPoint(0, 0)), control->size()).adjusted(-5, -5, 5, 5);
        return area.intersected(window.rect());
    }
    static QImage grabbed(QWidget& window, const QRect& area)
    {
        WidgetShots::settle();
        return window.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    }
    static int contrast(QRgb a, QRgb b)
    {
        // The largest difference in one channel counts, not the sum: (200, 200, 200) against (200,
        // 150, 200) gives 50, which is over the limit of 48 in focusShows.
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    }

    // Whether the focus shows: enough pixels change visibly (a 2-pixel ring around a small box). A change in the
    // ground's colour at the control's own edge does not count, since it only makes the control look a little smaller.
    static bool focusShows(const QImage& focused, const QImage& unfocused, const QRect& control, const QRect& area)
    {
        constexpr int visible = 48;
        const QRgb ground = Theme::ground().now().rgb();
        // What lies in the control but outside this rectangle is its outermost band, 2 pixels
        // wide.
        const QRect inner = control.adjusted(2, 2, -2, -2);
        int seen = 0;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                const QRgb now = focused.pixel(x, y);
                if (contrast(now, unfocused.pixel(x, y)) < visible)
                    continue;
                // Picture coordinates start at the area's corner, while the control is given in
                // window coordinates.
                const QPoint at = area.topLeft() + QPoint(x, y);
                const bool edge = control.contains(at) && !inner.contains(at);
                if (edge && contrast(now, ground) < visible)
                    continue;
                ++seen;
            }
        }
        // A ring 2 pixels wide just inside a 10 by 10 box has 100 - 36 = 64 pixels and is enough;
        // inside a 9 by 9 box it has 81 - 25 = 56 and is not.
        return seen >= 60;
    }

    // Walks Tab from the window's first control until the focus comes round, and names every stop
    // whose look does not change with the focus; fewer than `least` stops count as a fault too.
    static std::string unseenStops(QWidget& window, int least)
    {
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return "the window never became active";
        QStringList unseen;
        QList<QWidget*> stops;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
        // The walk normally ends at a stop already seen; the bound ends it in a window that keeps
        // offering new ones.
        for (int i = 0; i < 200; ++i) {
            QWidget* stop = QApplication::focusWidget();
            // No focus at all, or focus on the window itself, also ends the walk, since there is
            // no control to compare.
            if (!stop || stop == &window || stops.contains(stop))
                break;
            stops << stop;
            const QRect area = areaAround(window, stop);
            const QImage focused = grabbed(window, area);
            // The focused picture is already taken; the second one shows the same area, so only
            // the loss of the focus should differ.
            stop->clearFocus();
            const QRect control(stop->mapTo(&window, QPoint(0, 0)), stop->size());
            if (!focusShows(focused, grabbed(window, area), control, area))
                unseen << describe(stop);
            // Given back as the window gives it back on activation, which the rule allows.
            stop->setFocus(Qt::ActiveWindowFocusReason);
            // Tab moves on from the stop, which is why it needed the focus back first.
            QTest::keyClick(stop, Qt::Key_Tab);
        }
        // Without this a walk that ended at once would report no faults and pass without having
        // compared anything.
        if (stops.size() < least)
            unseen << QStringLiteral("only %1 stops").arg(stops.size());
        return unseen.join(QStringLiteral("; ")).toStdString();
    }

    LoginItem m_login;
    PushSender m_push;
    UpdateChecker m_checker;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<SettingsWindowHost> m_host;
};

// Becomes the end of the test's name, where googletest allows only letters, digits and
// underscores.
std::string appearanceName(const ::testing::TestParamInfo<Appearance>& info)
{
    return info.param == Appearance::dark ? "Dark" : "Light";
}

} // namespace

TEST_P(FocusShownTest, EveryStopOfTheMainWindowsScreensShowsTheFocus)
{
    makeModel();
    addPresets();
    MainWindow& window = makeWindow();
    EXPECT_EQ(unseenStops(window, 20), std::string()) << "setup";

    model().setChoice(QStringLiteral("1"));
    model().start();
    // Stops here if the run did not start, since the next walk would otherwise go over the setup
    // screen again.
    ASSERT_EQ(model().phase(), Phase::running);
    EXPECT_EQ(unseenStops(window, 2), std::string()) << "running";

    model().finish(FinishReason::user);
    EXPECT_EQ(unseenStops(window, 2), std::string()) << "finished";
}

TEST_P(FocusShownTest, EveryStopOfTheSettingsTabsShowsTheFocus)
{
    makeModel();
    addPresets();
    for (const SettingsTab tab : {SettingsTab::general, SettingsTab::presets, SettingsTab::notify}) {
        // Each tab gets a window of its own here; the next test covers the reused one.
        m_host.reset();
        SettingsWindow& window = showSettings(tab);
        EXPECT_EQ(unseenStops(window, 3), std::string()) << "tab " << int(tab);
    }
}

TEST_P(FocusShownTest, TheSelectedTabShowsTheFocusInASettingsWindowReusedForAnotherTab)
{
    makeModel();
    addPresets();
    // Only opens the window. The loop begins with a different tab and comes back to this one last,
    // so each pass changes the tab.
    showSettings(SettingsTab::general);
    // Opened again on another tab while it is open and active, as Ctrl+, the gear and 編集… do, with
    // Tab typed straight after.
    for (const SettingsTab tab : {SettingsTab::presets, SettingsTab::notify, SettingsTab::general}) {
        SettingsWindow& window = showSettings(tab);
        EXPECT_EQ(unseenStops(window, 3), std::string()) << "tab " << int(tab);
    }
}

// The windows whose only view keeps the focus for its own keys (scrolling, a page's links).
TEST_P(FocusShownTest, EveryStopOfTheScrollingWindowsShowsTheFocus)
{
    makeModel();
    SelfTestState results(1);
    // i % 5 is 0 for 0, 5, 10, 15, 20 and 25, so six of the thirty rows are added with false.
    for (int i = 0; i < 30; ++i)
        results.add(i % 5 != 0, QStringLiteral("項目 %1").arg(i), QStringLiteral("詳細"));
    const QString page = home() + QStringLiteral("/page.html");
    writeFile(page, "<h1>ヘルプ</h1><p>リンクのないページ</p>");
    struct Window {
        const char* name;
        std::function<QWidget*()> open;
        int least;
    };
    const Window windows[] = {
        {"update window",
         []() -> QWidget* {
             auto* model = new UpdateModel(UpdateServices::withSystemDefaults({}), QStringLiteral("OV Tavrel"),
                                           QStringLiteral("1.22"), {}, std::nullopt, UpdateModel::Phase());
             return UpdateWindow::makeWindow(model);
         },
         1},
        {"self-test results", [&results] { return SelfTestWindow::open(results); }, 1},
        {"release notes", [] { return StandardMenus::makeReleaseNotesWindow({}); }, 1},
        {"help window", [&page] { return StandardMenus::makeHelpWindow(QUrl::fromLocalFile(page), {}); }, 1},
    };
    for (const Window& each : windows) {
        // Deleted at the end of each pass, so the next window is walked without this one open.
        const std::unique_ptr<QWidget> window(each.open());
        window->show();
        EXPECT_EQ(unseenStops(*window, each.least), std::string()) << each.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, FocusShownTest, ::testing::Values(Appearance::light, Appearance::dark),
                         appearanceName);
