/*
 * Drives a real main window over a test model and checks which screen it shows, where it opens and
 * what closing it does. A test stores its close action and makes the model first, then the window,
 * whose hooks feed counters and flags in the fixture instead of reaching a tray or ending the
 * application. Phase changes are made on the model alone, and the window's content has to follow
 * by itself. The window learns its screens from a fixture member read at each query, so a test can
 * swap the monitor under a living window.
 */
#include "WindowHarness.h"

#include "model/AppInfo.h"
#include "model/ConfigStore.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"
#include "ui/Layout.h"
#include "ui/QuietFocusWindow.h"
#include "ui/WidgetShots.h"
#include "views/FinishedView.h"
#include "views/RunningView.h"
#include "views/SetupView.h"

#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>

namespace {

// The second rectangle is the free room: a strip of 25 pixels at the top is taken, which leaves
// 1080 - 25 = 1055 rows.
const PlacementScreen wide{QRect(0, 0, 1920, 1080), QRect(0, 25, 1920, 1055)};
const PlacementScreen small{QRect(0, 0, 1024, 768), QRect(0, 25, 1024, 743)};

class RootViewTest : public WindowHarness {
protected:
    // The window was built on the model and its hooks point into this fixture, so it has to go
    // before the base class clears up.
    void TearDown() override
    {
        m_window.reset();
        WindowHarness::TearDown();
    }

    // The order matters: the action must be in the store by the time the model is made, as nothing
    // here hands it to the model directly.
    AppModel& makeModelClosingBy(CloseAction action)
    {
        Settings settings;
        settings.closeAction = action;
        ConfigStore::save(settings);
        return makeModel();
    }
    // Needs a model made beforehand. During the first call m_window is still null while the
    // constructor runs, so the status hook, which dereferences it, may only fire afterwards.
    MainWindow& makeWindow()
    {
        MainWindow::Options options(screens(m_notifier));
        // Visibility is sampled inside the hook because the order cannot be seen later: once
        // close() has returned, the window is already hidden.
        options.hooks.updateStatusItem = [this] {
            ++m_statusUpdates;
            m_visibleAtStatusUpdate = m_window->isVisible();
        };
        options.hooks.trayAvailable = [this] { return m_trayAvailable; };
        options.hooks.quit = [this] { ++m_quits; };
        options.screens = [this] { return QList<PlacementScreen>{m_screen}; };
        m_window = std::make_unique<MainWindow>(model(), options);
        return *m_window;
    }
    // The assertion ends only this helper. The calling test goes on even when the run did not
    // start.
    void startRun()
    {
        model().setChoice(QStringLiteral("1"));
        model().start();
        ASSERT_EQ(model().phase(), Phase::running);
    }

    std::unique_ptr<MainWindow> m_window;
    PlacementScreen m_screen = wide;
    // Set by the one test that makes several windows over a single model; makeModelClosingBy()
    // leaves it alone.
    bool m_hasModel = false;
    bool m_trayAvailable = true;
    int m_statusUpdates = 0;
    bool m_visibleAtStatusUpdate = false;
    int m_quits = 0;
};

// False also for a null root, which is what a window closed to the tray reports.
template <typename Screen> bool shows(const RootView* root)
{
    return root && qobject_cast<Screen*>(root->screen()) != nullptr;
}

} // namespace

TEST_F(RootViewTest, ScreenFollowsThePhaseInsideTheSameWindow)
{
    makeModelClosingBy(CloseAction::menubar);
    MainWindow& window = makeWindow();
    RootView* root = window.rootView();
    ASSERT_TRUE(shows<SetupView>(root));
    EXPECT_EQ(root->width(), Layout::windowWidth);
    // A weak pointer, which turns null when the screen is destroyed and so shows whether it was
    // really released.
    QPointer<QWidget> setup = root->screen();

    startRun();
    EXPECT_EQ(window.rootView(), root);
    EXPECT_TRUE(shows<RunningView>(root));
    EXPECT_EQ(root->screen()->width(), Layout::windowWidth);
    flushDeletes();
    EXPECT_TRUE(setup.isNull()) << "the setup screen is released once it is left";

    model().finish(FinishReason::user);
    EXPECT_TRUE(shows<FinishedView>(root));
    model().backToSetup();
    EXPECT_TRUE(shows<SetupView>(root));
    EXPECT_EQ(root->shownPhase(), Phase::setup);
}

// A short screen's limit reaches the setup screen, also one made after it was set.
TEST_F(RootViewTest, TheHeightLimitReachesEverySetupScreen)
{
    makeModel();
    MainWindow& window = makeWindow();
    RootView* root = window.rootView();
    // A limit above the normal window height is cut down to it, so 2000 becomes
    // Layout::windowHeight, while 420 lies below and is kept as given.
    root->setHeightLimit(2000);
    EXPECT_EQ(root->heightLimit(), Layout::windowHeight);
    root->setHeightLimit(420);
    auto* setup = qobject_cast<SetupView*>(root->screen());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->heightLimit(), 420);
    EXPECT_LE(setup->sizeHint().height(), 420);

    // The trip through all phases drops the first setup screen. The one found afterwards is new
    // and can have the 420 only from the root view.
    startRun();
    model().finish(FinishReason::user);
    model().backToSetup();
    setup = qobject_cast<SetupView*>(root->screen());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->heightLimit(), 420);
}

