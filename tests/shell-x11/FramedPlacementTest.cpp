// The windows whose place is kept, launch after launch, under a window manager that draws a title
// bar and borders around them: each opens with its frame where the user left it.
#include "fake-desktop/FakeDesktop.h"
#include "shell/WindowHarness.h"

#include "platform/UserDefaults.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"
#include "shell/WindowPlacement.h"
#include "support/TestEnv.h"
#include "update/UpdateChecker.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// Within a pixel: the window manager may round a border.
bool near(QPoint a, QPoint b)
{
    return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1;
}

class FramedPlacementTest : public WindowHarness {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WindowHarness::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        makeModel();
    }

    // One launch of the main window, as the application makes, places and shows it.
    std::unique_ptr<MainWindow> launchMain()
    {
        MainWindow::Options options(screens(m_notifier));
        options.hooks.quit = [] {};
        auto window = std::make_unique<MainWindow>(model(), options);
        m_menu = std::make_unique<MainMenu>(model(), MainMenu::Hooks{});
        window->setMenuBar(m_menu->menuBar());
        window->placement().restore();
        window->showWindow();
        EXPECT_TRUE(framed(*window));
        return window;
    }

    std::unique_ptr<SettingsWindowHost> launchSettings()
    {
        auto host = std::make_unique<SettingsWindowHost>(
            model(), SettingsWindow::Options{{m_login, m_push, m_notifier, m_checker, m_apps}, std::nullopt});
        host->showSettings();
        EXPECT_TRUE(framed(*host->window()));
        return host;
    }

    // On the screen, with the window manager's frame around it.
    static bool framed(QWidget& window)
    {
        return QTest::qWaitForWindowExposed(&window) &&
               TestEnv::waitUntil([&] { return window.frameGeometry().top() < window.geometry().top(); });
    }

    // Where the user drags the frame to.
    static bool dragTo(QWidget& window, QPoint frameOrigin)
    {
        window.move(frameOrigin);
        return TestEnv::waitUntil([&] { return window.frameGeometry().topLeft() == frameOrigin; });
    }

    // The frame once the window manager has put it where `expected` holds, else where it stayed.
    static QRect frameWhere(QWidget& window, const std::function<bool(const QRect&)>& expected)
    {
        TestEnv::waitUntil([&] { return expected(window.frameGeometry()); }, 3000);
        return window.frameGeometry();
    }

    static QRect room() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    static QString storedMain()
    {
        const QString layout = WindowPlacement::layoutKey(WindowPlacement::applicationScreens());
        return UserDefaults::open()->value(QStringLiteral("windowPositions/") + layout).toString();
    }

    std::unique_ptr<MainMenu> m_menu;
    LoginItem m_login;
    PushSender m_push;
    UpdateChecker m_checker;
};

TEST_F(FramedPlacementTest, TheMainWindowOpensWhereItWasLeftLaunchAfterLaunch)
{
    const QPoint left(200, 60);
    {
        const std::unique_ptr<MainWindow> first = launchMain();
        ASSERT_TRUE(dragTo(*first, left));
        EXPECT_EQ(storedMain(), QStringLiteral("200,60"));
    }
    for (int launch = 2; launch <= 5; ++launch) {
        SCOPED_TRACE(launch);
        const std::unique_ptr<MainWindow> window = launchMain();
        const QPoint frame = frameWhere(*window, [&](const QRect& f) { return near(f.topLeft(), left); }).topLeft();
        EXPECT_TRUE(near(frame, left)) << frame.x() << "," << frame.y();
        EXPECT_TRUE(room().contains(window->frameGeometry())) << "title bar and borders on the screen";
        window->placement().save();
        EXPECT_EQ(storedMain(), QStringLiteral("%1,%2").arg(frame.x()).arg(frame.y()));
    }
}

// A place kept at an edge of the screen: once framed, the whole frame is on the screen, the title
// bar with it, though no move follows the framing.
TEST_F(FramedPlacementTest, AMainWindowKeptAtAnEdgeOpensWithItsWholeFrameOnTheScreen)
{
    const std::unique_ptr<MainWindow> probe = launchMain();
    const QSize content = probe->size();
    const QRect r = room();
    const struct {
        const char* edge;
        QPoint kept;
    } cases[] = {
        {"top", QPoint(200, r.top())},
        {"top-left corner", r.topLeft()},
        {"bottom: the content fits, the frame does not", QPoint(200, r.bottom() + 1 - content.height())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        const QString layout = WindowPlacement::layoutKey(WindowPlacement::applicationScreens());
        UserDefaults::open()->setValue(QStringLiteral("windowPositions/") + layout,
                                       QStringLiteral("%1,%2").arg(c.kept.x()).arg(c.kept.y()));
        const std::unique_ptr<MainWindow> window = launchMain();
        const QRect frame = frameWhere(*window, [&](const QRect& f) { return r.contains(f) && f.x() == c.kept.x(); });
        EXPECT_TRUE(r.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                       << frame.height();
        EXPECT_EQ(frame.x(), c.kept.x());
    }
}

TEST_F(FramedPlacementTest, TheSettingsWindowOpensWhereItWasLeftLaunchAfterLaunch)
{
    const QPoint left(240, 100);
    {
        const std::unique_ptr<SettingsWindowHost> first = launchSettings();
        ASSERT_TRUE(dragTo(*first->window(), left));
        EXPECT_EQ(UserDefaults::frame(QString::fromLatin1(UserDefaults::Frame::settings))->topLeft(), left);
    }
    for (int launch = 2; launch <= 4; ++launch) {
        SCOPED_TRACE(launch);
        const std::unique_ptr<SettingsWindowHost> host = launchSettings();
        const QPoint frame =
            frameWhere(*host->window(), [&](const QRect& f) { return near(f.topLeft(), left); }).topLeft();
        EXPECT_TRUE(near(frame, left)) << frame.x() << "," << frame.y();
        EXPECT_TRUE(near(UserDefaults::frame(QString::fromLatin1(UserDefaults::Frame::settings))->topLeft(), left));
    }
}

} // namespace