TEST_F(RootViewTest, WindowIsTitledAndTakesItsContentsSize)
{
    makeModel();
    MainWindow& window = makeWindow();
    auto* bar = new QMenuBar;
    bar->addMenu(QStringLiteral("M"));
    window.setMenuBar(bar);
    window.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(window.windowTitle(), AppInfo::name());
    EXPECT_TRUE(QuietFocus::isInstalled(&window));
    EXPECT_EQ(window.width(), Layout::windowWidth);
    EXPECT_EQ(bar->parentWidget(), &window);
    EXPECT_GE(window.height(), window.rootView()->height() + bar->height());
    EXPECT_NE(window.undoStack(), nullptr);
    // Never taller than 640 nor than the screen's free room, title bar and menu included.
    EXPECT_LE(window.rootView()->height(), Layout::windowHeight);
    // This measures against the platform's actual screen, not the one the fixture reports to the
    // window.
    EXPECT_LE(window.frameGeometry().height(), window.screen()->availableGeometry().height());
}

TEST_F(RootViewTest, CloseWithQuitAsksToQuitAndKeepsTheWindow)
{
    makeModelClosingBy(CloseAction::quit);
    MainWindow& window = makeWindow();
    window.showWindow();
    startRun();

    // The close is refused and the hook merely counts, so the window is still there to look at. No
    // status update shows that the tray path was not taken.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(m_quits, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_NE(window.rootView(), nullptr);
    EXPECT_EQ(m_statusUpdates, 0);
}

TEST_F(RootViewTest, CloseToTrayReleasesTheContentAndShowsItAgainWhereItWas)
{
    makeModelClosingBy(CloseAction::menubar);
    MainWindow& window = makeWindow();
    window.showWindow();
    window.move(300, 200);
    // A move may take effect only after the window system has answered. Closing earlier could
    // record the old corner as the one to return to.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window.frameGeometry().topLeft() == QPoint(300, 200); }));
    QPointer<RootView> root = window.rootView();

    // close() returns false although the window disappears: the event is refused and the window
    // hides itself instead.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(m_statusUpdates, 1);
    EXPECT_TRUE(m_visibleAtStatusUpdate) << "the tray icon comes before the window goes";
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.isClosedToTray());
    EXPECT_EQ(window.hiddenTopLeft(), QPoint(300, 200));
    // The window lets go of its content at once, but the object itself is gone only after the
    // pending deletions have run.
    EXPECT_EQ(window.rootView(), nullptr);
    flushDeletes();
    EXPECT_TRUE(root.isNull());
    EXPECT_EQ(m_quits, 0);

    window.showWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isClosedToTray());
    ASSERT_NE(window.rootView(), nullptr);
    EXPECT_TRUE(shows<SetupView>(window.rootView()));
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(300, 200));
}

TEST_F(RootViewTest, ShownAgainOnAScreenThatReplacedTheOldOne)
{
    makeModelClosingBy(CloseAction::menubar);
    MainWindow& window = makeWindow();
    window.showWindow();
    window.move(1200, 300);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window.frameGeometry().x() == 1200; }));
    window.close();

    // The remembered corner has x = 1200, while the small screen's last column is 1023, so the
    // window must not return to where it was.
    m_screen = small;
    window.showWindow();
    const QRect frame = window.frameGeometry();
    EXPECT_GE(frame.left(), small.visibleFrame.left());
    EXPECT_LE(frame.right(), small.visibleFrame.right());
    EXPECT_GE(frame.top(), small.visibleFrame.top());
}

TEST_F(RootViewTest, WithoutATrayClosingOnlyMinimises)
{
    // The setting asks for the tray but the hook reports none. The close is still refused, yet the
    // content stays alive and the window does not count as closed to the tray.
    m_trayAvailable = false;
    makeModelClosingBy(CloseAction::menubar);
    MainWindow& window = makeWindow();
    window.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isMinimized());
    EXPECT_FALSE(window.isClosedToTray());
    EXPECT_NE(window.rootView(), nullptr);

    window.showWindow();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(RootViewTest, ShowingLeavesNoControlFocused)
{
    makeModel();
    MainWindow& window = makeWindow();
    window.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Polled, because the focus may settle only after the window has become active.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window.focusWidget() == &window; }));
}

// A 1280 x 720 screen with a 32-pixel panel, and one on which the window must shrink: the whole frame, title
// bar and menu bar included, opens inside the free room.
TEST_F(RootViewTest, TheWindowOpensInsideTheFreeRoomOfAScreenWithAPanel)
{
    // With 688 free rows, 48 remain beside a content of 640 for title bar and menu bar. With 640
    // free rows none remain, so the content has to give way.
    for (const PlacementScreen& screen : {PlacementScreen{QRect(0, 0, 1280, 720), QRect(0, 0, 1280, 688)},
                                          PlacementScreen{QRect(0, 0, 1280, 672), QRect(0, 0, 1280, 640)}}) {
        SCOPED_TRACE(screen.visibleFrame.height());
        // Only the window is made anew in each round, after the earlier one is gone; the model is
        // shared.
        m_window.reset();
        if (!m_hasModel)
            makeModel();
        m_hasModel = true;
        m_screen = screen;
        MainWindow& window = makeWindow();
        auto* bar = new QMenuBar;
        bar->addMenu(QStringLiteral("M"));
        // The menu bar goes in before the position is restored and the window shown, so that its
        // height can count in the frame being placed.
        window.setMenuBar(bar);
        window.placement().restore();
        window.showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(TestEnv::waitUntil([&] {
            WidgetShots::settle();
            return screen.visibleFrame.contains(window.frameGeometry());
        })) << window.frameGeometry().y()
            << "+" << window.frameGeometry().height();
    }
}
